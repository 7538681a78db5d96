// F1 in a dialog: help comes once, from whichever control has the focus, and only from its own
// dialog.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "tests/shared/ui/qt_test_app.h"
#include "shared/ui/window_parts.h"

namespace {

TEST(HelpKey, F1FromAFocusedControlCallsTheDialogsHelpOnce) {
  TestApp();
  QDialog dialog, other;
  auto* edit = new QLineEdit(&dialog);
  new QVBoxLayout(&dialog);
  dialog.layout()->addWidget(edit);
  int calls = 0, otherCalls = 0;
  OnHelpKey(&dialog, [&] { ++calls; });
  OnHelpKey(&other, [&] { ++otherCalls; });
  dialog.show();
  dialog.activateWindow();
  edit->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  QTest::keyClick(edit, Qt::Key_F1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(otherCalls, 0);
  EXPECT_EQ(edit->text(), QString());  // the key reached no control
}

}  // namespace
