#pragma once
// Pieces both main windows build alike: the fixed tool bar of drawn glyph buttons, the status bar
// with three panels and a progress bar laid over the middle one, and the recent-file entries of a
// menu; and F1 in a dialog.
#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/recent_files.h"

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QProgressBar;
class QStatusBar;
class QToolBar;
class QToolButton;
class QWidget;

// A tool bar "ToolBar" at the top of `window`: not movable, 28 pixels high, shown or hidden only
// by the window's own View menu.
QToolBar* NewToolBar(QMainWindow* window);
// A button of `bar` named `name` with that name's glyph. It has its own enabling and runs the
// handler of `command` whatever the command's state.
QToolButton* NewToolButton(QToolBar* bar, const char* name, QAction* command);

// Panels "StatusPanel0".."StatusPanel2" of the given widths and a "ProgressBar" (0..100) that
// covers panel 1 exactly, kept there as the bar changes size.
class TStatusPanels : public QObject {
 public:
  TStatusPanels(QStatusBar* bar, const int (&widths)[3]);
  QLabel* Panel(int index) const { return panels_[index]; }
  QProgressBar* Progress() const { return progress_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Position();

  QStatusBar* bar_;
  QLabel* panels_[3] = {};
  QProgressBar* progress_ = nullptr;
};

// Shows `text` in a status panel; a panel too narrow for it widens to hold it and keeps that width,
// so no text is cut and panels do not jump back and forth between texts.
void SetPanelText(QLabel* panel, const QString& text);

// Whether a main window's stored bounds can be shown: they keep to UsableWindowBounds
// (platform/window_bounds.h) and meet the free area of one of the desktop's screens, so a
// placement from a screen that is gone, or from a damaged file, gives the first-start bounds.
bool BoundsOnScreens(long long left, long long top, long long width, long long height);

// Replaces the entries of `menu` whose object names start with `prefix` by one entry per file of
// `list` (named prefix + index, captioned with the file name, an '&' shown as itself, enabled as
// the menu is); `owner` holds them too, and choosing one calls `open` with its path.
void RebuildRecentMenu(QWidget* owner, QMenu* menu, const TRecentFiles& list, const QString& prefix,
                       const std::function<void(const QString&)>& open);

// Gives each widget of `hints` (pairs of a widget and its hint) its hint as tool tip, or none
// while hints are off.
template <class THints>
void ShowToolTips(const THints& hints, bool show) {
  for (const auto& [widget, hint] : hints) widget->setToolTip(show ? hint : QString());
}

// F1 anywhere in `dialog` calls `help` (the dialog's own help), whichever control has the focus.
void OnHelpKey(QWidget* dialog, std::function<void()> help);
