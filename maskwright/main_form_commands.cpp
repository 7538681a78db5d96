// The commands of the main window: enabling, files, render, save, placement, close and resize.
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QWheelEvent>
#include <new>
#include <stdexcept>

#include "maskwright/core/main_window_rules.h"
#include "maskwright/core/model_reader.h"
#include "maskwright/core/rasterizer.h"
#include "maskwright/core/reader_3ds.h"
#include "maskwright/core/stereogram_mask.h"
#include "maskwright/core/view_picture.h"
#include "maskwright/file_dialogs.h"
#include "maskwright/main_form.h"
#include "maskwright/model_view.h"
#include "maskwright/ops_form.h"
#include "maskwright/seqns.h"
#include "platform/atomic_file.h"
#include "platform/bmp.h"
#include "platform/desktop_ids.h"
#include "platform/errors.h"
#include "platform/picture_file.h"
#include "platform/program_folders.h"
#include "shared/ui/command_errors.h"
#include "shared/ui/preview_box.h"
#include "shared/ui/window_parts.h"

namespace {

// Filters are in TFileChoice's "Text|patterns" form and pass through L, so the text before the bar
// can be translated.
const char kMaskFilter[] = "BitMap Files|*.bmp";
const char kPngFilter[] = "PNG Files|*.png";
const char kRecentPrefix[] = "MRU_";

}  // namespace

// ---- Enabling ----

void TMainForm::SetBusy(bool busy) {
  // Every change of the busy state refreshes the enabling of all commands at once.
  busy_ = busy;
  UpdateCommands();
}

void TMainForm::UpdateCommands() {
  // All enabling follows from three flags. The render button and the render entry have separate
  // rules, so each is set from its own field.
  const TMaskCommands c = MaskCommandState(core_.ModelLoaded, core_.MaskReady, busy_);
  buttons_.at("SpRun")->setEnabled(c.RenderButton);
  Render1->setEnabled(c.RenderEntry);
  Open1->setEnabled(c.Open);
  buttons_.at("SpOpen")->setEnabled(c.Open);
  buttons_.at("SpOptions")->setEnabled(c.Options);
  controlPanel_->setEnabled(c.Controls);
  Save1->setEnabled(c.Save);
  buttons_.at("SpSave")->setEnabled(c.Save);
  ExportBMPSequence1->setEnabled(c.Export);
  buttons_.at("SpExport")->setEnabled(c.Export);
  // It renders first, so it asks what rendering asks.
  MakeStereogram1->setEnabled(c.RenderEntry);
  SaveViewAsPicture1->setEnabled(c.RenderEntry);  // drawn anew from the placement, as a render
  // The tool button follows the render button's rule, while the menu entry above follows the
  // render entry's.
  buttons_.at("SpMakeStereogram")->setEnabled(c.RenderButton);
}

// ---- Files ----

void TMainForm::RebuildRecentMenu() {
  ::RebuildRecentMenu(this, fileMenu_, recent_, QLatin1String(kRecentPrefix),
                      [this](const QString& path) { MRUClick(path); });
  // The separator is hidden when the list is empty, so the file menu does not end in a bare line.
  recentSeparator_->setVisible(!recent_.Items().empty());
}

void TMainForm::DXDrawClick() {
  TFileChoice choice;
  choice.Title = L("Open 3d model file");
  // Every model file first, 3DS on its own for those who look for it, then anything.
  choice.Filter = L("3D models") + '|' + QString::fromStdString(ModelFilePatterns()) + '|' +
                  L("3D Studio (*.3ds)") + QStringLiteral("|*.3ds|") + L("All files") +
                  QStringLiteral("|*.*");
  choice.DefaultExt = QStringLiteral("3ds");
  // The first time beside the program, where the sample models are.
  choice.InitialDir =
      props_.OpenDir.empty()
          ? QString::fromStdString(DataFolder(programDir_.toStdString(), "maskwright") + "/Models")
          : QString::fromStdString(props_.OpenDir);
  // An empty path means the dialog was cancelled; the folder and the recent list are then left
  // alone.
  const QString path = ChooseOpenFile(this, choice);
  if (!path.isEmpty()) OpenModel(path);
}

void TMainForm::OpenModel(const QString& path) {
  OpenModelFile(path.toStdString());
  // The next open dialog starts in the folder of this file.
  props_.OpenDir = FolderOf(path).toStdString();
  recent_.Add(path.toStdString());
  RebuildRecentMenu();
  // Kept at once, as every other setting, so a crash loses nothing.
  recent_.Save(*settings_, kRecentSection);
  SaveSettings();
}

// A load rebuilds the scene that a running load or render reads, so it waits for them.
bool TMainForm::RefuseWhileBusy() {
  if (!busy_) return false;
  // The refusal is shown in status panel 2 rather than in a message box, so the running work is
  // not interrupted.
  SetStatusText(2, Localize("Busy: wait until the current work has ended"));
  return true;
}

void TMainForm::MRUClick(const QString& path) {
  // A recent entry whose file no longer exists is ignored, and the entry stays in the list.
  if (RefuseWhileBusy() || !FileExists(path.toStdString())) return;
  OpenModelFile(path.toStdString());
}

void TMainForm::DropFile(const QString& path) {
  // Unlike the open dialog, a drop leaves the open folder and the recent list unchanged.
  if (RefuseWhileBusy()) return;
  OpenModelFile(path.toStdString());
}

void TMainForm::OpenCommandLine(const std::string& name) {
  // main calls this once through a zero timer after the window is shown, so no work can be running
  // yet and busy_ is not checked.
  if (!name.empty()) OpenModelFile(name);
}

void TMainForm::OpenModelFile(const std::string& name) {
  bool loaded = false;
  // If the load throws, RunWork catches it and loaded stays false.
  RunWork([&] { loaded = ::OpenModel(core_, *this, name); });
  // The name is cleared after a failed load, so a later stereogram mask cannot take the name of a
  // model that is no longer loaded.
  modelFileName_ = loaded ? name : std::string();
  // Redrawn whether or not the load succeeded, so the view always shows the scene as it is now.
  RenderView();
}

// ---- Render and save ----

void TMainForm::TestButtonClick() {
  // While busy, a render request is dropped; Esc is the way to end the running work.
  if (!busy_) RenderMask();
}

bool TMainForm::RenderMask() {
  return RunWork([this] {
    // Busy is set inside the work, which disables the commands through UpdateCommands for the
    // length of the render and the preview update.
    SetBusy(true);
    RenderObject(core_, *this);
    UpdatePreview(core_, *this);
    SetBusy(false);
  });
}

void TMainForm::Save1Click() {
  TFileChoice choice;
  choice.Title = L("Save depth mask");
  choice.Filter = L(kMaskFilter);
  choice.DefaultExt = QStringLiteral("bmp");
  choice.InitialDir = QString::fromStdString(SaveStartFolder(props_.SaveDir));
  // Mask1 is only the suggested name; the bmp default extension is added when the user types none.
  choice.FileName = QStringLiteral("Mask1");
  choice.OverwritePrompt = true;
  const QString path = ChooseSaveFile(this, choice);
  // The save folder is stored only after a successful write.
  if (path.isEmpty() || !SaveMask(path)) return;
  props_.SaveDir = FolderOf(path).toStdString();
  SaveSettings();
}

bool TMainForm::SaveMask(const QString& path) {
  // RunCommand reports a failing write to the user, localised, and returns false, so Save1Click
  // keeps the old save folder.
  return RunCommand(
      this, [&] { WriteBmp(core_.Mask, path.toStdString()); }, kNoMemoryForMask,
      [this](const std::string& text) { return Localize(text); });
}

// The save folder is the masks' one: the picture belongs beside the mask it lies on.
void TMainForm::SaveViewAsPicture1Click() {
  // Nothing is saved before a model is loaded or while work is running, even if this is reached
  // with the entry disabled.
  if (busy_ || !core_.ModelLoaded) return;
  TFileChoice choice;
  choice.Title = L("Save view as picture");
  // PNG comes first, so it is the type the dialog offers first; BMP is the second choice.
  choice.Filter = L(kPngFilter) + '|' + L(kMaskFilter);
  choice.DefaultExt = QStringLiteral("png");
  // Starts straight in the last save folder, unlike the mask dialog, which goes through
  // SaveStartFolder.
  choice.InitialDir = QString::fromStdString(props_.SaveDir);
  choice.FileName = QStringLiteral("View1");
  choice.OverwritePrompt = true;
  const QString path = ChooseSaveFile(this, choice);
  if (path.isEmpty() || !SaveViewPicture(path)) return;
  props_.SaveDir = FolderOf(path).toStdString();
  SaveSettings();
}

bool TMainForm::SaveViewPicture(const QString& path) {
  return RunCommand(
      this, [&] { WritePicture(RenderViewPicture(core_), path.toStdString(), 100); },
      kNoMemoryForMask, [this](const std::string& text) { return Localize(text); });
}

// The model may have turned since the last render, so the mask is always rendered anew. A
// missing stereogram program is found out first: then nothing is rendered or written.
void TMainForm::MakeStereogramClick() {
  if (busy_ || !core_.ModelLoaded) return;
  const auto localize = [this](const std::string& text) { return Localize(text); };
  std::string program;
  // The steps run in order: find the program, render, then write and start. A failure in any step
  // stops the ones after it, and a missing program stops everything before the render.
  if (!RunCommand(
          this, [&] { program = StereogramProgram(); }, kNoMemoryForMask, localize) ||
      !RenderMask())
    return;
  RunCommand(
      this, [&] { StartStereogramProgram(program); }, kNoMemoryForMask, localize);
}

std::string TMainForm::StereogramProgram() {
  const std::string program =
      FindCompanionProgram(programDir_.toStdString(), kStereogramProgramFolder, kStereogramProgram);
  // An empty result means the companion program was not found in either place the message names.
  if (program.empty())
    throw std::runtime_error(Localize(
        "Dotweave, the stereogram program, was not found beside this program or on the search "
        "path."));
  return program;
}

void TMainForm::StartStereogramProgram(const std::string& program) {
  const std::string folder = UserMasksFolder(props_.SaveDir);
  // The exception's text reaches the user through RunCommand in MakeStereogramClick.
  if (folder.empty())
    throw std::runtime_error(Localize("There is no folder to write the mask to."));
  // The mask file takes its name from modelFileName_, which OpenModelFile clears after a failed
  // load.
  const std::string mask = WriteStereogramMask(core_.Mask, folder, modelFileName_);
  if (!StartProgram(QString::fromStdString(program), {QString::fromStdString(mask)}))
    throw TFileError(program, "the program could not be started");  // the window translates it
  // The status line shows the full path of the mask just written.
  SetStatusText(2, Localize("Opened in Dotweave:") + " " + mask);
}

// Only sets the core's CancelRequested flag; the work in progress is not stopped here.
void TMainForm::Stop1Click() { core_.CancelRequested = true; }

void TMainForm::NotAvailable(const QString& command) {
  QMessageBox::information(this, windowTitle(),
                           command + QStringLiteral(": ") + L("not available in this version."));
}

// ---- Placement ----

void TMainForm::ArrowClick(const QString& name, bool next) {
  const float sign = next ? 1.0f : -1.0f;
  const float move = sign * kMoveStep;
  // The six names are compared in turn, and at most one matches. For X the sign is kept, for Y and
  // Z it is flipped: "next" on UpDownY calls RotateModel(0, -1, 0). Moves use kMoveStep with the
  // sign unchanged.
  if (name == QLatin1String("UpDownX")) RotateModel(core_, *this, sign, 0, 0);
  if (name == QLatin1String("UpDownY")) RotateModel(core_, *this, 0, -sign, 0);
  if (name == QLatin1String("UpDownZ")) RotateModel(core_, *this, 0, 0, -sign);
  if (name == QLatin1String("UpDown1")) MoveModel(core_, *this, move, 0, 0);
  if (name == QLatin1String("UpDown2")) MoveModel(core_, *this, 0, move, 0);
  if (name == QLatin1String("UpDown3")) MoveModel(core_, *this, 0, 0, move);
}

// The press point is where the next drag's movement is measured from.
void TMainForm::ViewPressed(QPoint at) { lastMouse_ = {at.x(), at.y()}; }

void TMainForm::ViewMoved(QPoint at, int buttons, bool shift) {
  if (busy_) return;  // the model being read or drawn stays where it is
  DXDrawMouseMove(core_, *this, lastMouse_, {at.x(), at.y()}, buttons, shift);
}

void TMainForm::ViewWheel(int delta, bool overView) {
  // WheelStep turns the wheel delta, together with whether the pointer is over the view, into the
  // step that ApplyStep takes.
  if (!busy_) ApplyStep(core_, *this, WheelStep(delta, overView));
}

// The view takes its own wheel turns; here come those over the rest of the window, which count
// only when the pointer is over the view after all (edges included).
void TMainForm::wheelEvent(QWheelEvent* event) {
  QWidget* view = view_->Widget();
  // The wheel position is global, so it is mapped into the view's own coordinates before the test.
  const QPoint p = view->mapFromGlobal(event->globalPosition().toPoint());
  ViewWheel(event->angleDelta().y(),
            PointOverView({p.x(), p.y()}, 0, 0, view->width() - 1, view->height() - 1, 0));
  // Accepted in every case, so the turn is not passed on to the parent.
  event->accept();
}

// ---- Drops ----

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  // Any drag that carries URLs is accepted here; the drop decides whether the first one is usable.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // Only the first URL is used, and only when it is a local file; otherwise the drop is ignored.
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  event->acceptProposedAction();
  DropFile(urls.first().toLocalFile());
}

// ---- Dialogs ----

void TMainForm::ExportBMPSequence1Click() {
  TSeqContext context;
  context.Core = &core_;
  context.Host = this;
  context.Settings = settings_.get();
  context.CodecStatePath = CodecStatePath();
  context.SaveDir = QString::fromStdString(props_.SaveDir);
  context.Hints = props_.Hints;
  // The dialog renders through TestButtonClick, so its requests are dropped while other work is
  // running.
  context.RenderMask = [this] { TestButtonClick(); };
  {
    // The dialog lives in its own block, so it is destroyed before the commands are enabled again.
    TSeqForm form(std::move(context), this);
    form.exec();
  }
  // The export may have rendered or changed the mask, so the enabling is worked out again.
  UpdateCommands();
}

TAssociation TMainForm::Association() {
  return {std::string(ModelMimeType()), kModelAssociationEntry, "Depthsmith", ConfigHome(),
          DataHome()};
}

void TMainForm::OpsButtonClick() {
  TOpsContext context;
  context.SingleInstance = props_.SingleInstance;
  context.ObjColor = core_.ObjColor;
  context.LightColor = core_.LightColor;
  context.Hints = props_.Hints;
  context.ProgramPath = QCoreApplication::applicationFilePath().toStdString();
  context.Association = Association();
  // Lets the dialog show its colours on the view while it is still open.
  context.TryColors = [this](std::uint32_t obj, std::uint32_t light) {
    SetColorBright(obj, light);
  };
  context.Localize = [this](const std::string& text) { return Localize(text); };
  context.ShowHelp = [this](const std::string& topic) { ShowHelp(topic); };
  TOpsForm form(std::move(context), this);
  if (form.exec() == QDialog::Accepted) {
    // Only an accepted dialog changes the props; the colours go into both the core and the stored
    // ints.
    props_.SingleInstance = form.SingleInstance();
    core_.ObjColor = form.ObjColor();
    core_.LightColor = form.LightColor();
    props_.ObjColor = static_cast<int>(core_.ObjColor);
    props_.LightColor = static_cast<int>(core_.LightColor);
    RenderView();
  } else {
    SetColorBright(core_.ObjColor, core_.LightColor);  // undoes the colours tried
  }
  // Written after either outcome; after a cancel the props still hold their previous values.
  SaveSettings();
}

void TMainForm::SetColorBright(std::uint32_t objColor, std::uint32_t lightColor) {
  // The view is redrawn only when the global SetColorBright returns true.
  if (::SetColorBright(core_.View, objColor, lightColor)) RenderView();
}
