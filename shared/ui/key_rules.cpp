#include "shared/ui/key_rules.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {

bool IsEnter(const QKeyEvent& key) {
  const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
  return mods == Qt::NoModifier && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter);
}

// Qt's own rule moves the default to a focused "auto default" button only when the buttons were
// in the dialog at the time the default was set, and lets the dialog fall back to the first
// button it finds otherwise; this filter decides alone, whatever order the dialog was built in.
// An editable list keeps Enter to itself, so it never reaches the dialog.
bool IsEditableList(const QObject* object) {
  const auto* list = qobject_cast<const QComboBox*>(object);
  return list && list->isEditable();
}

class TEnterFilter : public QObject {
 public:
  TEnterFilter(QDialog* dialog, QPushButton* defaultButton)
      : QObject(dialog), dialog_(dialog), default_(defaultButton) {
    setObjectName(QStringLiteral("EnterFilter"));
  }
  void SetDefault(QPushButton* button) { default_ = button; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if ((watched != dialog_ && !IsEditableList(watched)) || event->type() != QEvent::KeyPress ||
        !IsEnter(*static_cast<QKeyEvent*>(event)))
      return false;
    QWidget* focus = dialog_->focusWidget();
    auto* button = qobject_cast<QAbstractButton*>(focus);
    // Check and radio boxes are buttons too, but Enter in them confirms the dialog.
    if (!qobject_cast<QPushButton*>(focus) && !qobject_cast<QToolButton*>(focus)) button = nullptr;
    if (!button) button = default_;
    if (button && button->isVisible() && button->isEnabled()) button->click();
    return true;
  }

 private:
  QDialog* dialog_;
  QPointer<QPushButton> default_;
};

class TShortcutFilter : public QObject {
 public:
  explicit TShortcutFilter(QMainWindow* window) : QObject(window), window_(window) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != window_)
      return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(
        QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    for (const QAction* action : window_->findChildren<QAction*>())
      if (action->isEnabled() && action->shortcuts().contains(pressed)) {
        event->ignore();  // not the edit's: the shortcut map runs the command
        return true;
      }
    return false;
  }

 private:
  QMainWindow* window_;
};

}  // namespace

void SetEnterButton(QDialog* dialog, QPushButton* defaultButton) {
  // Only the filter moves Enter: a button that made itself the default on focus would keep
  // drawing as one after the focus left it.
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  if (defaultButton) defaultButton->setDefault(true);
  auto* filter = new TEnterFilter(dialog, defaultButton);
  dialog->installEventFilter(filter);
  for (QComboBox* list : dialog->findChildren<QComboBox*>())
    if (list->isEditable()) list->installEventFilter(filter);
}

void ChangeEnterButton(QDialog* dialog, QPushButton* defaultButton) {
  auto* filter =
      dialog->findChild<QObject*>(QStringLiteral("EnterFilter"), Qt::FindDirectChildrenOnly);
  if (!filter) return;
  for (QPushButton* button : dialog->findChildren<QPushButton*>())
    button->setDefault(button == defaultButton);
  static_cast<TEnterFilter*>(filter)->SetDefault(defaultButton);
}

void GiveShortcutsPrecedence(QMainWindow* window) { new TShortcutFilter(window); }
