// The OpenGL view on a real (virtual) display: the lit model lands in the frame buffer.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QOpenGLWidget>
#include <QTemporaryDir>
#include <QTest>

#include "../shared/ui/qt_test_app.h"
#include "maskwright/core/scene.h"
#include "maskwright/main_form.h"
#include "maskwright/model_view.h"

namespace {

struct TCount {
  int model = 0;       // pixels in the model's cyan
  int background = 0;  // black pixels
};

// Counts the pixels whose red is below green and blue (the model colour (153, 255, 255), lit)
// and the black ones.
TCount Count(const QImage& image) {
  TCount count;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() == 0 && c.green() == 0 && c.blue() == 0) ++count.background;
      if (c.green() > 60 && c.blue() > 60 && c.red() < c.green() && c.green() == c.blue())
        ++count.model;
    }
  return count;
}

class GLViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    if (!OpenGLViewSupported(QGuiApplication::platformName()))
      GTEST_SKIP() << "no OpenGL widgets on " << QGuiApplication::platformName().toStdString();
  }
};

TEST_F(GLViewTest, TheViewIsOpenGLAndShowsTheLitModel) {
  QTemporaryDir programDir;
  TMainForm form(programDir.path());
  form.setGeometry(0, 0, 900, 700);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  auto* view = form.findChild<QOpenGLWidget*>(QStringLiteral("DXDraw"));
  ASSERT_NE(view, nullptr) << "an OpenGL view on a display that has OpenGL";
  ASSERT_TRUE(QTest::qWaitFor([&form] { return form.ViewReady(); }, 5000));
  EXPECT_EQ(Count(view->grabFramebuffer()).model, 0) << "no model yet";

  form.OpenCommandLine(DW_SOURCE_DIR "/assets/samples/torus.3ds");
  const QImage frame = view->grabFramebuffer();
  const TCount count = Count(frame);
  const int all = frame.width() * frame.height();
  EXPECT_GT(count.model, all / 20) << "the model fills a good part of the view";
  EXPECT_GT(count.background, all / 4);
  // Centred: the middle pixel belongs to the model's outline region.
  const QColor middle = frame.pixelColor(frame.width() / 2, frame.height() / 2);
  EXPECT_GT(middle.green(), 100);

  // Moving the model away shrinks it in the view.
  for (int i = 0; i < 50; ++i) MoveModel(form.Core(), form, 0, 0, 0.1f);
  EXPECT_LT(Count(view->grabFramebuffer()).model, count.model * 3 / 4);
}

}  // namespace
