/*
 * Builds the main window and fills it from the settings. The constructor sets the default program
 * launcher and runs FormCreate. FormCreate reads the settings file, creates the actions, menus,
 * tool bar, work area and status bar, then pushes the stored props into the widgets and the mask
 * core. Each command is one QAction with its shortcut, shared by its menu entry and its tool
 * button, so enabling the action covers every place it appears. Captions and hints are registered
 * in texts_ under their untranslated text, so a language change can replace them. main calls
 * ShowAtPlacement after construction to size, split and show the window.
 */
#include "maskwright/main_form.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>

#include "maskwright/core/main_window_rules.h"
#include "maskwright/core/reader_3ds.h"
#include "maskwright/model_view.h"
#include "platform/atomic_file.h"
#include "platform/program_folders.h"
#include "shared/ui/app_icon.h"
#include "shared/ui/key_rules.h"
#include "shared/core/program_links.h"
#include "shared/ui/window_parts.h"

TMainForm::TMainForm(const QString& programDir, QWidget* parent)
    : QMainWindow(parent), programDir_(QDir(programDir).absolutePath()) {
  // Set before FormCreate, so a launcher exists before any command can run. The result of
  // startDetached becomes the bool that StartStereogramProgram checks.
  StartProgram = [](const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
  };
  FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate() {
  lastMouse_ = {};
  // SaveSettings writes only once the start is over, so started_ stays false until the end of
  // FormCreate.
  closing_ = started_ = false;
  settingsFolder_ = SettingsFolder(programDir_.toStdString(), "maskwright");
  settings_ = std::make_unique<TIniFile>(settingsFolder_ + "/" + kSettingsFileName);
  // Read before any widget exists; ApplyProps and ShowAtPlacement copy these values into the
  // widgets later.
  props_ = LoadProps(*settings_);
  setObjectName(QStringLiteral("MainForm"));
  Q_INIT_RESOURCE(maskwright);  // the resources live in a static library
  setWindowIcon(ProgramIcon(QStringLiteral(":/icons/maskwright.svg")));
  createActions();
  createMenus();
  createToolBar();
  createWorkArea();
  createStatusBar();
  GiveShortcutsPrecedence(this);
  // The colours are stored as ints in the props and cast back here; the view is initialised with
  // them on the next line, so they must be set first.
  core_.ObjColor = static_cast<TColor>(props_.ObjColor);
  core_.LightColor = static_cast<TColor>(props_.LightColor);
  DXDrawInitialize(core_.View, core_.ObjColor, core_.LightColor);
  // Must follow createWorkArea and createToolBar, because it writes to the spin boxes, the tool
  // bar and the preview panel they create.
  ApplyProps();
  setAcceptDrops(true);
  // Built after the actions, menus and hints exist, since its ApplyLanguage callback works on the
  // texts registered with them.
  language_->Build(props_.language);
  recent_.Load(*settings_, kRecentSection);
  // The recent entries are placed after recentSeparator_, so the file menu must already exist.
  RebuildRecentMenu();
  setWindowTitle(L(kCaption));
  UpdateCommands();
  // Pending events from building the window are handled while started_ is still false.
  QCoreApplication::processEvents();
  started_ = true;
  // The settings file is checked once, at the end of the start, and any problem with writing it is
  // reported to the user.
  ReportSettingsError(WriteProblem(settings_->FileName()));
}

void TMainForm::ApplyProps() {
  // The spin boxes and the core both take the stored mask size, so a render before any edit uses
  // it.
  widthEdit_->setValue(props_.PicWidth);
  heightEdit_->setValue(props_.PicHeight);
  core_.PicWidth = props_.PicWidth;
  core_.PicHeight = props_.PicHeight;
  Showhints1->setChecked(props_.Hints);
  ShowToolbar1->setChecked(props_.ToolBar);
  toolBar_->setVisible(props_.ToolBar);
  ApplyHints();
  // The preview width is derived from the window width and the stored splitter value;
  // ShowAtPlacement derives it again once the window has its real size.
  previewPanel_->resize(PreviewPanelWidth(width(), props_.Splitter), previewPanel_->height());
}

void TMainForm::ShowAtPlacement() {
  // Without a screen, a 1024 by 768 area stands in for the available geometry, so the fallback
  // bounds can still be clipped.
  const QRect screenArea = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
  // A placement from another screen or a damaged file falls back to the first-start bounds.
  setGeometry(BoundsOnScreens(props_.left, props_.top, props_.width, props_.height)
                  ? QRect(props_.left, props_.top, props_.width, props_.height)
                  : QRect(325, 191, 675, 505).intersected(screenArea));
  const int panel = PreviewPanelWidth(width(), props_.Splitter);
  // The view gets what is left after the panel and the splitter handle, never less than 0. For
  // example, with a 675-wide window, a 200-wide panel and a 5-wide handle, the sizes are {470,
  // 200}.
  splitter_->setSizes({std::max(width() - panel - splitter_->handleWidth(), 0), panel});
  if (props_.WindowState == kStateMaximized) {
    // Without a window manager "maximised" means nothing; fill the screen by hand too.
    if (screen()) setGeometry(screenArea);
    showMaximized();
  } else {
    show();
  }
  // The window is activated after it is shown, so it takes the keyboard focus for its shortcuts.
  activateWindow();
}

// ---- Actions, menus, tool bar ----

QAction* TMainForm::NewAction(const char* name, const char* caption, const QKeySequence& shortcut) {
  // The caption is shown translated, and texts_ keeps the untranslated key so a later language
  // change can replace it.
  auto* action = new QAction(L(caption), this);
  action->setObjectName(QString::fromLatin1(name));
  texts_.AddCaption(action, caption);
  action->setShortcut(shortcut);
  addAction(action);  // the shortcut works while the tool bar or menu is hidden
  return action;
}

void TMainForm::createActions() {
  Open1 = NewAction("Open1", "&Open", Qt::CTRL | Qt::Key_O);
  Save1 = NewAction("Save1", "&Save", Qt::CTRL | Qt::Key_S);
  SaveViewAsPicture1 = NewAction("SaveViewAsPicture1", "Save &view as picture");
  ExportBMPSequence1 = NewAction("ExportBMPSequence1", "&Export animation", Qt::CTRL | Qt::Key_E);
  Render1 = NewAction("Render1", "&Render", Qt::CTRL | Qt::Key_R);
  MakeStereogram1 = NewAction("MakeStereogram1", "&Make stereogram", Qt::CTRL | Qt::Key_M);
  Exit1 = NewAction("Exit1", "E&xit", Qt::ALT | Qt::Key_X);
  Showhints1 = NewAction("Showhints1", "Show &hints");
  ShowToolbar1 = NewAction("ShowToolbar1", "Show &toolbar");
  // Checkable, so that triggered carries the new checked state that the handlers in connectActions
  // store in props_.
  Showhints1->setCheckable(true);
  ShowToolbar1->setCheckable(true);
  Options1 = NewAction("Options1", "O&ptions", Qt::CTRL | Qt::Key_P);
  HelpTopics1 = NewAction("HelpTopics1", "Help &topics");
  OnlineHelp1 = NewAction("OnlineHelp1", "Online H&elp");
  WebSite1 = NewAction("WebSite1", "&Web Site");
  About1 = NewAction("About1", "&About", Qt::CTRL | Qt::Key_A);
  Stop1 = NewAction("Stop1", "Stop", Qt::Key_Escape);    // never shown; Esc in the window
  FormHelp = NewAction("FormHelp", "Help", Qt::Key_F1);  // never shown; F1 in the window
  connectActions();
}

void TMainForm::connectActions() {
  connect(Open1, &QAction::triggered, this, &TMainForm::DXDrawClick);
  connect(Save1, &QAction::triggered, this, &TMainForm::Save1Click);
  connect(SaveViewAsPicture1, &QAction::triggered, this, &TMainForm::SaveViewAsPicture1Click);
  connect(ExportBMPSequence1, &QAction::triggered, this, &TMainForm::ExportBMPSequence1Click);
  connect(Render1, &QAction::triggered, this, &TMainForm::TestButtonClick);
  connect(MakeStereogram1, &QAction::triggered, this, &TMainForm::MakeStereogramClick);
  // Exit closes the window the same way as its close button, so it goes through closeEvent.
  connect(Exit1, &QAction::triggered, this, &QWidget::close);
  connect(Options1, &QAction::triggered, this, &TMainForm::OpsButtonClick);
  connect(Stop1, &QAction::triggered, this, &TMainForm::Stop1Click);
  connect(Showhints1, &QAction::triggered, this, [this](bool on) {
    // Each toggle is written to the settings file at once, like every other setting.
    props_.Hints = on;
    ApplyHints();
    SaveSettings();
  });
  connect(ShowToolbar1, &QAction::triggered, this, [this](bool on) {
    props_.ToolBar = on;
    toolBar_->setVisible(on);
    // The view is redrawn because showing or hiding the tool bar changes the space the view gets.
    RenderView();
    SaveSettings();
  });
  connect(HelpTopics1, &QAction::triggered, this, [this] { ShowHelp(""); });
  connect(FormHelp, &QAction::triggered, this, [this] { ShowHelp("how_to_use.htm"); });
  connect(OnlineHelp1, &QAction::triggered, this,
          [this] { QDesktopServices::openUrl(QUrl(L(kMaskwrightOnlineHelp))); });
  connect(WebSite1, &QAction::triggered, this,
          [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kWebSite))); });
  connect(About1, &QAction::triggered, this, &TMainForm::About1Click);
}

void TMainForm::createMenus() {
  fileMenu_ = menuBar()->addMenu(L("&File"));
  fileMenu_->setObjectName(QStringLiteral("File1"));
  texts_.AddTitle(fileMenu_, "&File");
  fileMenu_->addActions(
      {Open1, Save1, SaveViewAsPicture1, ExportBMPSequence1, Render1, MakeStereogram1});
  fileMenu_->addSeparator();
  fileMenu_->addAction(Exit1);
  recentSeparator_ = fileMenu_->addSeparator();  // the recent files follow it
  viewMenu_ = menuBar()->addMenu(L("&View"));
  viewMenu_->setObjectName(QStringLiteral("View1"));
  texts_.AddTitle(viewMenu_, "&View");
  viewMenu_->addActions({Showhints1, ShowToolbar1, Options1});
  languageMenu_ = viewMenu_->addMenu(L("&Language"));
  languageMenu_->setObjectName(QStringLiteral("Language1"));
  languageMenu_->menuAction()->setVisible(false);  // shown once language files exist
  texts_.AddTitle(languageMenu_, "&Language");
  // Looks for language files with the given suffix in the program's data folder, and reports back
  // through ApplyLanguage.
  language_ = new TLanguageMenu(languageMenu_, DataFolder(programDir_.toStdString(), "maskwright"),
                                kMaskwrightLanguageSuffix, this);
  language_->ApplyLanguage = [this] { ApplyLanguage(); };
  helpMenu_ = menuBar()->addMenu(L("&Help"));
  helpMenu_->setObjectName(QStringLiteral("Help1"));
  texts_.AddTitle(helpMenu_, "&Help");
  helpMenu_->addActions({HelpTopics1, OnlineHelp1, WebSite1});
  helpMenu_->addSeparator();
  helpMenu_->addAction(About1);
}

QToolButton* TMainForm::NewButton(const char* name, const char* hint, QAction* command) {
  QToolButton* button = NewToolButton(toolBar_, name, command);
  SetHint(button, hint);
  // UpdateCommands looks buttons up by these names with at(), which throws for a missing name, so
  // the names used there must match the ones given here.
  buttons_[name] = button;
  return button;
}

void TMainForm::createToolBar() {
  toolBar_ = NewToolBar(this);
  NewButton("SpOpen", "Open 3d model file", Open1);
  NewButton("SpSave", "Save depth mask", Save1);
  NewButton("SpExport", "Export animation", ExportBMPSequence1);
  NewButton("SpRun", "Render depth mask", Render1);
  NewButton("SpMakeStereogram", "Make a stereogram of the depth mask", MakeStereogram1);
  NewButton("SpOptions", "Show options dialog", Options1);
  NewButton("SpHelp", "Help topics", HelpTopics1);
  NewButton("SpExit", "Exit", Exit1);
}

void TMainForm::SetHint(QWidget* widget, const char* hint) {
  // The hint is stored translated now, and the callback registered with texts_ replaces it when
  // the language changes.
  hints_[widget] = L(hint);
  texts_.Add(hint, [this, widget](const QString& text) { hints_[widget] = text; });
}

void TMainForm::ApplyHints() {
  // Every registered widget's tooltip is switched on or off together, following the Show hints
  // setting.
  ShowToolTips(hints_, props_.Hints);
}
