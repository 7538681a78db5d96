/*
 * Builds the widgets both main windows share: a fixed top tool bar whose glyph buttons fire
 * existing actions, a status bar of three panels with a progress bar kept over the middle one,
 * recent-file menu entries, a check that stored window bounds touch a screen, and an F1 shortcut
 * for dialogs. TStatusPanels watches resize, move and show events of the bar and of panel 1 and
 * re-places the progress bar after each, so the bar's layout decides where it sits. Recent-file
 * entries are marked by an object-name prefix, which is how a rebuild finds and deletes the
 * previous ones.
 */
#include "shared/ui/window_parts.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "platform/window_bounds.h"
#include "shared/ui/tool_glyphs.h"

QToolBar* NewToolBar(QMainWindow* window) {
  auto* bar = new QToolBar(window);
  bar->setObjectName(QStringLiteral("ToolBar"));
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setFixedHeight(28);
  bar->toggleViewAction()->setVisible(false);  // the View menu decides, nothing else
  window->addToolBar(Qt::TopToolBarArea, bar);
  return bar;
}

QToolButton* NewToolButton(QToolBar* bar, const char* name, QAction* command) {
  auto* button = new QToolButton(bar);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoRaise(true);
  button->setFixedSize(23, 22);
  button->setIcon(ToolGlyph(button->objectName()));
  button->setIconSize(QSize(16, 16));
  button->setFocusPolicy(Qt::NoFocus);
  // Emitting triggered directly skips QAction::trigger, so the command's handlers run even while
  // the action is disabled; the button keeps its own enabled state.
  QObject::connect(button, &QToolButton::clicked, command,
                   [command] { emit command->triggered(false); });
  bar->addWidget(button);
  return button;
}

// QObject(bar) makes the status bar own this object, so it goes with the bar; widths gives the
// fixed widths of panels 0, 1 and 2 in that order.
TStatusPanels::TStatusPanels(QStatusBar* bar, const int (&widths)[3]) : QObject(bar), bar_(bar) {
  bar->setObjectName(QStringLiteral("StatusBar"));
  for (int i = 0; i < 3; ++i) {
    panels_[i] = new QLabel(bar);
    panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    panels_[i]->setFixedWidth(widths[i]);
    panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar->addWidget(panels_[i]);
  }
  progress_ = new QProgressBar(bar);
  progress_->setObjectName(QStringLiteral("ProgressBar"));
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  // Both are watched: the bar's layout can move panel 1 without the bar resizing, and SetPanelText
  // can widen panel 1 without the bar changing size.
  bar->installEventFilter(this);
  panels_[1]->installEventFilter(this);
  // Placed once now; later events keep it in place.
  Position();
}

// Exactly over panel 1, wherever the status bar's layout put it.
void TStatusPanels::Position() {
  progress_->setGeometry(panels_[1]->geometry());
  // Keeps the progress bar stacked above the label it covers.
  progress_->raise();
}

bool TStatusPanels::eventFilter(QObject* watched, QEvent* event) {
  const bool moved = event->type() == QEvent::Resize || event->type() == QEvent::Move ||
                     event->type() == QEvent::Show;
  if (moved && (watched == bar_ || watched == panels_[1])) Position();
  // Events are only observed: the base filter returns false, so the bar and the panel still
  // receive them.
  return QObject::eventFilter(watched, event);
}

void SetPanelText(QLabel* panel, const QString& text) {
  panel->setText(text);
  const QMargins m = panel->contentsMargins();
  // The text's advance plus every horizontal inset of the label and 4 pixels of slack; e.g. text
  // 100 pixels wide, no margins, frame width 2: 100 + 4 + 4 = 108.
  const int needed = panel->fontMetrics().horizontalAdvance(text) + m.left() + m.right() +
                     2 * panel->margin() + 2 * panel->frameWidth() + 4;
  // Only ever grows, so a shorter text leaves the panel at the widest width it has had.
  if (needed > panel->width()) panel->setFixedWidth(needed);
}

void RebuildRecentMenu(QWidget* owner, QMenu* menu, const TRecentFiles& list, const QString& prefix,
                       const std::function<void(const QString&)>& open) {
  // actions() returns a copy of the list, so deleting entries inside the loop does not disturb it.
  for (QAction* action : menu->actions())
    if (action->objectName().startsWith(prefix)) {
      owner->removeAction(action);
      delete action;
    }
  int index = 0;
  for (const std::string& path : list.Items()) {
    QString caption = QString::fromStdString(TRecentFiles::Caption(path));
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));  // no access keys in file names
    auto* action = menu->addAction(caption);
    action->setObjectName(prefix + QString::number(index++));
    action->setData(QString::fromStdString(path));
    // Entries take the menu's enabled state at build time; they do not follow later changes of it.
    action->setEnabled(menu->menuAction()->isEnabled());
    owner->addAction(action);
    // Each entry captures its own QString copy of the path; owner as context ends the connection
    // when owner is destroyed.
    QObject::connect(action, &QAction::triggered, owner,
                     [open, path = QString::fromStdString(path)] { open(path); });
  }
}

bool BoundsOnScreens(long long left, long long top, long long width, long long height) {
  // Bounds refused here never reach the int casts below.
  if (!UsableWindowBounds(left, top, width, height)) return false;
  const QRect bounds(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
                     static_cast<int>(height));
  const QList<QScreen*> screens = QGuiApplication::screens();
  // With no screen reported the bounds are accepted; otherwise touching the available area of any
  // one screen, which excludes task bars, is enough.
  return screens.isEmpty() || std::any_of(screens.begin(), screens.end(), [&](QScreen* screen) {
           return screen->availableGeometry().intersects(bounds);
         });
}

void OnHelpKey(QWidget* dialog, std::function<void()> help) {
  auto* key = new QShortcut(QKeySequence(Qt::Key_F1), dialog);
  // The shortcut is a child of dialog with the default window context, so it fires whichever child
  // has focus; dialog as context ends the connection with the dialog.
  QObject::connect(key, &QShortcut::activated, dialog, std::move(help));
}
