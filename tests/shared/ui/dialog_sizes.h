#pragma once
// Shared by both programs' dialog size tests: a dialog keeps its size while every value a user
// can change changes, and stays near the size it was designed for.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <functional>

// Shows the dialog and changes each spin box to both ends, each check box both ways, each radio
// button and each item of every list, and types into every free edit; then runs `more`. The size
// must stay as shown first after each step.
inline void ExpectSizeKept(QDialog* dialog, const std::function<void()>& more = {}) {
  dialog->show();
  QApplication::processEvents();
  const QSize first = dialog->size();
  int steps = 0;
  const auto check = [&](const QObject* changed) {
    QApplication::processEvents();
    ++steps;
    EXPECT_EQ(dialog->size(), first) << "after " << changed->objectName().toStdString();
  };
  for (QSpinBox* spin : dialog->findChildren<QSpinBox*>())
    for (int value : {spin->maximum(), spin->minimum(), (spin->minimum() + spin->maximum()) / 2}) {
      spin->setValue(value);
      check(spin);
    }
  for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
    for (int i = 0; i < 2; ++i) {
      box->setChecked(!box->isChecked());
      check(box);
    }
  for (QRadioButton* radio : dialog->findChildren<QRadioButton*>()) {
    radio->setChecked(true);
    check(radio);
  }
  for (QComboBox* list : dialog->findChildren<QComboBox*>())
    for (int i = 0; i < list->count(); ++i) {
      list->setCurrentIndex(i);
      check(list);
    }
  for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
    if (!qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) && !edit->isReadOnly()) {
      edit->setText(QStringLiteral("12345678901234567890"));
      check(edit);
    }
  if (more) {
    more();
    check(dialog);
  }
}

// Within about a quarter of the designed size each way.
inline void ExpectNear(QSize size, QSize designed) {
  EXPECT_LE(std::abs(size.width() - designed.width()), designed.width() / 4)
      << size.width() << " x " << size.height() << " for " << designed.width() << " x "
      << designed.height();
  EXPECT_LE(std::abs(size.height() - designed.height()), designed.height() / 4)
      << size.width() << " x " << size.height() << " for " << designed.width() << " x "
      << designed.height();
}
