// The Help menu of the main window: help topics, the web addresses and the about box.
#include <QDesktopServices>
#include <QUrl>

#include "dotweave/main_form.h"
#include "shared/ui/about_box.h"
#include "shared/ui/html_help.h"
#include "shared/core/program_links.h"

namespace {

// Credit text for the about box; its lines are split by newline characters and it is read as
// Latin-1, so it must hold only characters of that set.
const char kCredits[] =
    "Deepix 1.74\nStereogram generator\n\nWritten by the Dotweave developers\n\n"
    "Random dots and textures,\nblending, printing\nand animated stereograms\n\n"
    "Built with Qt, libjpeg-turbo,\ngiflib, libpng, FFmpeg\nand chmlib\n\n"
    "Depth masks of your own models:\nMaskwright\n\nThank you for making stereograms!";

}  // namespace

void TMainForm::ShowHelp(const std::string& topic) {
  // The help file's name goes through Localize, so each language can name a help file of its own;
  // the folder passed is the program's data folder with a trailing slash.
  OpenHelp(DataFolder(programDir_.toStdString(), kDotweaveFolder) + "/", Localize("deepix.chm"),
           topic, [this](const std::string& text) { return Localize(text); });
}

void TMainForm::Website1Click() { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kWebSite))); }

// Unlike the website address, the online-help address goes through L, so a translation can point
// at a page of its own language.
void TMainForm::OnlineHelp1Click() { QDesktopServices::openUrl(QUrl(L(kDotweaveOnlineHelp))); }

void TMainForm::About1Click() {
  TAboutInfo info;
  info.Credits = QString::fromLatin1(kCredits);
  info.TranslateLinkHint = true;
  info.Localize = [this](const std::string& text) { return Localize(text); };
  TAboutBox box(this, std::move(info));
  box.exec();
}
