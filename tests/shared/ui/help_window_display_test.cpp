// The help window beside a modal dialog, on a real display with its modality rules: the window
// opened from the dialog takes clicks and scrolls while the dialog is open, stays when the
// dialog closes, and does not keep the program running after its main window closed.
#include <gtest/gtest.h>

#include <QDialog>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <memory>

#include "qt_test_app.h"
#include "shared/ui/html_help.h"

namespace {

const std::string kFolder = std::string(DW_BINARY_DIR) + "/packaging/chm/";

// A click as the display delivers it, through the window and its modality rules (the widget
// overload of QTest hands the event to the widget directly).
void Click(QWidget* widget, QPoint at) {
  QWidget* window = widget->window();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, at));
}

QTreeWidgetItem* ContentsEntry(QTreeWidget* contents, const QString& page) {
  for (QTreeWidgetItemIterator it(contents); *it; ++it)
    if ((*it)->data(0, Qt::UserRole).toString() == page) return *it;
  return nullptr;
}

class HelpWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    main_ = std::make_unique<QWidget>();
    main_->setWindowTitle(QStringLiteral("main"));
    main_->setGeometry(40, 40, 500, 400);
    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_.get()));
  }
  void TearDown() override {
    if (HelpWindow()) delete HelpWindow();
  }
  std::unique_ptr<QWidget> main_;
};

TEST_F(HelpWindowTest, UsableBesideAModalDialogAndKeptAfterIt) {
  OpenHelp(kFolder, "deepix.chm");  // open already before the dialog, from the main window
  ASSERT_TRUE(QTest::qWaitForWindowExposed(HelpWindow()));
  QDialog dialog(main_.get());
  dialog.setObjectName(QStringLiteral("SomeDialog"));
  bool checked = false;
  ActOnModal(QStringLiteral("SomeDialog"), [&](QWidget* modal) {
    THelpWindow* help = HelpWindow();
    ASSERT_NE(help, nullptr);
    auto* contents = help->findChild<QTreeWidget*>(QStringLiteral("HelpContents"));
    // A click on the contents opens another topic, in the window opened before the dialog...
    const auto open = [&](const char* page) {
      QTreeWidgetItem* entry = ContentsEntry(contents, QString::fromLatin1(page));
      ASSERT_NE(entry, nullptr) << page;
      contents->scrollToItem(entry);
      Click(contents->viewport(), contents->visualItemRect(entry).center());
      ASSERT_TRUE(QTest::qWaitFor([&] { return help->Page() == QString::fromLatin1(page); }))
          << page << " wanted, " << help->Page().toStdString() << " shown";
    };
    open("textures.htm");
    // ...and after the dialog's F1 showed its topic.
    OpenHelp(kFolder, "deepix.chm", "how_to_use.htm");
    help->setGeometry(600, 60, 420, 260);  // small, so that the page scrolls
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    ASSERT_EQ(help->Page(), QStringLiteral("how_to_use.htm"));
    open("options.htm");
    // A click in the scroll bar's groove, below its handle, scrolls a page down.
    QScrollBar* bar = help->Browser()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    ASSERT_EQ(bar->value(), 0);
    Click(bar, QPoint(bar->width() / 2, bar->height() - 30));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() > 0; }));
    EXPECT_EQ(QApplication::activeModalWidget(), modal);  // the dialog is still up
    checked = true;
    static_cast<QDialog*>(modal)->reject();
  });
  dialog.exec();
  ASSERT_TRUE(checked);
  // The dialog has gone; its help stays open and on its own.
  THelpWindow* help = HelpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->Page(), QStringLiteral("options.htm"));
  QTreeWidgetItem* start = ContentsEntry(help->findChild<QTreeWidget*>(), QStringLiteral("index.htm"));
  ASSERT_NE(start, nullptr);
  help->findChild<QTreeWidget*>()->scrollToItem(start);  // the small window may hide it
  // Near the entry's start: a whole title may run past the narrow pane.
  const QRect entry = help->findChild<QTreeWidget*>()->visualItemRect(start);
  Click(help->findChild<QTreeWidget*>()->viewport(), QPoint(entry.left() + 10, entry.center().y()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return help->Page() == QStringLiteral("index.htm"); }))
      << help->Page().toStdString() << " shown";
}

// Opened from a dialog near the screen's corner, the window stands over the dialog and wholly on
// the screen, its frame included.
TEST_F(HelpWindowTest, OpenedFromADialogLiesOnTheScreen) {
  const QRect screen = main_->screen()->availableGeometry();
  QDialog dialog(main_.get());
  dialog.setObjectName(QStringLiteral("CornerDialog"));
  dialog.setGeometry(screen.right() - 300, screen.bottom() - 220, 280, 200);
  QRect frame, over;
  ActOnModal(QStringLiteral("CornerDialog"), [&](QWidget* modal) {
    over = modal->frameGeometry();
    OpenHelp(kFolder, "deepix.chm", "options.htm");
    THelpWindow* help = HelpWindow();
    if (QTest::qWaitForWindowExposed(help)) {
      QTest::qWait(100);  // a window manager's frame, where there is one
      frame = help->frameGeometry();
    }
    static_cast<QDialog*>(modal)->reject();
  });
  dialog.exec();
  ASSERT_FALSE(frame.isNull());
  EXPECT_TRUE(screen.contains(frame))
      << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
  EXPECT_TRUE(frame.intersects(over));
}

TEST_F(HelpWindowTest, ClosingTheMainWindowEndsTheProgram) {
  OpenHelp(kFolder, "deepix.chm", "how_to_use.htm");
  ASSERT_TRUE(QTest::qWaitForWindowExposed(HelpWindow()));
  QTimer::singleShot(0, main_.get(), [this] { main_->close(); });
  QTimer guard;  // the event loop would otherwise run on for the help window
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  guard.start(10000);
  EXPECT_EQ(QApplication::exec(), 0);
}

}  // namespace
