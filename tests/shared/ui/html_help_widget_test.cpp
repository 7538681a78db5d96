// The help window's index of keywords and its search over all topics, on the compiled help.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QApplication>
#include <QTest>

#include "qt_test_app.h"
#include "shared/ui/html_help.h"

namespace {

const std::string kFolder = std::string(DW_BINARY_DIR) + "/packaging/chm/";

TEST(HelpWindowTest, SearchListsTheTopicsOfTheWordsAndOpensOne) {
  TestApp();
  OpenHelp(kFolder, "deepix.chm");
  THelpWindow* window = HelpWindow();
  ASSERT_NE(window, nullptr);
  auto* search = window->findChild<QLineEdit*>("HelpSearch");
  auto* results = window->findChild<QListWidget*>("HelpSearchResults");
  ASSERT_TRUE(search && results);
  QTest::keyClicks(search, "reflection");
  ASSERT_EQ(results->count(), 1);
  QTest::keyClick(results, Qt::Key_Down);
  emit results->itemActivated(results->item(0));
  EXPECT_EQ(window->Page(), "viewing.htm");
  search->clear();
  EXPECT_EQ(results->count(), 0);
  // By keyboard: Ctrl+F reaches the field, Enter opens the best match.
  QApplication::setActiveWindow(window);
  window->Browser()->setFocus();
  QTest::keySequence(window, QKeySequence::Find);
  EXPECT_TRUE(search->hasFocus() || QApplication::focusWidget() == search);
  QTest::keyClicks(search, "sharp block");
  QTest::keyClick(search, Qt::Key_Return);
  EXPECT_EQ(window->Page(), "printing.htm");
  window->close();
}

TEST(HelpWindowTest, IndexFiltersKeywordsAsTypedAndEnterOpensTheFirst) {
  TestApp();
  OpenHelp(kFolder, "deepix.chm");
  THelpWindow* window = HelpWindow();
  ASSERT_NE(window, nullptr);
  auto* filter = window->findChild<QLineEdit*>("HelpIndexFilter");
  auto* list = window->findChild<QListWidget*>("HelpIndexList");
  ASSERT_TRUE(filter && list);
  ASSERT_GT(list->count(), 20);
  QTest::keyClicks(filter, "pdf");
  int shown = 0;
  for (int i = 0; i < list->count(); ++i) shown += list->item(i)->isHidden() ? 0 : 1;
  EXPECT_EQ(shown, 1);
  QTest::keyClick(filter, Qt::Key_Return);
  EXPECT_EQ(window->Page(), "printing.htm");
  window->close();
}

}  // namespace
