#pragma once
// The keyboard rules every window of both programs keeps, checked over a dialog made by a
// factory: Enter presses the focused button, elsewhere the dialog's default button (or nothing),
// and Esc in any edit cancels; and over a main window: each shortcut reaches its command from
// every control.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>
#include <vector>

namespace dialogkeys {

using TDialogFactory = std::function<std::unique_ptr<QDialog>()>;

inline QString NameOf(const QWidget* w) {
  if (!w) return QStringLiteral("(nothing)");
  if (!w->objectName().isEmpty()) return w->objectName();
  const auto* button = qobject_cast<const QAbstractButton*>(w);
  return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
         (button ? button->text() : QString());
}

inline bool IsButton(const QWidget* w) {
  return qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w);
}

inline bool Focusable(const QWidget* w) {
  return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
         !w->focusProxy();
}

inline std::unique_ptr<QDialog> Shown(const TDialogFactory& make) {
  std::unique_ptr<QDialog> dialog = make();
  dialog->show();
  dialog->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get())) << NameOf(dialog.get()).toStdString();
  return dialog;
}

// With every button's work cut off (so the dialog stays as it is), Enter on each control that
// takes the focus presses that control when it is a button and `defaultName` otherwise (empty:
// no button).
inline void ExpectEnterRule(const TDialogFactory& make, const QString& defaultName) {
  std::unique_ptr<QDialog> dialog = Shown(make);
  const std::string where = NameOf(dialog.get()).toStdString();
  std::vector<QAbstractButton*> buttons;
  for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
    if (IsButton(b)) {
      QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
      buttons.push_back(b);
    }
  int controls = 0;
  for (QWidget* w : dialog->findChildren<QWidget*>()) {
    if (!Focusable(w) || qobject_cast<QPlainTextEdit*>(w)) continue;  // Enter there starts a line
    ++controls;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (QAbstractButton* b : buttons)
      spies.push_back(std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked));
    w->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(dialog->focusWidget(), w) << where << ": " << NameOf(w).toStdString();
    QTest::keyClick(w, Qt::Key_Return);
    QStringList pressed;
    for (std::size_t i = 0; i < buttons.size(); ++i)
      if (!spies[i]->isEmpty()) pressed << NameOf(buttons[i]);
    const QString expected = IsButton(w) ? NameOf(w) : defaultName;
    EXPECT_EQ(pressed.join(QLatin1Char(',')).toStdString(), expected.toStdString())
        << where << ": Enter on " << NameOf(w).toStdString();
    EXPECT_TRUE(dialog->isVisible()) << where << ": Enter on " << NameOf(w).toStdString();
  }
  EXPECT_GT(controls, 1) << where;  // the dialog was up and had controls to try
}

// Esc in each edit (line edit or spin box) closes a fresh copy of the dialog with Cancel.
inline void ExpectEscCancelsFromEveryEdit(const TDialogFactory& make) {
  std::unique_ptr<QDialog> probe = Shown(make);
  QStringList edits;
  for (QWidget* w : probe->findChildren<QWidget*>())
    if (Focusable(w) && (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w)))
      edits << w->objectName();
  const std::string where = NameOf(probe.get()).toStdString();
  EXPECT_FALSE(edits.contains(QString())) << where << ": an edit without a name";
  probe.reset();
  for (const QString& name : edits) {
    std::unique_ptr<QDialog> dialog = Shown(make);
    auto* edit = dialog->findChild<QWidget*>(name);
    ASSERT_NE(edit, nullptr) << name.toStdString();
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible()) << where << ": Esc in " << name.toStdString();
    EXPECT_EQ(dialog->result(), QDialog::Rejected) << where << ": Esc in " << name.toStdString();
  }
}

// With every command's work cut off, each enabled shortcut of `window` (shown and active) runs
// its command once from every control that takes the focus. Returns the shortcuts tried, so
// that the caller can check the ones it cares about were among them.
inline QStringList ExpectShortcutsFromEveryControl(QMainWindow& window) {
  std::vector<QAction*> commands;
  for (QAction* action : window.findChildren<QAction*>())
    if (action->isEnabled() && !action->shortcuts().isEmpty()) {
      QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
      commands.push_back(action);
    }
  std::vector<QWidget*> controls = {&window};  // the window itself: no control has the focus
  for (QWidget* control : window.findChildren<QWidget*>())
    if (Focusable(control) && control->window() == &window) controls.push_back(control);
  QStringList tried;
  for (QWidget* control : controls) {
    for (QAction* command : commands)
      for (const QKeySequence& shortcut : command->shortcuts()) {
        const std::string what = shortcut.toString().toStdString() + " (" +
                                 command->objectName().toStdString() + ") in " +
                                 NameOf(control).toStdString();
        if (control == &window) {
          if (QWidget* focus = window.focusWidget()) focus->clearFocus();
        } else {
          control->setFocus(Qt::TabFocusReason);
        }
        if (window.focusWidget() != (control == &window ? nullptr : control)) {
          ADD_FAILURE() << what << ": the control does not take the focus";
          continue;
        }
        QSignalSpy ran(command, &QAction::triggered);
        const QKeyCombination key = shortcut[0];
        QTest::keyClick(control, key.key(), key.keyboardModifiers());
        EXPECT_EQ(ran.count(), 1) << what;
        tried << shortcut.toString();
      }
  }
  tried.removeDuplicates();
  return tried;
}

}  // namespace dialogkeys
