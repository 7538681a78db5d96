// The help window's index of keywords and its search over all topics, on the compiled help.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCollator>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "qt_test_app.h"
#include "shared/ui/html_help.h"

namespace {

// OpenHelp gets this folder and a file name separately; the compiled help files lie in the build
// tree's packaging/chm folder.
const std::string kFolder = std::string(DW_BINARY_DIR) + "/packaging/chm/";

TEST(HelpWindowTest, SearchListsTheTopicsOfTheWordsAndOpensOne) {
  TestApp();
  OpenHelp(kFolder, "deepix.chm");
  THelpWindow* window = HelpWindow();
  ASSERT_NE(window, nullptr);
  auto* search = window->findChild<QLineEdit*>("HelpSearch");
  auto* results = window->findChild<QListWidget*>("HelpSearchResults");
  ASSERT_TRUE(search && results);
  // keyClicks types letter by letter, so the results must fill as the text changes, with no Enter
  // pressed; the word "reflection" occurs in exactly one topic.
  QTest::keyClicks(search, "reflection");
  ASSERT_EQ(results->count(), 1);
  QTest::keyClick(results, Qt::Key_Down);
  // The signal is emitted by hand instead of a double click, so only the window's handling of an
  // activated result is under test.
  emit results->itemActivated(results->item(0));
  EXPECT_EQ(window->Page(), "viewing.htm");
  // Clearing the field must empty the results as well, not leave the last ones standing.
  search->clear();
  EXPECT_EQ(results->count(), 0);
  // By keyboard: Ctrl+F reaches the field, Enter opens the best match.
  QApplication::setActiveWindow(window);
  // The focus starts in the page, away from the field, so only the Find shortcut can have moved it
  // there.
  window->Browser()->setFocus();
  QTest::keySequence(window, QKeySequence::Find);
  // Either way of asking is accepted, as the field may report the focus itself or only through
  // QApplication.
  EXPECT_TRUE(search->hasFocus() || QApplication::focusWidget() == search);
  QTest::keyClicks(search, "sharp block");
  QTest::keyClick(search, Qt::Key_Return);
  EXPECT_EQ(window->Page(), "printing.htm");
  // Each test closes the window it used, because all tests share one application and one help
  // window.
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
  // With more than 20 keywords, a filter that leaves exactly one shows that it really hides the
  // rest.
  ASSERT_GT(list->count(), 20);
  QTest::keyClicks(filter, "pdf");
  int shown = 0;
  // The filter hides rows rather than removing them, so count() stays the same and only rows not
  // hidden are counted.
  for (int i = 0; i < list->count(); ++i) shown += list->item(i)->isHidden() ? 0 : 1;
  EXPECT_EQ(shown, 1);
  QTest::keyClick(filter, Qt::Key_Return);
  EXPECT_EQ(window->Page(), "printing.htm");
  window->close();
}

// The page opened from the search's list shows where the words are; a page reached otherwise
// shows no marks.
TEST(HelpWindowTest, SearchWordsAreMarkedOnThePageOpened) {
  TestApp();
  OpenHelp(kFolder, "deepix.chm");
  THelpWindow* window = HelpWindow();
  ASSERT_NE(window, nullptr);
  auto* search = window->findChild<QLineEdit*>("HelpSearch");
  auto* results = window->findChild<QListWidget*>("HelpSearchResults");
  // The field is cleared before typing, so the two words are the whole query.
  search->clear();
  QTest::keyClicks(search, "sharp block");
  ASSERT_GT(results->count(), 0);
  emit results->itemActivated(results->item(0));
  const QList<QTextEdit::ExtraSelection> marks = window->Browser()->extraSelections();
  ASSERT_FALSE(marks.isEmpty());
  bool sharp = false, block = false;
  for (const QTextEdit::ExtraSelection& mark : marks) {
    const QString word = mark.cursor.selectedText().toLower();
    // Each mark covers one searched word, in whatever case the page writes it, and is painted in a
    // colour other than the page's base, so it can be seen.
    EXPECT_TRUE(word == "sharp" || word == "block") << word.toStdString();
    sharp |= word == "sharp";
    block |= word == "block";
    EXPECT_NE(mark.format.background().color(), window->Browser()->palette().base().color());
  }
  EXPECT_TRUE(sharp && block);
  // Reaching a page by setting the source directly, not from the list, must drop the marks of the
  // earlier search.
  window->Browser()->setSource(QUrl(QStringLiteral("chm:/options.htm")));
  EXPECT_TRUE(window->Browser()->extraSelections().isEmpty());
  window->close();
}

// The index sorts as people of the help's language do: case does not matter, and in German
// the umlauts stand with their letters.
TEST(HelpWindowTest, IndexSortsAsTheHelpsLanguageDoes) {
  TestApp();
  for (const auto& [file, language] :
       {std::pair{"deepix.chm", QLocale::English}, std::pair{"deepix_de.chm", QLocale::German}}) {
    SCOPED_TRACE(file);
    OpenHelp(kFolder, file);
    auto* list = HelpWindow()->findChild<QListWidget*>("HelpIndexList");
    ASSERT_GT(list->count(), 20);
    // Without case the collator puts "apple" before "Banana", where a plain comparison of codes
    // would not.
    QCollator collator{QLocale(language)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    bool lower = false, upper = false;
    // Neighbours are compared pairwise: 21 entries give 20 comparisons, and only the first entry
    // of each pair is checked for its case.
    for (int i = 0; i + 1 < list->count(); ++i) {
      const QString a = list->item(i)->text(), b = list->item(i + 1)->text();
      EXPECT_LE(collator.compare(a, b), 0) << a.toStdString() << " before " << b.toStdString();
      lower |= a.front().isLower();
      upper |= a.front().isUpper();
    }
    EXPECT_TRUE(lower && upper) << "the index mixes both cases, so the order shows";
    HelpWindow()->close();
    // The window goes away only after events have run, so HelpWindow() is awaited to return null,
    // up to 20 seconds, before the next file opens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !HelpWindow(); }, 20000));
  }
}

// Every title of the contents shows whole: the column is as wide as the widest title (the
// pane scrolls sideways where the window is narrow).
TEST(HelpWindowTest, ContentsShowWholeTitles) {
  TestApp();
  for (const char* file : {"deepix.chm", "deepix_de.chm"}) {
    SCOPED_TRACE(file);
    OpenHelp(kFolder, file);
    auto* contents = HelpWindow()->findChild<QTreeWidget*>("HelpContents");
    ASSERT_NE(contents, nullptr);
    ASSERT_GT(contents->topLevelItemCount(), 0);
    int widest = 0;
    for (QTreeWidgetItemIterator it(contents); *it; ++it) {
      int depth = 0;
      for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent()) ++depth;
      // Top-level items count depth 0 but still take one indentation: with an indentation of 20
      // px, a title 150 px wide at depth 1 needs 2 * 20 + 150 = 190 px.
      widest = std::max(widest, (depth + 1) * contents->indentation() +
                                    contents->fontMetrics().horizontalAdvance((*it)->text(0)));
    }
    // The column is sized after the window has laid out, so its width is awaited rather than read
    // at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return contents->header()->sectionSize(0) >= widest; }))
        << contents->header()->sectionSize(0) << " < " << widest;
    HelpWindow()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !HelpWindow(); }, 20000));
  }
}

// Esc closes the help window, wherever the focus is in it.
TEST(HelpWindowTest, EscCloses) {
  TestApp();
  // The three places cover the page, the search field and the contents tree, each in a freshly
  // opened window.
  for (const char* focus : {"HelpBrowser", "HelpSearch", "HelpContents"}) {
    SCOPED_TRACE(focus);
    OpenHelp(kFolder, "deepix.chm");
    THelpWindow* window = HelpWindow();
    QApplication::setActiveWindow(window);
    auto* widget = window->findChild<QWidget*>(QString::fromLatin1(focus));
    ASSERT_NE(widget, nullptr);
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !HelpWindow(); }, 20000));
  }
}

}  // namespace
