#pragma once
// TMainForm: the one main window of Dotweave. It owns the settings file, the engine (settings,
// pictures, render flags) and the recent-file lists, offers every command through the menu bar and
// the tool bar, and hosts the render pipeline (status panels, progress, message pump, enabling).
#include <QMainWindow>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dotweave/core/dotweave_settings.h"
#include "dotweave/core/stereo_form_rules.h"
#include "dotweave/live_preview.h"
#include "dotweave/mask_handover.h"
#include "engine/core/engine.h"
#include "platform/ini_file.h"
#include "platform/recent_files.h"
#include "shared/ui/language_menu.h"

class QAction;
class QLabel;
class QMenu;
class QPrinter;
class QProgressBar;
class QToolBar;
class QToolButton;
class TDXPaintBox;

class TMainForm : public QMainWindow, public TRenderHost {
  Q_OBJECT

 public:
  static constexpr const char* kCaption = "Deepix 1.74";

  // `programDir` is the folder of the program; the data and settings folders follow from it
  // (platform/program_folders.h).
  explicit TMainForm(const QString& programDir, QWidget* parent = nullptr);
  ~TMainForm() override;

  // Shows the window at its stored placement, maximised the first time.
  void ShowAtPlacement();

  // The engine's host.
  void SetStatusText(int panel, const std::string& text) override;
  void SetProgress(int position) override;
  void ProcessMessages() override;
  void LockCommands(bool busy) override;
  void ShowPreview() override;
  bool AnimationDialogOpen() const override { return animationDialog_ != nullptr; }
  std::string Localize(const std::string& text) override;

  void UpdateCommands();

  // The Language menu: sets the window's texts from the current localizer.
  void ApplyLanguage();
  std::string CheckedLanguage() const { return language_->CheckedLanguage(); }
  TLanguageMenu& Language() { return *language_; }
  const TWindowTexts& Texts() const { return texts_; }
  // Opens `topic` of the help file ("deepix.chm", or the name the language gives it); "" opens
  // its start page. The dialogs' F1 and "&Help" buttons call it too.
  void ShowHelp(const std::string& topic);
  void Website1Click();
  void OnlineHelp1Click();
  void About1Click();

  TEngine& Engine() { return engine_; }
  TIniFile& Settings() { return *settings_; }
  const TWindowOptions& WindowOptions() const { return options_; }
  const TRecentFiles& RecentMasks() const { return recentMasks_; }
  const TRecentFiles& RecentTextures() const { return recentTextures_; }
  bool IsFullScreen() const { return fullScreen_; }
  QRect SavedBounds() const { return savedBounds_; }
  // The file of the last save and its type (1 BMP, 2 JPEG, 3 PNG), for the next save dialog.
  const QString& SaveFileName() const { return saveFileName_; }
  int SaveFilterIndex() const { return saveFilterIndex_; }

  // Commands (menu entries and tool buttons run these).
  void OpenMaskClick();
  void OpenTextureClick();
  void OpenMask(const QString& path);     // what the open dialog's OK does
  void OpenTexture(const QString& path);  // what the open dialog's OK does
  // A mask named on the command line (relative to the working folder): opened as OpenMask does;
  // a name that is no file is reported in a message box.
  void OpenStartupMask(const QString& path);
  // A mask another "Dotweave MASK" handed over: the window comes to the front and opens it as
  // OpenStartupMask does, at once when the window is free, else as soon as the render, the modal
  // dialog or the animation import has ended. Masks handed meanwhile wait in order, a mask that
  // already waits only once; false (not taken) when kMaxWaitingMasks wait already. The file is
  // read into memory off the window's thread first, so a large one never freezes the window.
  // HandedMaskOpened, when set, learns each path once it has been dealt with.
  bool OpenHandedMask(const QString& path);
  static constexpr int kMaxWaitingMasks = 8;
  std::function<void(const QString& path)> HandedMaskOpened;
  void RecentMaskClick(const QString& path);
  void RecentTextureClick(const QString& path);
  void SpRunClick();
  void SaveAsClick();
  // What the save dialog's OK does; `filterIndex` 1 BMP, 2 JPEG, 3 PNG is the type of a name
  // without a picture extension (which then gains the type's). False when nothing was written.
  bool SaveImage(const QString& path, int filterIndex);
  void Stop1Click();
  // Opens the animation import; the renderer and LockCommands know it is open meanwhile.
  void BitmapSequencer1Click();
  // Opens the print dialog on the window's printer, which keeps its page set-up for the run.
  void Print1Click();
  QPrinter& Printer();
  void FullScreen1Click();
  // "&Output": the stereogram or a pair layout (dotweave/core/output_rules.h); renders at once
  // when Render could.
  void OutputClick(int item);
  void Exit1Click();
  // The dialogs of the stereogram's settings (main_form_dialogs.cpp).
  void Options1Click();
  void Stereogramwizard1Click();
  void Randomdotcolors1Click();
  void Blending1Click();
  // Makes a mask of a text in its dialog, then opens it as OpenMask does.
  void NewTextMaskClick();

  // The live preview: the preview area shows the stereogram of `params` as soon as a worker has
  // rendered it; the window's engine and its picture stay as they are. End it with
  // EndLivePreview: `keep` false shows the window's picture again. With `blend`, the preview is
  // that blend over the window's stereogram instead.
  void RequestLivePreview(const TStereoParams& params,
                          std::optional<TLivePreview::TRequest::TBlendOver> blend = std::nullopt);
  void EndLivePreview(bool keep);
  TLivePreview& LivePreview() { return *livePreview_; }
  // "+"/"-" and Ctrl+wheel (depth), "]"/"[" (period): the setting changes as the options dialog
  // would write it, the live preview shows it at once and the real render follows when the keys
  // rest.
  void StepSettingClick(TStepSetting which, int steps);

  // The creation wizard opens by itself at the first activation when "ShowWizard" is on; tests of
  // other things switch that off before they show the window.
  bool WizardOnFirstActivation = true;

  // How a confirmed close during a render ends the program (tests keep their application).
  std::function<void()> EndApplication;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  // A picture file dropped on the window opens as the mask.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void FormCreate();
  void LoadSettings();
  bool FormCloseQuery();
  void SavePlacement();
  void ReportSettingsError(const std::string& problem);

  void createActions();
  void createMenus();
  void createToolBar();
  void createStatusBar();
  QAction* NewAction(const char* name, const char* caption, const QKeySequence& shortcut = {});
  QToolButton* NewButton(const char* name, const char* hint, QAction* command);
  void SetCommandEnabled(QAction* action, bool enabled);
  void SetMenuEnabled(QMenu* menu, bool enabled);
  void SetButtonEnabled(const char* name, bool enabled);
  void ApplyHints();
  void RebuildRecentMenu(QMenu* menu, const TRecentFiles& list, const char* prefix,
                         void (TMainForm::*handler)(const QString&));
  QString ChoosePicture(const char* title, const std::string& folder);
  // The mask and the texture are opened and chosen alike; a kind holds what differs.
  struct TPictureKind;
  static const TPictureKind kMaskKind, kTextureKind;
  void OpenPictureClick(const TPictureKind& kind);
  void OpenPicture(const TPictureKind& kind, const QString& path);
  bool TakePicture(const TPictureKind& kind, const QString& path, bool render);
  void RecentPictureClick(const TPictureKind& kind, const QString& path);
  void AddRecent(const TPictureKind& kind, const QString& path);
  void ShowRecent(const TPictureKind& kind);  // the recent entries of the kind's menu
  // The wizard's "..." buttons: the open dialog, then the recent list and the folder; no render.
  QString ChoosePictureFile(const TPictureKind& kind);
  struct TDialogHost DialogHost();
  bool RunReloadPix(bool reloadMask);
  void ShowOutputChoice();  // checks the "&Output" entry of the settings
  void ShowOutputState();
  void EnterFullScreen(bool directX);
  void LeaveFullScreen();
  void SetPreviewBackground(const QColor& color);
  QString L(const char* text);

  QString programDir_;
  std::unique_ptr<TIniFile> settings_;
  TEngine engine_;
  TWindowOptions options_;
  TRecentFiles recentMasks_;
  TRecentFiles recentTextures_;
  QWidget* animationDialog_ = nullptr;
  std::unique_ptr<QPrinter> printer_;

  TDXPaintBox* preview_ = nullptr;
  std::unique_ptr<TLivePreview> livePreview_;
  class QTimer* stepRender_ = nullptr;
  QStringList handedMasks_;  // wait for the window to be free, in the order they came
  std::unique_ptr<TReadAhead> handedReadAhead_;  // of the first of them
  bool pipelineRunning_ = false;  // between the render pipeline's LockCommands(true) and (false)
  class QTimer* handedMaskRetry_ = nullptr;
  bool WindowBusy() const;
  void OpenWaitingMask();
  void createStepKeys();
  QToolBar* toolBar_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QLabel* statusPanels_[3] = {};
  std::map<std::string, QToolButton*> buttons_;
  std::map<QToolButton*, QString> hints_;

  QMenu* fileMenu_ = nullptr;
  QMenu* textureMenu_ = nullptr;
  QMenu* maskMenu_ = nullptr;
  QMenu* viewMenu_ = nullptr;
  QMenu* helpMenu_ = nullptr;
  QMenu* languageMenu_ = nullptr;
  QMenu* outputMenu_ = nullptr;
  std::vector<QAction*> outputActions_;  // in the order of OutputChoices()
  TLanguageMenu* language_ = nullptr;
  TWindowTexts texts_;

  QAction* Stereogramwizard1 = nullptr;
  QAction* Stop1 = nullptr;
  QAction* SaveAs1 = nullptr;
  QAction* Options1 = nullptr;
  QAction* Blending1 = nullptr;
  QAction* Randomdotcolors1 = nullptr;
  QAction* Render1 = nullptr;
  QAction* Print1 = nullptr;
  QAction* Exit1 = nullptr;
  QAction* OpenPalleteBitMap1 = nullptr;
  QAction* OpenMaskBitMap1 = nullptr;
  QAction* NewTextMask1 = nullptr;
  QAction* BitmapSequencer1 = nullptr;
  QAction* ToolBar1 = nullptr;
  QAction* StatusBar1 = nullptr;
  QAction* Showhints1 = nullptr;
  QAction* UseDirectXmode = nullptr;
  QAction* FullScreen1 = nullptr;
  QAction* N1 = nullptr;
  QAction* Website1 = nullptr;
  QAction* OnlineHelp1 = nullptr;
  QAction* About1 = nullptr;
  QAction* FormHelp = nullptr;

  QString saveFileName_;
  int saveFilterIndex_ = 1;
  bool fullScreen_ = false;
  bool savedMaximized_ = false;
  QRect savedBounds_;
  bool placementWritten_ = false;
  bool terminating_ = false;
  bool activatedOnce_ = false;
  bool settingsErrorReported_ = false;
};
