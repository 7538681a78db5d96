/*
 * Builds and runs the generator's main window. The constructor calls FormCreate, which wires
 * actions into menus and a tool bar, puts the preview box in the centre and hooks the live
 * preview's Show to it, then loads settings and applies the language. The window is also the
 * engine's host: the engine reports status, progress and event pumping back through SetStatusText,
 * SetProgress and ProcessMessages. Placement is read by ShowAtPlacement and written by
 * SavePlacement, which uses the bounds saved on entering full screen while fullScreen_ is set.
 * Closing runs through closeEvent, which either ends the program mid-render without saving or
 * saves settings via FormCloseQuery; step keys and Ctrl+wheel change depth or period, request a
 * live preview and restart a 400 ms timer whose timeout runs a full render.
 */
#include "dotweave/main_form.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrinter>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <stdexcept>

#include "dotweave/core/output_rules.h"
#include "dotweave/core/window_rules.h"
#include "dotweave/jpeg_resource.h"
#include "dotweave/live_preview.h"
#include "engine/core/stereo_settings.h"
#include "engine/pipeline/pipeline.h"
#include "platform/atomic_file.h"
#include "shared/ui/app_icon.h"
#include "shared/ui/key_rules.h"
#include "shared/ui/preview_box.h"
#include "shared/ui/window_parts.h"

namespace {

// Widths of the three status-bar panels handed to TStatusPanels; SetStatusText accepts only
// indexes 0 to 2 to match.
constexpr int kPanelWidths[3] = {100, 150, 350};

}  // namespace

// EndApplication defaults to leaving the event loop with status 0; closeEvent calls it when the
// user ends the program during a render. programDir_ is made absolute here, so later folder
// lookups do not depend on the working directory.
TMainForm::TMainForm(const QString& programDir, QWidget* parent)
    : QMainWindow(parent),
      EndApplication([] { QCoreApplication::exit(0); }),
      programDir_(QDir(programDir).absolutePath()) {
  FormCreate();
}

// Runs SavePlacement only if no earlier call got as far as writing a placement.
TMainForm::~TMainForm() {
  // The placement is kept even when the run never wrote it (ended during a render, for one).
  if (!placementWritten_) SavePlacement();
  // Clears the host pointer that FormCreate set to this window.
  engine_.Host = nullptr;
}

// The order of the start-up steps matters: the start-up picture is always shown in 24 bits, and
// the stored file names are checked only after the picture is up.
void TMainForm::FormCreate() {
  animationDialog_ = nullptr;
  // The settings file Dotweave.cfg lives in the folder that SettingsFolder picks for the program
  // directory.
  const std::string folder = SettingsFolder(programDir_.toStdString(), kDotweaveFolder);
  settings_ = std::make_unique<TIniFile>(folder + "/Dotweave.cfg");
  // From here on, the engine reports status and progress to this window and pumps its events
  // through ProcessMessages.
  engine_.Host = this;
  setObjectName(QStringLiteral("MainForm"));
  setAcceptDrops(true);
  createActions();
  createMenus();
  createToolBar();
  // The preview is made after the tool bar but before SetPreviewBackground, which paints into it.
  preview_ = new TDXPaintBox(this);
  preview_->setObjectName(QStringLiteral("DXPaintBox1"));
  SetPreviewBackground(palette().color(QPalette::Button));
  setCentralWidget(preview_);
  // Created on this thread, so the queued Show, ShowMask and Failed calls of the worker land here.
  livePreview_ = std::make_unique<TLivePreview>();
  // Swapping hands the rendered buffer to the preview box without copying pixels; the previous
  // picture ends up in the delivered buffer and is dropped with it.
  livePreview_->Show = [this](TDIB& buffer) {
    std::swap(preview_->DIB(), buffer);
    preview_->DIBChanged();
  };
  // Must follow the creation of preview_, because createStepKeys installs this window as the
  // preview's event filter.
  createStepKeys();
  // Must come before LoadSettings, which may write the colour-list warning into status panel 2.
  createStatusBar();
  GiveShortcutsPrecedence(this);
  LoadSettings();
  // The language can only be built now, once LoadSettings has put the stored choice into options_.
  language_->Build(options_.language);
  setWindowTitle(L(kCaption));
  setWindowIcon(ProgramIcon(QStringLiteral(":/icons/dotweave.svg")));
  // A settings file that could not be read is kept as it is; the user learns why.
  ReportSettingsError(settings_->LastError());
  // If the settings file could not be read, ReportSettingsError has already reported it, so this
  // second report is suppressed.
  ReportSettingsError(WriteProblem(settings_->FileName()));
}

void TMainForm::LoadSettings() {
  LoadStereoParams(*settings_, engine_.Params);
  bool colorsCut = false;
  // colorsCut is set when the stored list held more colours than are kept; the warning names
  // kMaxDotColors.
  ReadColorList(*settings_, &colorsCut);
  if (colorsCut) SetStatusText(2, FormatNumbers(Localize(kColorListCutWarning), {kMaxDotColors}));
  options_ = LoadWindowOptions(*settings_, programDir_.toStdString());
  recentMasks_.Load(*settings_, "Recent Masks");
  recentTextures_.Load(*settings_, "Recent Textures");
  ShowRecent(kMaskKind);
  ShowRecent(kTextureKind);
  // setChecked emits toggled only when the state changes, and the handlers from createActions then
  // write the same value back into options_. Visibility is set explicitly below for the case where
  // no signal fired.
  ToolBar1->setChecked(options_.ToolBar);
  StatusBar1->setChecked(options_.StatusBar);
  Showhints1->setChecked(options_.Showhints);
  UseDirectXmode->setChecked(options_.UseDirectXmode);
  toolBar_->setVisible(options_.ToolBar);
  statusBar()->setVisible(options_.StatusBar);
  ApplyHints();
  ShowOutputChoice();
  // The start-up picture is shown in 24 bits whatever the stored colour depth.
  const int bitRate = engine_.Params.BitRate;
  engine_.Params.BitRate = 24;
  try {
    // The built-in logo is loaded as the engine's output picture, so ShowPreview below displays
    // it.
    LoadJpegResource("logo", engine_.OutputImage);
  } catch (const std::exception&) {
    engine_.OutputImage = TDIB();  // a damaged build still starts, with an empty preview
  }
  // Runs while BitRate is forced to 24; the stored depth is put back right after.
  ShowPreview();
  engine_.Params.BitRate = bitRate;
  // Runs only after the logo is up, as the FormCreate comment requires.
  ClearMissingFiles(engine_.Params);
  UpdateCommands();
}

// Falls back to a maximised window when no placement was stored or its bounds lie on no screen.
void TMainForm::ShowAtPlacement() {
  TWindowPlacement placement;
  if (!ReadPlacement(*settings_, placement) ||
      !BoundsOnScreens(placement.Left, placement.Top, placement.Width, placement.Height)) {
    // Without a window manager "maximised" means nothing; fill the screen by hand too.
    if (screen()) setGeometry(screen()->availableGeometry());
    showMaximized();
    activateWindow();
    return;
  }
  // The bounds are set before showing, so leaving the maximised state later returns to the stored
  // size.
  setGeometry(placement.Left, placement.Top, placement.Width, placement.Height);
  if (placement.Maximized)
    showMaximized();
  else
    show();
  activateWindow();
}

void TMainForm::SavePlacement() {
  // In full screen the window covers the screen, so the bounds saved on entering it are stored
  // instead, and Maximized is stored as false.
  const QRect bounds = fullScreen_ ? savedBounds_ : normalGeometry();
  TWindowPlacement placement;
  placement.Left = bounds.left();
  placement.Top = bounds.top();
  placement.Width = bounds.width();
  placement.Height = bounds.height();
  placement.Maximized = !fullScreen_ && isMaximized();
  if (placement.Width < 1 || placement.Height < 1) return;  // never shown: nothing worth keeping
  WritePlacement(*settings_, placement);
  // Lets the destructor skip a second write.
  placementWritten_ = true;
  ReportSettingsError(settings_->LastError());
}

// Once per run, so the status bar is not taken over by the same complaint again and again.
void TMainForm::ReportSettingsError(const std::string& problem) {
  // A first non-empty problem is shown in panel 2; every later one, even a different one, is
  // dropped.
  if (settingsErrorReported_ || problem.empty()) return;
  settingsErrorReported_ = true;
  SetStatusText(2, Localize("Settings cannot be saved: ") + problem);
}

// ---- Actions, menus, tool bar, status bar ----

QAction* TMainForm::NewAction(const char* name, const char* caption, const QKeySequence& shortcut) {
  // Before createMenus makes language_, L leaves the caption in English; ApplyLanguage
  // retranslates it later through texts_.
  auto* action = new QAction(L(caption), this);
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcut(shortcut);
  // Held by the window too, so the shortcut works while the menus are hidden (full screen).
  addAction(action);
  // Registers the English caption so that ApplyLanguage can replace the action's text in another
  // language.
  texts_.AddCaption(action, caption);
  return action;
}

void TMainForm::createActions() {
  Stereogramwizard1 = NewAction("Stereogramwizard1", "Stereogram &wizard", Qt::CTRL | Qt::Key_W);
  Stop1 = NewAction("Stop1", "S&top", Qt::Key_Escape);
  SaveAs1 = NewAction("SaveAs1", "&Save as", Qt::CTRL | Qt::Key_S);
  Options1 = NewAction("Options1", "&Options", Qt::CTRL | Qt::Key_O);
  Blending1 = NewAction("Blending1", "&Blending", Qt::CTRL | Qt::Key_B);
  Randomdotcolors1 = NewAction("Randomdotcolors1", "Random &dot colors", Qt::CTRL | Qt::Key_D);
  Render1 = NewAction("Render1", "&Render", Qt::CTRL | Qt::Key_R);
  Print1 = NewAction("Print1", "&Print", Qt::CTRL | Qt::Key_P);
  Exit1 = NewAction("Exit1", "E&xit", Qt::ALT | Qt::Key_X);
  OpenPalleteBitMap1 = NewAction("OpenPalleteBitMap1", "Open &Texture", Qt::CTRL | Qt::Key_T);
  OpenMaskBitMap1 = NewAction("OpenMaskBitMap1", "Open &Mask", Qt::CTRL | Qt::Key_M);
  NewTextMask1 = NewAction("NewTextMask1", "New &text mask...", Qt::CTRL | Qt::Key_N);
  // Shows Ctrl+P but does not take it: the key belongs to "Print", first in menu order.
  BitmapSequencer1 = NewAction("BitmapSequencer1", "Im&port animated mask");
  // The tab and key name only appear in the menu text; no shortcut is bound, and ApplyLanguage
  // rebuilds this suffix.
  BitmapSequencer1->setText(BitmapSequencer1->text() + QStringLiteral("\t") +
                            Print1->shortcut().toString(QKeySequence::NativeText));
  ToolBar1 = NewAction("ToolBar1", "&ToolBar");
  StatusBar1 = NewAction("StatusBar1", "&StatusBar");
  Showhints1 = NewAction("Showhints1", "Show &hints");
  UseDirectXmode = NewAction("UseDirectXmode", "&Use DirectX FullScreen mode");
  for (QAction* check : {ToolBar1, StatusBar1, Showhints1, UseDirectXmode})
    check->setCheckable(true);
  FullScreen1 = NewAction("FullScreen1", "&Full Screen");
  // The first one is what the menu shows: "Alt+Enter", the key's name on the keyboard.
  FullScreen1->setShortcuts(
      {QKeySequence(Qt::ALT | Qt::Key_Enter), QKeySequence(Qt::ALT | Qt::Key_Return)});
  N1 = NewAction("N1", "&Help Topics");
  Website1 = NewAction("Website1", "&Web site");
  OnlineHelp1 = NewAction("OnlineHelp1", "O&nline Help");
  About1 = NewAction("About1", "&About", Qt::CTRL | Qt::Key_A);
  FormHelp = NewAction("FormHelp", "Help", Qt::Key_F1);  // F1 anywhere in the window; never shown
  connect(Stop1, &QAction::triggered, this, &TMainForm::Stop1Click);
  connect(SaveAs1, &QAction::triggered, this, &TMainForm::SaveAsClick);
  connect(Render1, &QAction::triggered, this, &TMainForm::SpRunClick);
  connect(Exit1, &QAction::triggered, this, &TMainForm::Exit1Click);
  connect(OpenPalleteBitMap1, &QAction::triggered, this, &TMainForm::OpenTextureClick);
  connect(OpenMaskBitMap1, &QAction::triggered, this, &TMainForm::OpenMaskClick);
  connect(NewTextMask1, &QAction::triggered, this, &TMainForm::NewTextMaskClick);
  connect(FullScreen1, &QAction::triggered, this, &TMainForm::FullScreen1Click);
  connect(BitmapSequencer1, &QAction::triggered, this, &TMainForm::BitmapSequencer1Click);
  connect(Print1, &QAction::triggered, this, &TMainForm::Print1Click);
  // While in full screen the bar stays hidden; LeaveFullScreen shows it again from
  // options_.ToolBar.
  connect(ToolBar1, &QAction::toggled, this, [this](bool on) {
    options_.ToolBar = on;
    if (!fullScreen_) toolBar_->setVisible(on);
  });
  connect(StatusBar1, &QAction::toggled, this, [this](bool on) {
    options_.StatusBar = on;
    if (!fullScreen_) statusBar()->setVisible(on);
  });
  connect(Showhints1, &QAction::toggled, this, [this](bool on) {
    options_.Showhints = on;
    ApplyHints();
  });
  connect(UseDirectXmode, &QAction::toggled, this,
          [this](bool on) { options_.UseDirectXmode = on; });
  connect(Options1, &QAction::triggered, this, &TMainForm::Options1Click);
  connect(Stereogramwizard1, &QAction::triggered, this, &TMainForm::Stereogramwizard1Click);
  connect(Randomdotcolors1, &QAction::triggered, this, &TMainForm::Randomdotcolors1Click);
  connect(Blending1, &QAction::triggered, this, &TMainForm::Blending1Click);
  connect(N1, &QAction::triggered, this, [this] { ShowHelp(""); });
  connect(FormHelp, &QAction::triggered, this, [this] { ShowHelp("how_to_use.htm"); });
  connect(Website1, &QAction::triggered, this, &TMainForm::Website1Click);
  connect(OnlineHelp1, &QAction::triggered, this, &TMainForm::OnlineHelp1Click);
  connect(About1, &QAction::triggered, this, &TMainForm::About1Click);
  // The group keeps at most one output checked; each action passes its index in OutputChoices to
  // OutputClick.
  auto* outputGroup = new QActionGroup(this);
  const auto choices = OutputChoices();
  for (int i = 0; i < static_cast<int>(choices.size()); ++i) {
    QAction* action = NewAction(choices[i].name, choices[i].caption);
    action->setCheckable(true);
    outputGroup->addAction(action);
    outputActions_.push_back(action);
    connect(action, &QAction::triggered, this, [this, i] { OutputClick(i); });
  }
}

// Stop1 is in no menu; NewAction already added it to the window, so Esc still triggers it.
void TMainForm::createMenus() {
  fileMenu_ = menuBar()->addMenu(L("&File"));
  texts_.AddTitle(fileMenu_, "&File");
  fileMenu_->setObjectName(QStringLiteral("File1"));
  fileMenu_->addActions(
      {Stereogramwizard1, SaveAs1, Options1, Blending1, Randomdotcolors1, Render1, Print1});
  fileMenu_->addSeparator();
  fileMenu_->addAction(Exit1);
  // "S&top" is never shown; the window holds it, so Esc works.
  textureMenu_ = menuBar()->addMenu(L("&Texture"));
  texts_.AddTitle(textureMenu_, "&Texture");
  textureMenu_->setObjectName(QStringLiteral("Texture1"));
  textureMenu_->addAction(OpenPalleteBitMap1);
  maskMenu_ = menuBar()->addMenu(L("&Mask"));
  texts_.AddTitle(maskMenu_, "&Mask");
  maskMenu_->setObjectName(QStringLiteral("Mask1"));
  maskMenu_->addActions({OpenMaskBitMap1, NewTextMask1, BitmapSequencer1});
  viewMenu_ = menuBar()->addMenu(L("&View"));
  texts_.AddTitle(viewMenu_, "&View");
  viewMenu_->setObjectName(QStringLiteral("View1"));
  viewMenu_->addActions({ToolBar1, StatusBar1, Showhints1, UseDirectXmode, FullScreen1});
  outputMenu_ = viewMenu_->addMenu(L("&Output"));
  outputMenu_->setObjectName(QStringLiteral("Output1"));
  texts_.AddTitle(outputMenu_, "&Output");
  for (QAction* action : outputActions_) outputMenu_->addAction(action);
  languageMenu_ = viewMenu_->addMenu(L("&Language"));
  languageMenu_->setObjectName(QStringLiteral("Language1"));
  texts_.AddTitle(languageMenu_, "&Language");
  // Shown once language files exist.
  language_ =
      new TLanguageMenu(languageMenu_, DataFolder(programDir_.toStdString(), kDotweaveFolder),
                        kDotweaveLanguageSuffix, this);
  // When the user picks a language, ApplyLanguage retranslates every registered text.
  language_->ApplyLanguage = [this] { ApplyLanguage(); };
  helpMenu_ = menuBar()->addMenu(L("H&elp"));
  texts_.AddTitle(helpMenu_, "H&elp");
  helpMenu_->setObjectName(QStringLiteral("Help1"));
  helpMenu_->addAction(N1);
  helpMenu_->addSeparator();
  helpMenu_->addActions({Website1, OnlineHelp1, About1});
}

// Hints are kept in hints_ rather than set on the button, so ApplyHints can turn all of them on or
// off together. The texts_ callback replaces the hint when the language changes.
QToolButton* TMainForm::NewButton(const char* name, const char* hint, QAction* command) {
  QToolButton* button = NewToolButton(toolBar_, name, command);
  hints_[button] = L(hint);
  texts_.Add(hint, [this, button](const QString& text) { hints_[button] = text; });
  buttons_[name] = button;
  return button;
}

void TMainForm::createToolBar() {
  toolBar_ = NewToolBar(this);
  NewButton("SpMask", "Open depth mask file", OpenMaskBitMap1);
  NewButton("SpText", "Open texture file", OpenPalleteBitMap1);
  NewButton("SpSave", "Save image", SaveAs1);
  NewButton("btnPrint", "Print", Print1);
  NewButton("SpExport", "Animation Export", BitmapSequencer1);
  NewButton("BlendButton", "Blending", Blending1);
  NewButton("SpOptions", "Options", Options1);
  NewButton("SPWizard", "Stereogram Creation Wizard", Stereogramwizard1);
  NewButton("SpRnd", "Random dots colors", Randomdotcolors1);
  NewButton("SpRun", "Render", Render1);
  NewButton("SpFull", "Full Screen", FullScreen1);
  NewButton("SpHelp", "Help Topics", N1);
  NewButton("SpExit", "Exit", Exit1);
}

void TMainForm::createStatusBar() {
  statusBar()->setSizeGripEnabled(true);
  auto* panels = new TStatusPanels(statusBar(), kPanelWidths);
  // Keeps the three panel labels so SetStatusText and ApplyLanguage can reach them by index.
  for (int i = 0; i < 3; ++i) statusPanels_[i] = panels->Panel(i);
  progressBar_ = panels->Progress();
}

void TMainForm::ApplyHints() {
  ShowToolTips(hints_, options_.Showhints);
}

// ---- Host of the engine ----

void TMainForm::SetStatusText(int panel, const std::string& text) {
  // Any index outside 0 to 2 is ignored.
  if (panel < 0 || panel > 2) return;
  SetPanelText(statusPanels_[panel], QString::fromStdString(text));
}

// Out-of-range positions are clamped: 130 shows as 100, and -5 as 0.
void TMainForm::SetProgress(int position) { progressBar_->setValue(std::clamp(position, 0, 100)); }

// Lets the window handle its queued events while the engine works, between rows of a render.
void TMainForm::ProcessMessages() { QCoreApplication::processEvents(); }

std::string TMainForm::Localize(const std::string& text) {
  // Until createMenus has made language_, the text comes back unchanged, in English.
  return language_ ? language_->Localize(text) : text;
}

void TMainForm::ApplyLanguage() {
  texts_.Apply(language_->Localizer());
  // The shown key of "Import animated mask" is named in the language too ("Strg+P").
  QString caption = BitmapSequencer1->text();
  // Cuts the old translated key name off at the tab before the new one is appended.
  caption.truncate(caption.indexOf(QLatin1Char('\t')));
  BitmapSequencer1->setText(caption + QLatin1Char('\t') +
                            Print1->shortcut().toString(QKeySequence::NativeText));
  ApplyHints();
  for (QLabel* panel : statusPanels_)
    if (panel) SetPanelText(panel, language_->Retranslate(panel->text()));
  options_.language = language_->CheckedLanguage();
}

QString TMainForm::L(const char* text) { return QString::fromStdString(Localize(text)); }

// ---- Close ----

void TMainForm::Exit1Click() { close(); }

void TMainForm::closeEvent(QCloseEvent* event) {
  // Set by an earlier close during a render; this second close is simply accepted.
  if (terminating_) {
    event->accept();
    return;
  }
  // The event is ignored first, so the window stays open whatever the answer.
  if (engine_.RenderInProgress) {
    event->ignore();
    const auto answer = QMessageBox::warning(
        this, windowTitle(),
        L("Rendering is in progress.\n\rTerminate process and exit?").remove(QLatin1Char('\r')),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
    // Ends the program without the save: the render stops at its next row.
    engine_.CancelRequested = true;
    terminating_ = true;
    if (EndApplication) EndApplication();
    return;
  }
  // A false result means the settings could not be saved and the user chose not to close.
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  SavePlacement();
  event->accept();
}

bool TMainForm::FormCloseQuery() {
  // Leaving full screen first restores the normal geometry, which SavePlacement then stores after
  // this returns true.
  if (fullScreen_) LeaveFullScreen();
  if (!SaveSettings(*settings_, engine_.Params, options_, recentMasks_, recentTextures_)) {
    const auto answer =
        QMessageBox::warning(this, windowTitle(),
                             L("The settings could not be saved:") + QStringLiteral("\n") +
                                 QString::fromStdString(settings_->LastError()) +
                                 QStringLiteral("\n\n") + L("Close anyway?"),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return false;
  }
  // The three pictures are emptied only once closing is sure.
  engine_.MaskImage = TDIB();
  engine_.PatternImage = TDIB();
  engine_.OutputImage = TDIB();
  return true;
}

void TMainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Only the first time the window becomes active gets past this line.
  if (event->type() != QEvent::ActivationChange || !isActiveWindow() || activatedOnce_) return;
  activatedOnce_ = true;
  // After the activation has been handled: the wizard is a modal dialog with its own loop.
  if (options_.ShowWizard && WizardOnFirstActivation)
    QTimer::singleShot(0, this, &TMainForm::Stereogramwizard1Click);
}

void TMainForm::createStepKeys() {
  // Each key maps to a setting and a step of +1 or -1; several keys give the same step, so the
  // main keys and the keypad both work.
  const std::pair<QKeySequence, std::pair<TStepSetting, int>> keys[] = {
      {QKeySequence(Qt::Key_Plus), {TStepSetting::Depth, 1}},
      {QKeySequence(Qt::Key_Equal), {TStepSetting::Depth, 1}},  // "+" without Shift
      {QKeySequence(Qt::KeypadModifier | Qt::Key_Plus), {TStepSetting::Depth, 1}},
      {QKeySequence(Qt::Key_Minus), {TStepSetting::Depth, -1}},
      {QKeySequence(Qt::KeypadModifier | Qt::Key_Minus), {TStepSetting::Depth, -1}},
      {QKeySequence(Qt::Key_BracketRight), {TStepSetting::Period, 1}},
      {QKeySequence(Qt::Key_BracketLeft), {TStepSetting::Period, -1}},
  };
  for (const auto& [key, step] : keys) {
    auto* shortcut = new QShortcut(key, this);
    connect(shortcut, &QShortcut::activated, this,
            [this, step] { StepSettingClick(step.first, step.second); });
  }
  // A single-shot timer that each step restarts: three presses 100 ms apart lead to one full
  // render, 400 ms after the last press.
  stepRender_ = new QTimer(this);
  stepRender_->setSingleShot(true);
  stepRender_->setInterval(400);
  connect(stepRender_, &QTimer::timeout, this, [this] {
    // The live preview is ended before the full render runs.
    EndLivePreview(true);
    RunReloadPix(true);
  });
  // The filter catches Ctrl+wheel over the preview; see eventFilter.
  preview_->installEventFilter(this);
}

void TMainForm::StepSettingClick(TStepSetting which, int steps) {
  // Only a stereogram on show follows; a render in hand owns the settings until it ends.
  if (engine_.RenderInProgress || AnimationDialogOpen() || fullScreen_ ||
      engine_.OutputImage.Empty())
    return;
  // When StepSetting returns false, no preview is requested and the timer is not restarted.
  if (!StepSetting(engine_.Params, which, steps)) return;
  // The preview shows the changed settings at once, while the full render waits for the timer.
  RequestLivePreview(engine_.Params);
  stepRender_->start();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == preview_ && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    const int delta = wheel->angleDelta().y();
    // Only the sign of the delta counts: a 120-unit notch and an 8-unit trackpad scroll each step
    // the depth by exactly 1.
    if ((wheel->modifiers() & Qt::ControlModifier) && delta != 0) {
      StepSettingClick(TStepSetting::Depth, delta > 0 ? 1 : -1);
      // The event is consumed, so the preview does not also scroll.
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}
