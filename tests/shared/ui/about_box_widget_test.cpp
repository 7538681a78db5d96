#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "qt_test_app.h"
#include "shared/ui/about_box.h"

namespace {

TAboutInfo Info(QString credits = QStringLiteral("Line one\nLine two\nLine three")) {
  TAboutInfo info;
  info.Credits = std::move(credits);
  info.TranslateLinkHint = true;
  info.Localize = [](const std::string& text) {
    if (text == "Program web site:") return std::string("Webseite:");
    if (text == "Deepix Stereography Homepage") return std::string("Homepage");
    return text;
  };
  return info;
}

class AboutBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    main_ = std::make_unique<QWidget>();
    main_->setGeometry(100, 80, 800, 600);
  }
  QLabel* Label(TAboutBox& box, const char* name) {
    auto* label = box.findChild<QLabel*>(QString::fromLatin1(name));
    EXPECT_NE(label, nullptr) << name;
    return label;
  }
  std::unique_ptr<QWidget> main_;
};

TEST_F(AboutBoxTest, LayoutPlacementAndTranslatedLabels) {
  TAboutBox box(main_.get(), Info());
  box.show();
  EXPECT_EQ(box.size(), QSize(360, 270));
  EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
  const QRect frame = main_->frameGeometry();
  EXPECT_EQ(box.pos(), QPoint(frame.left() + (frame.width() - 360) / 2,
                              frame.top() + (frame.height() - 270) / 2 + 12));
  EXPECT_EQ(Label(box, "ImageBgr")->geometry(), QRect(56, 124, 249, 99));
  EXPECT_EQ(Label(box, "OKImage")->geometry(), QRect(275, 233, 73, 28));
  EXPECT_EQ(Label(box, "Label1")->text(), "Webseite:");
  EXPECT_EQ(Label(box, "Label3")->text(), "Contact us:");
  EXPECT_EQ(Label(box, "Label6")->toolTip(), "Homepage");
  EXPECT_EQ(Label(box, "Label1")->pos(), QPoint(7, 232));
  EXPECT_TRUE(Label(box, "Label1")->font().bold());
}

TEST_F(AboutBoxTest, StandsStillFirstThenScrollsAndWrapsAfterTheWholeText) {
  TAboutBox box(main_.get(), Info());
  box.show();
  auto* timer = box.findChild<QTimer*>("Timer1");
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 1500);
  const int height = box.Scroll().TextHeight;
  ASSERT_GT(height, 20);  // three lines
  box.Timer1Timer();
  EXPECT_EQ(timer->interval(), 50);
  EXPECT_EQ(box.Scroll().Top, -1);
  for (int i = 1; i < height - 1; ++i) box.Timer1Timer();
  EXPECT_EQ(box.Scroll().Top, -(height - 1));
  box.Timer1Timer();
  EXPECT_EQ(box.Scroll().Top, 99);  // gone at the top: enters again from the bottom
}

TEST_F(AboutBoxTest, TextIsDrawnOverThePictureWithBlackTransparent) {
  TAboutBox box(main_.get(), Info(QStringLiteral("WWWWWWWWWWWW\nWWWWWWWWWWWW")));
  box.show();
  const QImage& text = box.TextWindow();
  ASSERT_EQ(text.size(), QSize(249, 99));
  int textPixels = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 249; ++x) textPixels += text.pixelColor(x, y) == QColor(172, 242, 255);
  EXPECT_GT(textPixels, 50);
  // Far below the two lines the window shows the picture itself, which is not plain black.
  bool picture = false;
  for (int x = 0; x < 249 && !picture; ++x) picture = text.pixelColor(x, 95) != QColor(Qt::black);
  EXPECT_TRUE(picture);
}

// Standing still, the credits show whole lines: the window's last rows, too low for a whole line,
// show the picture alone; once the text moves, a line may pass through them.
TEST_F(AboutBoxTest, StandingStillShowsNoLineCutInHalf) {
  QString credits;
  for (int i = 1; i <= 14; ++i) credits += QStringLiteral("Line of the credits %1\n").arg(i);
  TAboutBox box(main_.get(), Info(credits));
  box.show();
  auto textRows = [&box] {
    std::vector<bool> rows;
    const QImage& text = box.TextWindow();
    for (int y = 0; y < text.height(); ++y) {
      bool any = false;
      for (int x = 0; x < text.width() && !any; ++x)
        any = text.pixelColor(x, y) == QColor(172, 242, 255);
      rows.push_back(any);
    }
    return rows;
  };
  const std::vector<bool> still = textRows();
  ASSERT_EQ(still.size(), 99u);
  ASSERT_TRUE(still[0] || still[1] || still[2]) << "the first line stands at the top";
  // The last row holding text is followed by an empty gap before the window ends or the rows
  // are free of text from there on: no line runs into the window's bottom edge.
  int last = 98;
  while (last >= 0 && !still[static_cast<std::size_t>(last)]) --last;
  EXPECT_LT(last, 98) << "a line touches the bottom edge while the text stands still";
  for (int i = 0; i < 4; ++i) box.Timer1Timer();
  const std::vector<bool> moving = textRows();
  EXPECT_TRUE(moving[98] || moving[97] || moving[96]) << "moving text fills the window";
}

TEST_F(AboutBoxTest, EscSpaceAndEnterCloseOtherKeysDoNothing) {
  for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
    TAboutBox box(main_.get(), Info());
    box.show();
    QTest::keyClick(&box, Qt::Key_A);
    EXPECT_TRUE(box.isVisible());
    QTest::keyClick(&box, key);
    EXPECT_FALSE(box.isVisible()) << key;
  }
  TAboutBox box(main_.get(), Info());
  box.show();
  QTest::mouseClick(box.findChild<QLabel*>("OKImage"), Qt::LeftButton);
  EXPECT_FALSE(box.isVisible());
}

}  // namespace
