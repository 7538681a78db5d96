#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "../shared/ui/qt_test_app.h"
#include "../support/temp_dir.h"
#include "dotweave/main_form.h"
#include "dotweave/page_setup.h"
#include "dotweave/print.h"

namespace {

// A picture of random-looking dots, each its own colour, so that any blur would show.
TDIB Dots(int w, int h) {
  TDIB d;
  d.SetSize(w, h, 24);
  std::uint32_t seed = 7;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 3 * w; ++x) {
      seed = seed * 134775813u + 1u;
      d.ScanLine(y)[x] = static_cast<std::uint8_t>(seed >> 24);
    }
  return d;
}

// A PDF printer at 72 dots per inch (a dot is a point) without margins.
class PrintFormTest : public testsupport::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    TestApp();
    printer_ = std::make_unique<QPrinter>();
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(QString::fromStdString(Path("page.pdf")));
    printer_->setResolution(72);
    printer_->setPageSize(QPageSize(QPageSize::A4));
    printer_->setPageMargins(QMarginsF(0, 0, 0, 0));
  }
  void TearDown() override {
    dialog_.reset();
    form_.reset();
    TTempDirTest::TearDown();
  }
  // Most tests place the picture by hand: a stored choice with both check boxes off.
  static constexpr char kByHand[] = "[Print]\nCenterPicture=0\nScalePicture=0\n";
  TPrintForm& Open(const std::string& cfg = kByHand) {
    if (!cfg.empty()) std::ofstream(Path("Dotweave.cfg")) << cfg;
    form_ = std::make_unique<TMainForm>(QString::fromStdString(dir_.string()));
    form_->Engine().OutputImage = Dots(72, 54);
    dialog_ = std::make_unique<TPrintForm>(*form_, *printer_);
    return *dialog_;
  }
  template <class T>
  T* Find(const char* name) const {
    T* found = dialog_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  void Type(const char* edit, const QString& keys) {
    Find<QLineEdit>(edit)->clear();
    QTest::keyClicks(Find<QLineEdit>(edit), keys);
  }

  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<TMainForm> form_;
  std::unique_ptr<TPrintForm> dialog_;
};

// The first print fills the page in its middle; once a "Print" section is stored, its choice
// stands, also when a key is missing.
TEST_F(PrintFormTest, FirstUseFitsAndCentresAStoredChoiceStands) {
  const struct {
    const char* what;
    std::string cfg;
    bool checked;
    TPrintRect geometry;
  } cases[] = {
      // A4 in points is 595 x 842: 72 x 54 fitted is 595 x 446, (842 - 446) / 2 = 198 from the top.
      {"no settings file", "", true, {0, 198, 595, 446}},
      {"no Print section", "[Options]\nShowWizard=0\n", true, {0, 198, 595, 446}},
      {"both stored off", kByHand, false, {50, 50, 72, 54}},
      {"section without the keys", "[Print]\nOrientation=0\n", false, {50, 50, 72, 54}},
      {"fit stored, centre missing", "[Print]\nScalePicture=1\n", false, {0, 50, 595, 446}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(Path("Dotweave.cfg"));
    TPrintForm& dialog = Open(c.cfg);
    EXPECT_EQ(dialog.windowTitle(), "Print");
    EXPECT_EQ(Find<QCheckBox>("BoxCenter")->isChecked(), c.checked);
    EXPECT_EQ(Find<QCheckBox>("PrintScaleBox")->isChecked(), c.checked || c.geometry.left == 0);
    for (const char* box : {"TopUnitBox", "LeftUnitBox", "HeightUnitBox", "WidthUnitBox"}) {
      EXPECT_EQ(Find<QComboBox>(box)->currentIndex(), 0) << box;
      EXPECT_EQ(Find<QComboBox>(box)->itemText(2), "sm");
    }
    EXPECT_EQ(dialog.Geometry(), c.geometry);
    dialog_.reset();
    form_.reset();
  }
  Open();
  EXPECT_EQ(Find<QLineEdit>("EditWidth")->text(),
            QString("1.000").replace('.', QLocale().decimalPoint()));
}

// A PDF print says where the page went; printing again to the same file asks first, and No
// keeps the file and the dialog.
TEST_F(PrintFormTest, PrintingAgainToThePdfAsksBeforeReplacingIt) {
  const std::string pdf = Path("page.pdf");
  QString told;
  ActOnModal(QStringLiteral("QMessageBox"), [&told](QWidget* box) {
    told = static_cast<QMessageBox*>(box)->text();
    static_cast<QMessageBox*>(box)->accept();
  });
  Open();
  Find<QPushButton>("BtnPrint")->click();
  EXPECT_EQ(dialog_->result(), QDialog::Accepted);
  EXPECT_EQ(told, "The stereogram was printed to the PDF file:\n" + QString::fromStdString(pdf));
  ASSERT_TRUE(std::filesystem::exists(pdf));
  std::filesystem::resize_file(pdf, 3);  // so a replaced file shows
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "Yes" : "No");
    QString asked;
    ActOnModal(QStringLiteral("QMessageBox"), [&asked, replace](QWidget* box) {
      asked = static_cast<QMessageBox*>(box)->text();
      if (replace)  // then where the page went
        ActOnModal(QStringLiteral("QMessageBox"),
                   [](QWidget* told) { static_cast<QMessageBox*>(told)->accept(); });
      static_cast<QMessageBox*>(box)->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    dialog_.reset();
    Open();
    Find<QPushButton>("BtnPrint")->click();
    EXPECT_EQ(asked, QString::fromStdString(pdf) + " already exists.\nDo you want to replace it?");
    EXPECT_EQ(std::filesystem::file_size(pdf) > 3, replace);
    EXPECT_EQ(dialog_->isVisible() || dialog_->result() != QDialog::Accepted, !replace);
  }
}

// The stored geometry comes back exactly, margins included.
TEST_F(PrintFormTest, StoredGeometrySurvivesTheOpening) {
  TPrintForm& dialog = Open(
      "[Print]\nLeftMargin=123\nTopMargin=77\nPictureWidth=1000\nPictureHeight=20\n"
      "LeftUnit=1\nTopUnit=2\n");
  EXPECT_EQ(dialog.Geometry(), (TPrintRect{123, 77, 1000, 20}));
  EXPECT_EQ(Find<QComboBox>("LeftUnitBox")->currentIndex(), 1);
}

TEST_F(PrintFormTest, FitCentreAndTypedSizes) {
  TPrintForm& dialog = Open();
  const int pw = 595;  // A4 in points: 595 x 842
  Find<QCheckBox>("PrintScaleBox")->setChecked(true);
  // The 72 x 54 picture fitted to the page's width: 595 x 54 / 72 = 446.25 -> 446 high.
  EXPECT_EQ(dialog.Geometry().width, pw);
  EXPECT_EQ(dialog.Geometry().height, 446);
  EXPECT_FALSE(Find<QLineEdit>("EditWidth")->isEnabled());
  EXPECT_FALSE(Find<QComboBox>("HeightUnitBox")->isEnabled());
  Find<QCheckBox>("PrintScaleBox")->setChecked(false);
  Find<QCheckBox>("BoxCenter")->setChecked(true);
  // The fitted size stays, centred: (595 - 595) / 2 = 0, (842 - 446) / 2 = 198.
  EXPECT_EQ(dialog.Geometry(), (TPrintRect{0, 198, 595, 446}));
  EXPECT_FALSE(Find<QLineEdit>("EditTop")->isEnabled());
  // Typing a width in millimetres sets the height at once, and the centre follows.
  Find<QComboBox>("WidthUnitBox")->setCurrentIndex(1);
  Type("EditWidth", "100");
  // 100 mm at 72 dots an inch: 7200 / 25.4 = 283.46 -> 283 wide, 283 x 54 / 72 = 212.25 -> 212
  // high, (595 - 283) / 2 = 156 from the left.
  EXPECT_EQ(dialog.Geometry().width, 283);
  EXPECT_EQ(dialog.Geometry().height, 212);
  EXPECT_EQ(dialog.Geometry().left, 156);
}

TEST_F(PrintFormTest, KeysAndUnits) {
  TPrintForm& dialog = Open();
  const QChar point = QLocale().decimalPoint().at(0);
  Type("EditTop", QString("1x2") + point + "5" + point + "7");
  EXPECT_EQ(Find<QLineEdit>("EditTop")->text(), QString("12") + point + "57");
  // Another unit shows the same dots.
  const int dots = dialog.Geometry().top;
  for (int unit : {1, 2, 0}) {
    Find<QComboBox>("TopUnitBox")->setCurrentIndex(unit);
    EXPECT_NEAR(dialog.Geometry().top, dots, 1) << unit;
  }
  EXPECT_EQ(dialog.Geometry().top, dots);
}

TEST_F(PrintFormTest, SettingsAreSavedOnlyWhenPrinted) {
  Open("[Print]\nLeftMargin=11\n");
  Find<QCheckBox>("BoxCenter")->setChecked(true);
  dialog_->reject();
  dialog_.reset();
  EXPECT_EQ(form_->Settings().ReadInteger("Print", "LeftMargin", 0), 11);
  EXPECT_FALSE(form_->Settings().ValueExists("Print", "CenterPicture"));
  Open();
  Find<QComboBox>("WidthUnitBox")->setCurrentIndex(2);
  ASSERT_TRUE(dialog_->BtnPrintClick());
  dialog_.reset();
  EXPECT_EQ(form_->Settings().ReadInteger("Print", "WidthUnit", 0), 2);
  EXPECT_EQ(form_->Settings().ReadInteger("Print", "PictureWidth", 0), 72);
  EXPECT_EQ(form_->Settings().ReadInteger("Print", "Orientation", -1), 0);
}

// The printed page: the picture at its place and size, each dot a sharp block of its colour.
TEST_F(PrintFormTest, PdfPageHoldsEveryDotSharp) {
  if (std::system("command -v pdftoppm pdfimages >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no pdftoppm or pdfimages (poppler-utils)";
  TPrintForm& dialog = Open();
  Find<QComboBox>("LeftUnitBox")->setCurrentIndex(0);
  Type("EditLeft", "1");    // one inch: 72 dots
  Type("EditTop", "2");     // two inches
  Type("EditHeight", "1");  // the width follows: 96 x 72 dots, 4 dots for 3 of the picture
  Type("EditWidth", "3");   // 216 x 162 dots: each dot of the picture 3 x 3
  const TPrintRect r = dialog.Geometry();
  ASSERT_EQ(r, (TPrintRect{72, 144, 216, 162}));
  ASSERT_TRUE(dialog.BtnPrintClick());
  const std::string png = Path("page");
  ASSERT_EQ(
      std::system(
          ("pdftoppm -r 72 -png -singlefile '" + Path("page.pdf") + "' '" + png + "'").c_str()),
      0);
  QImage page(QString::fromStdString(png + ".png"));
  ASSERT_EQ(page.size(), QSize(595, 842));
  // The page as a viewer shows it: the picture in its place (the renderer converts colours
  // through its profile by a level or two), white around it.
  const TDIB& dots = form_->Engine().OutputImage;
  int centresWrong = 0;
  for (int j = 0; j < 54; ++j)
    for (int i = 0; i < 72; ++i) {
      const QRgb got = page.pixel(r.left + 3 * i + 1, r.top + 3 * j + 1);
      const TColor c = dots.PixelColor(i, j);
      if (std::abs(qRed(got) - ColorR(c)) > 4 || std::abs(qGreen(got) - ColorG(c)) > 4 ||
          std::abs(qBlue(got) - ColorB(c)) > 4)
        ++centresWrong;
    }
  EXPECT_EQ(centresWrong, 0);
  EXPECT_EQ(page.pixel(r.left - 2, r.top + 10), qRgb(255, 255, 255));
  EXPECT_EQ(page.pixel(r.left + r.width + 2, r.top + 10), qRgb(255, 255, 255));
  EXPECT_EQ(page.pixel(r.left + 10, r.top + r.height + 2), qRgb(255, 255, 255));
  // The picture the file holds: every dot repeated whole, nothing blended, nothing lost.
  ASSERT_EQ(
      std::system(("pdfimages -png '" + Path("page.pdf") + "' '" + Path("img") + "'").c_str()), 0);
  const QImage held(QString::fromStdString(Path("img-000.png")));
  ASSERT_EQ(held.size(), QSize(r.width, r.height));
  int wrong = 0;
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      const QRgb got = held.pixel(x, y);
      if (MakeColor(qRed(got), qGreen(got), qBlue(got)) != dots.PixelColor(x / 3, y / 3)) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}

// A PDF chosen in the page set-up, as a user without a printer does it: "&Print" asks for the
// file, the page holds the picture at its place and size, every dot a sharp block, and the
// picture is stored without loss.
TEST_F(PrintFormTest, PdfThroughThePageSetUpHoldsSharpDotsInPlace) {
  if (std::system("command -v pdftoppm pdfimages >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no pdftoppm or pdfimages (poppler-utils)";
  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);  // as the main window's
  TPrintForm& dialog = Open();
  const bool none = SystemPrinters().isEmpty();
  EXPECT_EQ(Find<QLabel>("DestinationLabel")->text().contains("No printer is installed"), none);
  for (int unit = 0; unit < 4; ++unit) {
    const char* boxes[] = {"TopUnitBox", "LeftUnitBox", "HeightUnitBox", "WidthUnitBox"};
    Find<QComboBox>(boxes[unit])->setCurrentIndex(0);  // inches
  }
  Type("EditLeft", "1");
  Type("EditTop", "2");
  Type("EditWidth", "3");  // 1/24 inch a dot of the picture; the height follows: 2.25 inches
  const std::string pdf = Path("chosen.pdf");
  bool setUp = false;
  ActOnModal("PageSetupForm", [&](QWidget* form) {
    setUp = true;
    auto* printers = form->findChild<QComboBox*>("PrinterBox");
    EXPECT_EQ(printers->itemText(printers->count() - 1), "Print to file (PDF)");
    EXPECT_EQ(form->findChild<QLabel*>("NoPrinterLabel")->isVisibleTo(form), none);
    printers->setCurrentIndex(printers->count() - 1);
    form->findChild<QLineEdit*>("FileEdit")->setText(QString::fromStdString(pdf));
    form->findChild<QPushButton*>("BtnOk")->click();
  });
  ActOnModal(QStringLiteral("QMessageBox"),  // where the page went
             [](QWidget* box) { static_cast<QMessageBox*>(box)->accept(); });
  if (!none) Find<QPushButton>("BtnPageSetup")->click();
  else Find<QPushButton>("BtnPrint")->click();
  ASSERT_TRUE(setUp);
  if (!none) Find<QPushButton>("BtnPrint")->click();
  EXPECT_TRUE(Find<QLabel>("DestinationLabel")->text().contains(QString::fromStdString(pdf)));
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  // At 144 dots per inch a dot of the picture is a 6 x 6 block, the picture an inch from the left
  // and two from the top of the printable area; each block's inside must be its dot's colour.
  const std::string png = Path("chosen");
  ASSERT_EQ(std::system(("pdftoppm -r 144 -aa no -aaVector no -png -singlefile '" + pdf + "' '" +
                         png + "'")
                            .c_str()),
            0);
  const QImage page(QString::fromStdString(png + ".png"));
  ASSERT_FALSE(page.isNull());
  const TDIB& dots = form_->Engine().OutputImage;
  const QPoint at = printer_->pageLayout().paintRectPixels(144).topLeft() + QPoint(144, 288);
  int blurred = 0;
  for (int j = 0; j < dots.Height(); ++j)
    for (int i = 0; i < dots.Width(); ++i)
      for (int dy = 1; dy < 5; ++dy)
        for (int dx = 1; dx < 5; ++dx) {
          const QRgb got = page.pixel(at.x() + 6 * i + dx, at.y() + 6 * j + dy);
          const TColor c = dots.PixelColor(i, j);
          if (std::abs(qRed(got) - ColorR(c)) > 4 || std::abs(qGreen(got) - ColorG(c)) > 4 ||
              std::abs(qBlue(got) - ColorB(c)) > 4)
            ++blurred;
        }
  EXPECT_EQ(blurred, 0);
  for (const QPoint& outside : {QPoint(-2, 10), QPoint(432 + 2, 10), QPoint(10, -2),
                                QPoint(10, 324 + 2)})
    EXPECT_EQ(page.pixel(at + outside), qRgb(255, 255, 255)) << outside.x() << "," << outside.y();
  // Stored without loss: no JPEG stream in the file.
  const std::string list = Path("images.txt");
  ASSERT_EQ(std::system(("pdfimages -list '" + pdf + "' > '" + list + "'").c_str()), 0);
  std::stringstream listed;
  listed << std::ifstream(list).rdbuf();
  EXPECT_EQ(listed.str().find("jpeg"), std::string::npos) << listed.str();
}

}  // namespace

namespace {

// The help's tutorial "a printed stereogram", step by step: fit and centre ticked, the page set-up
// to a PDF file, Print. The page shows the picture as wide as the printable area and in the middle
// of the page, wherever the printer's paper and margins put that.
TEST_F(PrintFormTest, TutorialPrintToPdfFitsAndCentresThePicture) {
  if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no pdftoppm (poppler-utils)";
  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);  // as the main window's
  Open();
  Find<QCheckBox>("PrintScaleBox")->setChecked(true);
  Find<QCheckBox>("BoxCenter")->setChecked(true);
  const std::string pdf = Path("tutorial.pdf");
  ActOnModal("PageSetupForm", [&](QWidget* form) {
    auto* printers = form->findChild<QComboBox*>("PrinterBox");
    printers->setCurrentIndex(printers->count() - 1);  // "Print to file (PDF)"
    form->findChild<QLineEdit*>("FileEdit")->setText(QString::fromStdString(pdf));
    form->findChild<QPushButton*>("BtnOk")->click();
  });
  const bool none = SystemPrinters().isEmpty();
  if (!none) Find<QPushButton>("BtnPageSetup")->click();
  QString told;
  ActOnModal(QStringLiteral("QMessageBox"), [&told](QWidget* box) {  // where the page went
    told = static_cast<QMessageBox*>(box)->text();
    static_cast<QMessageBox*>(box)->accept();
  });
  Find<QPushButton>("BtnPrint")->click();
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_TRUE(told.contains(QString::fromStdString(pdf))) << told.toStdString();

  const std::string png = Path("tutorial");
  ASSERT_EQ(std::system(
                ("pdftoppm -r 72 -aa no -aaVector no -png -singlefile '" + pdf + "' '" + png + "'")
                    .c_str()),
            0);
  const QImage page(QString::fromStdString(png + ".png"));
  ASSERT_FALSE(page.isNull());
  QRect inked;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (page.pixel(x, y) != qRgb(255, 255, 255)) inked |= QRect(x, y, 1, 1);
  const QRect printable = printer_->pageLayout().paintRectPixels(72);
  ASSERT_FALSE(inked.isEmpty());
  EXPECT_NEAR(inked.width(), printable.width(), 2);
  EXPECT_NEAR(inked.height(), printable.width() * 54.0 / 72.0, 2);  // the picture's shape kept
  EXPECT_NEAR(inked.center().x(), printable.center().x(), 2);
  EXPECT_NEAR(inked.center().y(), printable.center().y(), 2);
}

}  // namespace
