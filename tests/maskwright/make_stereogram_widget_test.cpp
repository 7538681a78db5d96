// File > Make stereogram: the mask of the model as placed now goes to the masks folder under the
// model's name and the stereogram program is started with it.
#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "main_form_fixture.h"
#include "maskwright/core/placement.h"
#include "platform/png.h"

namespace {

namespace fs = std::filesystem;

// Extends the window fixture with a masks folder under the test's XDG data home, a PATH naming an
// empty folder, and a launcher hook that records each start instead of running anything.
class MakeStereogramTest : public MaskwrightWindowTest {
 protected:
  void SetUp() override {
    MaskwrightWindowTest::SetUp();
    // The folder is not created here, so MasksWritten finds nothing until the window writes a mask
    // into it.
    masks_ = Path("xdg-data") + "/dotweave/Masks";
    // Nothing of the machine's own may be started.
    path_ = std::make_unique<testsupport::TEnvVar>("PATH", Path("no-programs"));
  }
  // The window is destroyed while PATH still names the empty folder, before the base fixture
  // restores the XDG variables.
  void TearDown() override {
    form_.reset();
    path_.reset();
    MaskwrightWindowTest::TearDown();
  }
  // A stand-in for the stereogram program beside Maskwright; the window starts nothing real.
  void PutProgramBeside() {
    std::ofstream(Path("Dotweave")) << "#!/bin/sh\n";
    fs::permissions(Path("Dotweave"), fs::perms::owner_all);
  }
  // The hook stands in for the window's program start: it records program and arguments and
  // returns starts, so a test can make the start fail.
  TMainForm& OpenWithLauncher(bool starts = true) {
    TMainForm& form = OpenShown();
    form.StartProgram = [this, starts](const QString& program, const QStringList& arguments) {
      started_.push_back({program, arguments});
      return starts;
    };
    return form;
  }
  QString Status2() const {
    return form_->findChild<QLabel*>(QStringLiteral("StatusPanel2"))->text();
  }
  std::vector<fs::path> MasksWritten() const {
    std::vector<fs::path> files;
    // A masks folder that was never created counts as no files written.
    if (fs::is_directory(masks_))
      for (const auto& entry : fs::directory_iterator(masks_)) files.push_back(entry.path());
    return files;
  }

  struct TStart {
    QString program;
    QStringList arguments;
  };
  std::vector<TStart> started_;
  std::string masks_;
  std::unique_ptr<testsupport::TEnvVar> path_;
};

TEST_F(MakeStereogramTest, NeedsAModelAndAnIdleWindow) {
  TMainForm& form = OpenWithLauncher();
  QAction* entry = Find<QAction>("MakeStereogram1");
  QToolButton* button = Find<QToolButton>("SpMakeStereogram");
  // Before any model the menu entry and its button are off; a load turns them on, busy turns them
  // off, and a click while busy starts nothing.
  EXPECT_FALSE(entry->isEnabled());
  EXPECT_FALSE(button->isEnabled());
  EXPECT_FALSE(button->icon().isNull());
  EXPECT_EQ(entry->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
  form.OpenModel(Model("torus.3ds"));
  EXPECT_TRUE(entry->isEnabled());
  EXPECT_TRUE(button->isEnabled());
  form.SetBusy(true);
  EXPECT_FALSE(entry->isEnabled());
  EXPECT_FALSE(button->isEnabled());
  form.MakeStereogramClick();
  EXPECT_TRUE(started_.empty());
  form.SetBusy(false);
}

TEST_F(MakeStereogramTest, WritesTheMaskUnderTheModelsNameAndStartsTheProgramWithIt) {
  PutProgramBeside();
  TMainForm& form = OpenWithLauncher();
  form.OpenModel(Model("torus.3ds"));
  fs::create_directories(masks_);
  // A file already named torus.png is left as it is: the first mask takes the free name
  // torus_2.png, and the one after the turn takes torus_3.png.
  std::ofstream(masks_ + "/torus.png") << "the user's own file";
  form.MakeStereogramClick();
  ASSERT_EQ(started_.size(), 1u);
  const std::string first = masks_ + "/torus_2.png";
  EXPECT_EQ(started_[0].program.toStdString(), Path("Dotweave"));
  EXPECT_EQ(started_[0].arguments, QStringList{QString::fromStdString(first)});
  // The written PNG must match the picture size and equal the mask now held in Core().
  const TDIB written = ReadPng(first);
  EXPECT_EQ(written.Width(), form.Core().PicWidth);
  EXPECT_EQ(written.Height(), form.Core().PicHeight);
  EXPECT_TRUE(written == form.Core().Mask);
  EXPECT_TRUE(Status2().contains(QString::fromStdString(first)));
  std::ifstream own(masks_ + "/torus.png");
  std::string text;
  std::getline(own, text);
  EXPECT_EQ(text, "the user's own file");

  // The model turned after the last mask: the next one shows it as it stands now.
  RotateModel(form.Core(), form, 1, 0, 0);
  form.MakeStereogramClick();
  ASSERT_EQ(started_.size(), 2u);
  const std::string second = masks_ + "/torus_3.png";
  EXPECT_EQ(started_[1].arguments, QStringList{QString::fromStdString(second)});
  // Different pixels from the first mask show the second was rendered after the turn, not reused.
  EXPECT_FALSE(ReadPng(second) == written);
}

TEST_F(MakeStereogramTest, TheFolderOfTheLastSaveIsTheMasksFolder) {
  PutProgramBeside();
  fs::create_directories(Path("saved"));
  // A stored SaveDir takes the place of the masks folder, and with no file there the plain model
  // name, pyramid.png, is used.
  std::ofstream(Cfg()) << "[Props]\nSaveDir=" << Path("saved") << "\n";
  TMainForm& form = OpenWithLauncher();
  form.OpenModel(Model("pyramid.3ds"));
  form.MakeStereogramClick();
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].arguments, QStringList{QString::fromStdString(Path("saved/pyramid.png"))});
  EXPECT_TRUE(fs::exists(Path("saved/pyramid.png")));
}

TEST_F(MakeStereogramTest, FailuresAreSaidAndAMissingProgramCostsNoFile) {
  // A missing program is reported before any mask is written; a program that fails to start is
  // reported after the mask is written and one start was tried.
  const struct {
    const char* what;
    bool program;  // the stand-in lies beside Maskwright
    bool starts;   // the launcher succeeds
    const char* message;
    std::size_t files;
  } cases[] = {
      {"no program", false, true, "was not found", 0},
      {"the start fails", true, false, "could not be started", 1},
  };
  for (const auto& c : cases) {
    if (c.program) PutProgramBeside();
    TMainForm& form = OpenWithLauncher(c.starts);
    form.OpenModel(Model("torus.3ds"));
    QString message;
    ActOnModal(QStringLiteral("QMessageBox"), [&message](QWidget* box) {
      message = static_cast<QMessageBox*>(box)->text();
      static_cast<QMessageBox*>(box)->accept();
    });
    form.MakeStereogramClick();
    EXPECT_TRUE(message.contains(QLatin1String(c.message)))
        << c.what << ": " << message.toStdString();
    EXPECT_EQ(MasksWritten().size(), c.files) << c.what;
    // started_ counts tries: none when the program is missing even though the launcher would
    // succeed, one when it is there but fails.
    EXPECT_EQ(started_.size(), c.starts ? 0u : 1u) << c.what;
    started_.clear();
    form_.reset();
  }
}

}  // namespace
