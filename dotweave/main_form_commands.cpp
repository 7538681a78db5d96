// The commands of the main window: enabling, preview, files, render, save.
#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPrinter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "dotweave/anim.h"
#include "dotweave/core/output_rules.h"
#include "dotweave/core/preview_rules.h"
#include "dotweave/core/window_rules.h"
#include "dotweave/live_preview.h"
#include "dotweave/main_form.h"
#include "engine/pairs/pair_output.h"
#include "dotweave/print.h"
#include "engine/masks/fit_mask.h"
#include "engine/pipeline/pipeline.h"
#include "engine/stereogram/renderer.h"
#include "platform/atomic_file.h"
#include "platform/picture_file.h"
#include "platform/program_folders.h"
#include "shared/ui/command_errors.h"
#include "shared/ui/media_dialogs.h"
#include "shared/ui/preview_box.h"
#include "shared/ui/window_parts.h"

namespace {

const char kOwnEnabled[] = "dwOwnEnabled";

// Masks and textures are read alike, by content; "All available" lists every type that is read.
const char kPictureFilter[] =
    "All available (*.dib;*.bmp;*.jpg;*.jpeg;*.gif;*.png)|*.dib;*.bmp;*.jpg;*.jpeg;*.gif;*.png|"
    "DIB (*.dib)|*.dib|BITMAP (*.bmp)|*.bmp|Jpeg files|*.jpg;*.jpeg|Gif images (*.gif)|*.gif|"
    "PNG images (*.png)|*.png";
// In the order of kSaveBmp, kSaveJpeg, kSavePng.
const char kSaveFilter[] = "BITMAP|*.bmp|JPEG files|*.jpg;*.jpeg|PNG images|*.png";

QString FolderOf(const QString& path) {
  return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

}  // namespace

// ---- Enabling ----

// A command's shortcut must do nothing while its menu is disabled, also when the menu is hidden.
void TMainForm::SetCommandEnabled(QAction* action, bool enabled) {
  action->setProperty(kOwnEnabled, enabled);
  bool menuEnabled = true;
  for (QMenu* menu : {textureMenu_, maskMenu_})
    if (menu->actions().contains(action)) menuEnabled = menu->menuAction()->isEnabled();
  action->setEnabled(enabled && menuEnabled);
}

void TMainForm::SetMenuEnabled(QMenu* menu, bool enabled) {
  menu->menuAction()->setEnabled(enabled);
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    const QVariant own = action->property(kOwnEnabled);
    action->setEnabled(enabled && (!own.isValid() || own.toBool()));
  }
}

void TMainForm::SetButtonEnabled(const char* name, bool enabled) {
  buttons_.at(name)->setEnabled(enabled);
}

void TMainForm::UpdateCommands() {
  const TStereoParams& p = engine_.Params;
  TCommandInputs in;
  in.Randm = RandomDotsInUse(p);
  in.TextureFileExists = FileExists(p.FonFileName);
  in.MaskFileExists = FileExists(p.MaskFileName);
  in.OutputBitCount = engine_.OutputImage.Empty() ? 0 : engine_.OutputImage.BitCount();
  const TCommandState s = UpdateCommandState(in);
  SetButtonEnabled("SpExport", s.SpExport);
  SetCommandEnabled(BitmapSequencer1, s.SpExport);
  SetCommandEnabled(Randomdotcolors1, s.RandomDotColors);
  SetButtonEnabled("SpRnd", s.RandomDotColors);
  SetMenuEnabled(textureMenu_, s.Texture);
  SetButtonEnabled("SpText", s.Texture);
  SetButtonEnabled("BlendButton", s.Blending);
  SetCommandEnabled(Blending1, s.Blending);
  SetButtonEnabled("SpRun", s.SpRun);
}

void TMainForm::LockCommands(bool busy) {
  pipelineRunning_ = busy;
  if (AnimationDialogOpen()) return;
  SetMenuEnabled(textureMenu_, !busy);
  SetMenuEnabled(maskMenu_, !busy);
  SetMenuEnabled(outputMenu_, !busy);
  for (QAction* action : {SaveAs1, Options1, Stereogramwizard1, FullScreen1, Render1,
                          BitmapSequencer1, Blending1, Randomdotcolors1, Print1})
    SetCommandEnabled(action, !busy);
  for (const char* name : {"SpText", "SpMask", "SpSave", "SpOptions", "SPWizard", "SpFull", "SpRun",
                           "SpExport", "BlendButton", "SpRnd", "btnPrint"})
    SetButtonEnabled(name, !busy);
  if (!busy) UpdateCommands();
}

// ---- Preview ----

void TMainForm::ShowPreview() {
  const TDIB& out = engine_.OutputImage;
  if (out.Empty() || preview_->width() <= 0 || preview_->height() <= 0) return;
  const QSize screenSize = screen() ? screen()->size() : QSize(1024, 768);
  const TPixelSize size =
      PreviewBufferSize(out.Width(), out.Height(), preview_->width(), preview_->height(),
                        screenSize.width(), screenSize.height());
  // The bits of what is held: a pair is 24-bit whatever the stereogram's colour depth.
  FillPreviewBuffer(out, engine_.PatternImage, out.BitCount() == 8 ? 8 : 24, size, preview_->DIB());
  preview_->DIBChanged();  // repaints all, so a smaller picture leaves nothing behind
}

void TMainForm::SetPreviewBackground(const QColor& color) {
  QPalette pal = preview_->palette();
  pal.setColor(QPalette::Window, color);
  preview_->setPalette(pal);
  preview_->update();
}

// ---- Files ----

void TMainForm::RebuildRecentMenu(QMenu* menu, const TRecentFiles& list, const char* prefix,
                                  void (TMainForm::*handler)(const QString&)) {
  ::RebuildRecentMenu(this, menu, list, QLatin1String(prefix),
                      [this, handler](const QString& path) { (this->*handler)(path); });
}

// The open dialog of masks and textures; an empty name when the user cancels.
QString TMainForm::ChoosePicture(const char* title, const std::string& folder) {
  TMediaOpenDialog dialog;
  dialog.Title = L(title);
  dialog.Filter = L(kPictureFilter);
  dialog.DefaultExt = QStringLiteral("bmp");
  dialog.InitialDir = QString::fromStdString(folder);
  const bool chosen = dialog.Execute(this);
  activateWindow();  // a session without window manager gives the keyboard back to nobody
  return chosen ? dialog.FileName : QString();
}

struct TMainForm::TPictureKind {
  const char* title;                   // of the open dialog
  std::string TWindowOptions::*folder;  // where the next open dialog starts
  std::string TStereoParams::*file;     // the file in use
  bool readWhenRandom;                  // a texture is not read while random dots are on
  TRecentFiles TMainForm::*recent;
  QMenu* TMainForm::*menu;
  const char* prefix;  // of the recent entries' names
  void (TMainForm::*recentClick)(const QString&);
};

const TMainForm::TPictureKind TMainForm::kMaskKind = {
    "Open depth mask file", &TWindowOptions::MaskDir, &TStereoParams::MaskFileName, true,
    &TMainForm::recentMasks_, &TMainForm::maskMenu_, "MRU1_", &TMainForm::RecentMaskClick};
const TMainForm::TPictureKind TMainForm::kTextureKind = {
    "Open texture image file", &TWindowOptions::FonDir, &TStereoParams::FonFileName, false,
    &TMainForm::recentTextures_, &TMainForm::textureMenu_, "MRU2_",
    &TMainForm::RecentTextureClick};

void TMainForm::OpenMaskClick() { OpenPictureClick(kMaskKind); }
void TMainForm::OpenTextureClick() { OpenPictureClick(kTextureKind); }
void TMainForm::OpenMask(const QString& path) { OpenPicture(kMaskKind, path); }
void TMainForm::OpenTexture(const QString& path) { OpenPicture(kTextureKind, path); }
void TMainForm::RecentMaskClick(const QString& path) { RecentPictureClick(kMaskKind, path); }
void TMainForm::RecentTextureClick(const QString& path) { RecentPictureClick(kTextureKind, path); }

void TMainForm::OpenPictureClick(const TPictureKind& kind) {
  const QString path = ChoosePicture(kind.title, options_.*kind.folder);
  if (!path.isEmpty()) OpenPicture(kind, path);
  UpdateCommands();
}

// A file that cannot be read leaves the last one in use and stays out of the recent list.
void TMainForm::OpenPicture(const TPictureKind& kind, const QString& path) {
  options_.*kind.folder = FolderOf(path).toStdString();
  if (!TakePicture(kind, path, kind.readWhenRandom || !engine_.Params.Randm)) return;
  AddRecent(kind, path);
  UpdateCommands();
}

// Every way a picture comes in ends here: the open dialog, a recent entry, a drop, the command
// line, a hand-over, a text mask. A mask that comes while no texture is chosen renders in random
// dots, and the status line tells how to choose a texture. False when the render failed; the
// settings are then as they were.
bool TMainForm::TakePicture(const TPictureKind& kind, const QString& path, bool render) {
  TStereoParams& p = engine_.Params;
  std::string& file = p.*kind.file;
  const std::string last = std::exchange(file, path.toStdString());
  const bool lastRandm = p.Randm;
  const bool dots = &kind == &kMaskKind && RandomDotsForMask(p);
  if (render && !RunReloadPix(true)) {
    file = last;
    p.Randm = lastRandm;
    UpdateCommands();
    return false;
  }
  if (dots) SetStatusText(0, Localize(kNoTextureHint));
  return true;
}

void TMainForm::OpenStartupMask(const QString& path) {
  const QFileInfo file(path);
  if (!file.isFile()) {
    QMessageBox::critical(this, windowTitle(), path + QStringLiteral(": ") + L("file not found"));
    return;
  }
  OpenMask(file.absoluteFilePath());
}

// Checked again a little later while busy: neither a render nor a modal dialog tells the window
// when it ends.
constexpr int kHandedMaskRetry = 250;  // milliseconds
constexpr int kReadAheadPoll = 20;     // milliseconds

bool TMainForm::OpenHandedMask(const QString& path) {
  if (!handedMasks_.contains(path)) {
    if (handedMasks_.size() >= kMaxWaitingMasks) return false;
    handedMasks_.append(path);
  }
  // Never inside the caller (the hand-over's socket): the window may render at once.
  QTimer::singleShot(0, this, &TMainForm::OpenWaitingMask);
  return true;
}

bool TMainForm::WindowBusy() const {
  // The pipeline pumps messages while it reads the files too, before RenderInProgress is set.
  return pipelineRunning_ || engine_.RenderInProgress || animationDialog_ ||
         QApplication::activeModalWidget() || QApplication::activePopupWidget();
}

void TMainForm::OpenWaitingMask() {
  if (handedMasks_.isEmpty()) return;
  if (!handedMaskRetry_) {
    handedMaskRetry_ = new QTimer(this);
    handedMaskRetry_->setSingleShot(true);
    connect(handedMaskRetry_, &QTimer::timeout, this, &TMainForm::OpenWaitingMask);
  }
  if (!handedReadAhead_) handedReadAhead_ = std::make_unique<TReadAhead>(handedMasks_.first());
  const bool busy = WindowBusy();
  if (busy || !handedReadAhead_->Done()) {
    if (busy) SetStatusText(0, Localize("A mask waits until the current work has ended"));
    handedMaskRetry_->start(busy ? kHandedMaskRetry : kReadAheadPoll);
    return;
  }
  handedReadAhead_.reset();
  const QString path = handedMasks_.takeFirst();
  if (fullScreen_) FullScreen1Click();  // the user asked for this window's picture
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  SetStatusText(0, "");
  OpenStartupMask(path);
  if (HandedMaskOpened) HandedMaskOpened(path);
  if (!handedMasks_.isEmpty()) QTimer::singleShot(0, this, &TMainForm::OpenWaitingMask);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (!WindowBusy() && !urls.isEmpty() && urls.first().isLocalFile()) event->acceptProposedAction();
}

// Opened once the drop has ended: the render pumps messages, which the drag must not be in.
void TMainForm::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (WindowBusy() || urls.isEmpty() || !urls.first().isLocalFile()) return;
  event->acceptProposedAction();
  QTimer::singleShot(0, this, [this, path = urls.first().toLocalFile()] {
    if (!WindowBusy()) OpenStartupMask(path);
  });
}

void TMainForm::AddRecent(const TPictureKind& kind, const QString& path) {
  (this->*kind.recent).Add(path.toStdString());
  ShowRecent(kind);
}

void TMainForm::ShowRecent(const TPictureKind& kind) {
  RebuildRecentMenu(this->*kind.menu, this->*kind.recent, kind.prefix, kind.recentClick);
}

// The render comes when the wizard is finished.
QString TMainForm::ChoosePictureFile(const TPictureKind& kind) {
  const QString path = ChoosePicture(kind.title, options_.*kind.folder);
  if (path.isEmpty()) return path;
  options_.*kind.folder = FolderOf(path).toStdString();
  AddRecent(kind, path);
  return path;
}

void TMainForm::RecentPictureClick(const TPictureKind& kind, const QString& path) {
  if (TakePicture(kind, path, true)) UpdateCommands();
}

// ---- Render ----

void TMainForm::SpRunClick() { RunReloadPix(true); }

// Errors of a render end the command with a message; nothing throws through the event loop.
// False when the render failed; the window then shows what the output holds (the last stereogram
// after a damaged file, nothing after a failure during the render).
bool TMainForm::RunReloadPix(bool reloadMask) {
  if (engine_.RenderInProgress) return false;
  const QString error = CommandError([&] { ReloadPix(engine_, reloadMask); }, kNoMemoryForPicture,
                                     [this](const std::string& text) { return Localize(text); });
  SetProgress(0);
  if (!error.isEmpty()) ShowOutputState();
  if (!terminating_) UpdateCommands();
  if (!error.isEmpty()) QMessageBox::critical(this, windowTitle(), error);
  return error.isEmpty();
}

void TMainForm::OutputClick(int item) {
  SetOutputItem(engine_.Params, item);
  ShowOutputChoice();
  UpdateCommands();
  if (!engine_.RenderInProgress && buttons_.at("SpRun")->isEnabled()) RunReloadPix(true);
}

void TMainForm::ShowOutputChoice() {
  const int item = OutputItem(engine_.Params);
  if (item >= 0 && item < static_cast<int>(outputActions_.size()))
    outputActions_[item]->setChecked(true);
}

void TMainForm::ShowOutputState() {
  const TDIB& out = engine_.OutputImage;
  SetStatusText(0, "");
  if (out.Empty()) {
    preview_->DIB() = TDIB();
    preview_->DIBChanged();
    SetStatusText(2, "");
    return;
  }
  ShowPreview();
  const std::string format = Localize("%dx%d %d color bits image");
  SetStatusText(2, FormatNumbers(format, {out.Width(), out.Height(), out.BitCount()}));
}

void TMainForm::Stop1Click() {
  engine_.CancelRequested = true;
  if (fullScreen_) FullScreen1Click();
}

void TMainForm::BitmapSequencer1Click() {
  if (engine_.RenderInProgress) return;
  {
    TAnimForm dialog(*this);
    animationDialog_ = &dialog;
    dialog.exec();
    animationDialog_ = nullptr;
  }
  activateWindow();
  UpdateCommands();
}

QPrinter& TMainForm::Printer() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

void TMainForm::Print1Click() {
  if (engine_.RenderInProgress) return;
  {
    TPrintForm dialog(*this, Printer());
    dialog.exec();
  }
  activateWindow();
}

// ---- Save ----

void TMainForm::SaveAsClick() {
  TMediaSaveDialog dialog;
  dialog.Title = L("Save image as");
  dialog.Filter = L(kSaveFilter);
  dialog.FilterIndex = saveFilterIndex_;  // the type goes with the name it was chosen for
  dialog.DefaultExt = QStringLiteral("bmp");
  dialog.InitialDir = QString::fromStdString(SaveStartFolder(options_.SaveDir));
  dialog.FileName =
      saveFileName_.isEmpty() ? QStringLiteral("Untitled1") : QFileInfo(saveFileName_).fileName();
  dialog.Options |= TMediaFileDialog::ofOverwritePrompt;
  const bool chosen = dialog.Execute(this);
  activateWindow();
  if (chosen) {
    const TSaveTarget target = SaveTarget(dialog.FileName.toStdString(), dialog.FilterIndex);
    const QString path = QString::fromStdString(target.FileName);
    // The dialog asked about the name it was given; a name that gained an extension is asked here.
    if (path != dialog.FileName && FileExists(target.FileName) &&
        QMessageBox::question(this, windowTitle(),
                              L("%1 already exists.\nDo you want to replace it?").arg(path)) !=
            QMessageBox::Yes)
      return;
    if (!SaveImage(path, target.FilterIndex) && target.Format == TPictureFormat::Jpeg &&
        !JpegSizeAllowed(engine_.Params.PWidth, engine_.Params.PHeight))
      return;  // the folder stays as it was
    saveFileName_ = path;
    saveFilterIndex_ = target.FilterIndex;
  }
  options_.SaveDir = FolderOf(saveFileName_).toStdString();
}

bool TMainForm::SaveImage(const QString& path, int filterIndex) {
  const TStereoParams& p = engine_.Params;
  const TDIB& out = engine_.OutputImage;
  const TSaveTarget target = SaveTarget(path.toStdString(), filterIndex);
  if (target.Format == TPictureFormat::Jpeg && !JpegSizeAllowed(p.PWidth, p.PHeight)) {
    QMessageBox::information(
        this, windowTitle(),
        L("Selected image size is too large\n\rfor JPEG. Use BMP format to save this image.")
            .remove(QLatin1Char('\r')));
    return false;
  }
  if (out.Empty()) {
    QMessageBox::information(this, windowTitle(), L("There is no image to save."));
    return false;
  }
  return RunCommand(
      this, [&] { WritePicture(out, target.FileName, target.Format, p.JpegQual); },
      kNoMemoryForPicture, [this](const std::string& text) { return Localize(text); });
}
