// Help of Dotweave's main window: F1, "&Help Topics" and its tool button, the help file's name
// through the language file, and the help window's contents and history.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../shared/ui/qt_test_app.h"
#include "../support/temp_dir.h"
#include "dotweave/main_form.h"
#include "shared/ui/html_help.h"

namespace {

namespace fs = std::filesystem;

// Fixture for the help tests. Each test gets a window on a fresh temporary folder, and the
// compiled help file is copied in only when a test asks for it.
class MainFormHelpTest : public testsupport::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    TestApp();
  }
  void TearDown() override {
    // The help window is deleted here, before the form, so the next test does not start with this
    // test's window and page.
    delete HelpWindow();
    form_.reset();
    TTempDirTest::TearDown();
  }
  void AddHelp(const std::string& name = "deepix.chm") {
    // The help file comes from the build folder. `name` installs it under the file name that a
    // language file asks for.
    fs::copy_file(std::string(DW_BINARY_DIR) + "/packaging/chm/deepix.chm", dir_ / name);
  }
  TMainForm& Open() {
    form_ = std::make_unique<TMainForm>(QString::fromStdString(dir_.string()));
    return *form_;
  }
  QAction* Action(const char* name) const {
    return form_->findChild<QAction*>(QString::fromLatin1(name));
  }
  // Builds the address the help window reports: the folder, a slash, then the file name and any
  // page part.
  std::string Address(const std::string& rest) const { return dir_.string() + "/" + rest; }

  std::unique_ptr<TMainForm> form_;
};

TEST_F(MainFormHelpTest, F1OpensHowToUseAndHelpTopicsTheStartPage) {
  AddHelp();
  Open();
  Action("FormHelp")->trigger();
  ASSERT_NE(HelpWindow(), nullptr);
  EXPECT_TRUE(HelpWindow()->isVisible());
  // F1's action opens how_to_use.htm. The address joins the file and the page with "::/".
  EXPECT_EQ(HelpWindow()->Address(), Address("deepix.chm::/how_to_use.htm"));
  EXPECT_EQ(HelpWindow()->Page(), "how_to_use.htm");
  EXPECT_EQ(HelpWindow()->windowTitle(), "How to use Dotweave");
  Action("N1")->trigger();
  // N1 opens the file without a page part, which shows the start page index.htm.
  EXPECT_EQ(HelpWindow()->Address(), Address("deepix.chm"));
  EXPECT_EQ(HelpWindow()->Page(), "index.htm");
  // Another page is loaded first, so the tool button's jump back to index.htm can be seen. "chm:"
  // is the scheme the browser uses for pages inside the file.
  HelpWindow()->Browser()->setSource(QUrl("chm:/options.htm"));
  form_->findChild<QToolButton*>("SpHelp")->click();
  EXPECT_EQ(HelpWindow()->Page(), "index.htm");
}

TEST_F(MainFormHelpTest, TheLanguageFileNamesItsOwnHelpFile) {
  AddHelp("hilfe.chm");
  // The Locale section maps deepix.chm to hilfe.chm. The settings select "Test", which matches the
  // language file's name before ".dpix.lang".
  std::ofstream(Path("Test.dpix.lang")) << "[Locale]\ndeepix.chm=hilfe.chm\n";
  std::ofstream(Path("Dotweave.cfg")) << "[Options]\nlanguage=Test\n";
  Open();
  Action("FormHelp")->trigger();
  ASSERT_NE(HelpWindow(), nullptr);
  EXPECT_EQ(HelpWindow()->Address(), Address("hilfe.chm::/how_to_use.htm"));
  EXPECT_EQ(HelpWindow()->Page(), "how_to_use.htm");
}

TEST_F(MainFormHelpTest, AMissingHelpFileIsReportedInTheHelpWindow) {
  Open();
  Action("N1")->trigger();
  ASSERT_NE(HelpWindow(), nullptr);
  // With no help file the window still opens, but it shows a message instead of a page.
  EXPECT_TRUE(HelpWindow()->Browser()->toPlainText().contains("cannot be opened"));
  AddHelp();  // installed later: the next request finds it
  Action("N1")->trigger();
  EXPECT_EQ(HelpWindow()->Page(), "index.htm");
}

// Damaged bytes in the pages' compressed data: the window says the file is damaged (or that the
// topic is missing) instead of showing a page of undecodable characters. The help files list
// their pictures first, so the pages lie in the damaged last two thirds.
TEST_F(MainFormHelpTest, ADamagedHelpFileIsReportedInTheHelpWindow) {
  AddHelp();
  std::fstream file(Path("deepix.chm"), std::ios::in | std::ios::out | std::ios::binary);
  file.seekg(0, std::ios::end);
  // After seeking to the end, tellg gives the file's size.
  const auto size = static_cast<long long>(file.tellg());
  std::string bytes(static_cast<std::size_t>(size), '\0');
  file.seekg(0);
  file.read(bytes.data(), size);
  // Every byte from a third of the way in up to 200 bytes before the end is XORed with a fixed
  // value. For a 30000 byte file, bytes 10000 to 29799 change.
  for (long long i = size / 3; i < size - 200; ++i) bytes[static_cast<std::size_t>(i)] ^= 0x5A;
  // The same stream writes the bytes back in place, so the file keeps its size.
  file.seekp(0);
  file.write(bytes.data(), size);
  file.close();
  Open();
  Action("N1")->trigger();
  ASSERT_NE(HelpWindow(), nullptr);
  const QString shown = HelpWindow()->Browser()->toPlainText();
  // U+FFFD is the character a decoder inserts for bytes it cannot decode. None may appear in the
  // shown text.
  EXPECT_FALSE(shown.contains(QChar(0xFFFD))) << shown.left(200).toStdString();
  EXPECT_TRUE(shown.contains("damaged") || shown.contains("not in this help file") ||
              shown.contains("cannot be opened"))
      << shown.left(200).toStdString();
}

TEST_F(MainFormHelpTest, ContentsLinksAndHistory) {
  AddHelp();
  Open();
  Action("N1")->trigger();
  ASSERT_NE(HelpWindow(), nullptr);
  auto* contents = HelpWindow()->findChild<QTreeWidget*>("HelpContents");
  ASSERT_NE(contents, nullptr);
  // The manual's parts, each with its topics.
  ASSERT_GE(contents->topLevelItemCount(), 3);
  const QList<QTreeWidgetItem*> found =
      contents->findItems("Blending colour effects", Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(found.size(), 1);
  QTreeWidgetItem* blending = found[0];
  // The signal is emitted directly, as a mouse click on the item would emit it.
  emit contents->itemClicked(blending, 0);
  EXPECT_EQ(HelpWindow()->Page(), "blending.htm");
  THelpBrowser* browser = HelpWindow()->Browser();
  browser->setSource(browser->source().resolved(QUrl("options.htm")));  // as a link click does
  EXPECT_EQ(HelpWindow()->Page(), "options.htm");
  EXPECT_EQ(contents->currentItem()->text(0), "The options dialog");  // follows the link
  // Back and forward walk the history that the two page changes built.
  HelpWindow()->findChild<QAction*>("HelpBack")->trigger();
  EXPECT_EQ(HelpWindow()->Page(), "blending.htm");
  HelpWindow()->findChild<QAction*>("HelpForward")->trigger();
  EXPECT_EQ(HelpWindow()->Page(), "options.htm");
  browser->setSource(browser->source().resolved(QUrl("no_such_page.htm")));
  // A link to a page the file lacks shows a message in the browser.
  EXPECT_TRUE(browser->toPlainText().contains("not in this help file"));
}

}  // namespace

namespace {

TEST_F(MainFormHelpTest, AboutOpensTheAboutBoxModally) {
  Open();
  bool shown = false;
  ActOnModal("AboutBox", [&shown](QWidget* box) {
    // The size is read inside the handler while the box is open. Escape then closes the box, which
    // lets trigger return.
    shown = box->size() == QSize(360, 270);
    QTest::keyClick(box, Qt::Key_Escape);
  });
  Action("About1")->trigger();
  EXPECT_TRUE(shown);
}

}  // namespace
