// The Language and Help menus of the main window: translation, help topics and the about box.
#include <QLabel>

#include "maskwright/main_form.h"
#include "platform/program_folders.h"
#include "shared/ui/about_box.h"
#include "shared/ui/html_help.h"
#include "shared/ui/window_parts.h"

namespace {

// Credits text for the about box; it is read with fromLatin1, so it must keep to Latin-1
// characters.
const char kCredits[] =
    "Depthsmith 1.55\nDepth mask generator\n\nWritten by the Dotweave developers\n\n"
    "3D models turned and moved\nby hand, rendered to\n8-bit depth masks\nand turning "
    "animations\n\n"
    "Built with Qt, FFmpeg\nand chmlib\n\nStereograms of your masks:\nDotweave\n\n"
    "Thank you for making stereograms!";

}  // namespace

// Retranslates the fixed texts, the hints and the three status panels in place; only after
// start-up does the checked language also become the stored choice and get saved.
void TMainForm::ApplyLanguage() {
  texts_.Apply(language_->Localizer());
  ApplyHints();
  for (QLabel* panel : statusPanels_)
    if (panel) SetPanelText(panel, language_->Retranslate(panel->text()));
  if (!started_) return;  // the stored choice is being applied at start-up
  props_.language = language_->CheckedLanguage();
  SaveSettings();
}

void TMainForm::ShowHelp(const std::string& topic) {
  // The help file name goes through Localize, so a translation can name its own help file, looked
  // up in the program's data folder.
  OpenHelp(DataFolder(programDir_.toStdString(), "maskwright") + "/", Localize("depthsmith.chm"),
           topic, [this](const std::string& text) { return Localize(text); });
}

void TMainForm::About1Click() {
  TAboutInfo info;
  info.Credits = QString::fromLatin1(kCredits);
  info.TranslateLinkHint = false;
  info.Localize = [this](const std::string& text) { return Localize(text); };
  // exec() keeps the box modal until it is closed; the box lives on the stack and is gone when the
  // method returns.
  TAboutBox box(this, std::move(info));
  box.exec();
}
