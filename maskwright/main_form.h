#pragma once
// TMainForm: the one main window of Maskwright. It holds the 3D view of the model, the depth-mask
// preview, the placement arrows and the mask size; it owns "Depthsmith.cfg" (each setting written
// as it changes), the recent-file list and the busy state, and hosts the mask core (status panels,
// progress, message pump, the view).
#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "maskwright/core/depthsmith_settings.h"
#include "maskwright/core/mask_core.h"
#include "maskwright/core/mask_host.h"
#include "maskwright/core/placement.h"
#include "platform/file_association.h"
#include "platform/ini_file.h"
#include "platform/recent_files.h"
#include "shared/ui/language_menu.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QSpinBox;
class QSplitter;
class QToolBar;
class QToolButton;
class TDXPaintBox;
class TModelView;
class TUpDown;

class TMainForm : public QMainWindow, public TMaskHost {
  Q_OBJECT

 public:
  // `programDir`: the folder of the program, where the settings live unless it is read-only.
  explicit TMainForm(const QString& programDir, QWidget* parent = nullptr);
  ~TMainForm() override;

  // Shows the window at its stored placement (maximised unless the settings say otherwise).
  void ShowAtPlacement();

  // The mask core's host.
  void SetStatusText(int panel, const std::string& text) override;
  void SetProgress(int position) override;
  void ProcessMessages() override;
  void SetBusy(bool busy) override;
  void SetCaption(const std::string& caption) override;
  void ShowError(const std::string& text) override;
  bool ViewReady() const override;
  void RenderView() override;
  void PreviewBoxSize(int& width, int& height) const override;
  void ScreenSize(int& width, int& height) const override;
  void ShowPreview() override;
  std::string Localize(const std::string& text) override;

  TMaskCore& Core() { return core_; }
  TIniFile& Settings() { return *settings_; }
  const TDepthsmithProps& Props() const { return props_; }
  const TRecentFiles& Recent() const { return recent_; }
  std::string CodecStatePath() const;
  bool Busy() const { return busy_; }

  // Commands (menu entries, tool buttons, drops and the command line run these).
  void DXDrawClick();                   // Open: the open dialog
  void OpenModel(const QString& path);  // what the open dialog's OK does
  void MRUClick(const QString& path);
  void DropFile(const QString& path);
  void OpenCommandLine(const std::string& name);
  void TestButtonClick();  // Render
  void Save1Click();
  bool SaveMask(const QString& path);  // what the save dialog's OK does
  // The shaded view of the model as placed now, lying exactly on the mask that a render of this
  // placement makes, saved as a picture (PNG unless the name says BMP or JPEG).
  void SaveViewAsPicture1Click();
  bool SaveViewPicture(const QString& path);  // what its save dialog's OK does
  void ExportBMPSequence1Click();
  // Renders the mask of the model as it is placed now, writes it as a PNG to the user's masks
  // folder (the folder of the last save, else the shared one) under the model's name and starts
  // the stereogram program with it, which opens it in the window the user already has, if any.
  void MakeStereogramClick();
  // How MakeStereogramClick starts the stereogram program (detached); false when it could not.
  // Tests put their own here.
  std::function<bool(const QString& program, const QStringList& arguments)> StartProgram;
  void OpsButtonClick();
  void Stop1Click();  // Esc
  void SetColorBright(std::uint32_t objColor, std::uint32_t lightColor);
  // The ".3ds" association the options dialog tests, makes and removes.
  static TAssociation Association();
  // Writes "Props" now (once the start is over).
  void SaveSettings();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void FormCreate();
  void ApplyProps();
  void createActions();
  void connectActions();
  void createMenus();
  void createToolBar();
  void createWorkArea();
  QWidget* createControlPanel();
  QWidget* createArrows(const char* title, const char* names[3], const char* hints[3]);
  void createStatusBar();
  QAction* NewAction(const char* name, const char* caption, const QKeySequence& shortcut = {});
  QToolButton* NewButton(const char* name, const char* hint, QAction* command);
  void SetHint(QWidget* widget, const char* hint);
  void ApplyHints();
  void UpdateCommands();
  void RebuildRecentMenu();
  void FormResize();
  void ArrowClick(const QString& name, bool next);
  void ViewPressed(QPoint at);
  void ViewMoved(QPoint at, int buttons, bool shift);
  void ViewWheel(int delta, bool overView);
  bool RefuseWhileBusy();
  void OpenModelFile(const std::string& name);
  void NotAvailable(const QString& command);
  void ReportSettingsError(const std::string& problem);
  bool RunWork(const std::function<void()>& work);
  bool RenderMask();  // false when the render ended in an error
  // Make stereogram's steps; they throw what the user is to read.
  std::string StereogramProgram();
  void StartStereogramProgram(const std::string& program);  // writes the mask, then starts  //
                                                            // false when it ended in an error
  QString L(const char* text);
  void ApplyLanguage();
  void ShowHelp(const std::string& topic);
  void About1Click();

  QString programDir_;
  std::string settingsFolder_;
  std::unique_ptr<TIniFile> settings_;
  TDepthsmithProps props_;
  TRecentFiles recent_{kRecentCount};
  TMaskCore core_;
  std::string modelFileName_;  // the model loaded now, whose name the stereogram's mask takes

  TModelView* view_ = nullptr;
  TDXPaintBox* preview_ = nullptr;
  QWidget* previewPanel_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QWidget* controlPanel_ = nullptr;
  QSpinBox* widthEdit_ = nullptr;
  QSpinBox* heightEdit_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QLabel* statusPanels_[3] = {};
  std::map<std::string, QToolButton*> buttons_;
  std::map<QWidget*, QString> hints_;

  QMenu* fileMenu_ = nullptr;
  QMenu* viewMenu_ = nullptr;
  QMenu* helpMenu_ = nullptr;
  QMenu* languageMenu_ = nullptr;
  TLanguageMenu* language_ = nullptr;
  TWindowTexts texts_;
  QAction* recentSeparator_ = nullptr;

  QAction* Open1 = nullptr;
  QAction* Save1 = nullptr;
  QAction* SaveViewAsPicture1 = nullptr;
  QAction* ExportBMPSequence1 = nullptr;
  QAction* Render1 = nullptr;
  QAction* MakeStereogram1 = nullptr;
  QAction* Exit1 = nullptr;
  QAction* Showhints1 = nullptr;
  QAction* ShowToolbar1 = nullptr;
  QAction* Options1 = nullptr;
  QAction* HelpTopics1 = nullptr;
  QAction* OnlineHelp1 = nullptr;
  QAction* WebSite1 = nullptr;
  QAction* About1 = nullptr;
  QAction* Stop1 = nullptr;
  QAction* FormHelp = nullptr;

  TMousePoint lastMouse_;
  QElapsedTimer pumpClock_;
  bool busy_ = false;
  bool closing_ = false;
  bool started_ = false;
  // A close came while busy: the work ends at its next message pump, then the window closes.
  bool stopWork_ = false;
  bool closeAfterWork_ = false;
  bool settingsErrorReported_ = false;
};
