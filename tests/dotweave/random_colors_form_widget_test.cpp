/*
 * Widget tests for the random-colour list dialog, driving it through its buttons, list box and
 * check box, or by calling its slots directly. Colours are integers with red in the lowest byte,
 * so 255 is red, 65280 green and 16711680 blue. Modal colour choosers and the dialog itself are
 * answered by handlers queued with ActOnModal before the action that opens them. The last test
 * covers EditDotColors, which hands the edited list and gradient flag back only when Apply closes
 * the dialog.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "dialog_test_support.h"
#include "dotweave/random_colors_form.h"

namespace {

using dialogtest::Child;
using List = std::vector<TColor>;

class RandomColorsFormTest : public ::testing::Test {
 protected:
  void SetUp() override { TestApp(); }
  // Replaces any form already open, so a test can call Open again to start over with a new list.
  TRandomColorsForm& Open(const List& colors) {
    form_ = std::make_unique<TRandomColorsForm>(host_.Host());
    form_->SetColors(colors);
    return *form_;
  }
  QPushButton* Button(const char* name) { return Child<QPushButton>(form_.get(), name); }
  QListWidget* Box() { return Child<QListWidget>(form_.get(), "ColorBox"); }
  // Answers the next colour chooser with `color`, or cancels it.
  static void Choose(std::optional<QColor> color) {
    // Queue this before the click or slot call that opens the chooser. The optional is captured by
    // value so the handler still has it after Choose returns.
    ActOnModal("QColorDialog", [color](QWidget* modal) {
      auto* chooser = qobject_cast<QColorDialog*>(modal);
      // A rejected chooser must leave the list unchanged, as the cancel cases check.
      if (!color) return chooser->reject();
      chooser->setCurrentColor(*color);
      chooser->accept();
    });
  }

  dialogtest::TRecordingHost host_;
  std::unique_ptr<TRandomColorsForm> form_;
};

TEST_F(RandomColorsFormTest, ListShowsTheColoursWithTheLastSelected) {
  // Items show the colour's decimal value. The row selected on opening is the last one, so Down is
  // disabled and Up enabled.
  Open({255, 65280, 16711680});
  ASSERT_EQ(Box()->count(), 3);
  EXPECT_EQ(Box()->item(1)->text(), "65280");
  EXPECT_EQ(Box()->currentRow(), 2);
  EXPECT_FALSE(Button("DownBtn")->isEnabled());
  EXPECT_TRUE(Button("UpBtn")->isEnabled());
  // Choosing another colour sets the buttons; the preview strip stays as it was.
  const TDIB strip = form_->Preview();
  Box()->setCurrentRow(0);
  EXPECT_TRUE(Button("DownBtn")->isEnabled());
  EXPECT_FALSE(Button("UpBtn")->isEnabled());
  EXPECT_TRUE(form_->Preview() == strip);
  // An empty list is replaced by a single white entry (16777215). With one entry left, Delete is
  // disabled.
  Open({});
  EXPECT_EQ(form_->Colors(), List{16777215});
  EXPECT_FALSE(Button("DelBtn")->isEnabled());
}

TEST_F(RandomColorsFormTest, TheLastColourCannotBeDeleted) {
  Open({255});
  form_->DelBtnClick();
  EXPECT_EQ(form_->Colors(), List{255});
}

TEST_F(RandomColorsFormTest, InsertStopsAtFiftyColours) {
  // Forty-nine entries leave room for exactly one insert before the fifty-colour limit.
  List list(49, 255);
  Open(list);
  EXPECT_TRUE(Button("InsertBtn")->isEnabled());
  Choose(QColor(0, 0, 255));
  Button("InsertBtn")->click();
  EXPECT_EQ(form_->Colors().size(), 50u);
  EXPECT_EQ(form_->Colors().back(), 16711680u);  // blue in the highest byte
  EXPECT_EQ(Box()->currentRow(), 49);
  EXPECT_FALSE(Button("InsertBtn")->isEnabled());
  // At fifty the slot must neither open a chooser nor grow the list.
  form_->InsertBtnClick();  // no chooser, nothing inserted
  EXPECT_EQ(form_->Colors().size(), 50u);
}

TEST_F(RandomColorsFormTest, ChooserInsertsAfterTheSelectionAndCancelChangesNothing) {
  Open({1, 2, 3});
  Box()->setCurrentRow(0);
  Choose(std::nullopt);
  form_->InsertBtnClick();
  Choose(std::nullopt);
  form_->ColorBoxDblClick();
  EXPECT_EQ(form_->Colors(), (List{1, 2, 3}));
  Choose(QColor(255, 0, 0));
  form_->InsertBtnClick();
  // The new colour goes after selected row 0, landing at index 1, and becomes the selection.
  EXPECT_EQ(form_->Colors(), (List{1, 255, 2, 3}));
  EXPECT_EQ(Box()->currentRow(), 1);
  Choose(QColor(0, 255, 0));
  // Edit replaces the selected entry in place: row 1, the colour just inserted.
  Button("EditBtn")->click();
  EXPECT_EQ(form_->Colors(), (List{1, 65280, 2, 3}));
}

TEST_F(RandomColorsFormTest, DragAndDropMovesTheDraggedColour) {
  Open({1, 2, 3, 4});
  Box()->setCurrentRow(0);
  // A drop onto the dragged row itself, or below the last row (index 4 of four), is refused.
  EXPECT_FALSE(form_->ColorBoxDragOver(0));  // not onto itself
  EXPECT_FALSE(form_->ColorBoxDragOver(4));  // not below the last
  // Row 0 is taken out and put in at index 2, giving {2, 3, 1, 4}, and the selection follows it.
  form_->ColorBoxDragDrop(2);
  EXPECT_EQ(form_->Colors(), (List{2, 3, 1, 4}));
  EXPECT_EQ(Box()->currentRow(), 2);
  Box()->setCurrentRow(3);
  // Moving the last row to the top shifts the others down: {4, 2, 3, 1}.
  form_->ColorBoxDragDrop(0);
  EXPECT_EQ(form_->Colors(), (List{4, 2, 3, 1}));
}

// Without gradient every dot is one of the listed colours; the box redraws at once.
TEST_F(RandomColorsFormTest, SelectedOnlyRedrawsThePreviewFromTheListedColours) {
  Open({255, 16711680});
  const TDIB& strip = form_->Preview();
  ASSERT_EQ(strip.Width(), 55);
  ASSERT_EQ(strip.Height(), 234);
  auto onlyListed = [&] {
    for (int y = 0; y < strip.Height(); ++y)
      for (int x = 0; x < strip.Width(); ++x)
        if (strip.PixelColor(x, y) != 255 && strip.PixelColor(x, y) != 16711680) return false;
    return true;
  };
  // With gradient on (the default) some preview dots blend between the listed colours. Ticking the
  // box redraws the strip from listed colours only.
  EXPECT_FALSE(onlyListed());
  Child<QCheckBox>(form_.get(), "SelectedOnlyBox")->click();
  EXPECT_TRUE(onlyListed());
}

// The swatch fills the item but a 3-pixel frame, which shows the selection colour.
TEST_F(RandomColorsFormTest, ItemsAreColourSwatchesInASelectionFrame) {
  Open({255, 65280});
  form_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  const QRect first = Box()->visualItemRect(Box()->item(0));
  const QRect second = Box()->visualItemRect(Box()->item(1));
  EXPECT_EQ(first.height(), 19);
  const QImage shot = Box()->viewport()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(first.center()), QColor(255, 0, 0));
  EXPECT_EQ(shot.pixelColor(second.center()), QColor(0, 255, 0));
  const QColor frame = Box()->palette().color(QPalette::Highlight);
  // The second row is selected, so its frame, one pixel in from the left, shows Highlight. The
  // unselected first row shows the Button colour there instead.
  EXPECT_EQ(shot.pixelColor(second.left() + 1, second.center().y()), frame);
  EXPECT_EQ(shot.pixelColor(first.left() + 1, first.center().y()),
            Box()->palette().color(QPalette::Button));
}

TEST_F(RandomColorsFormTest, EditDotColorsHandsBackOnlyOnApply) {
  // Each pass ticks the check box (turning gradient off) and moves the selected last colour up.
  // Apply must then return true and hand back {65280, 255} with gradient false; Cancel must leave
  // both as they were.
  for (const bool apply : {true, false}) {
    List colors{255, 65280};
    bool gradient = true;
    ActOnModal("RandomColorsForm", [apply](QWidget* modal) {
      EXPECT_FALSE(Child<QCheckBox>(modal, "SelectedOnlyBox")->isChecked());
      Child<QCheckBox>(modal, "SelectedOnlyBox")->click();
      Child<QPushButton>(modal, "UpBtn")->click();
      Child<QPushButton>(modal, apply ? "ApplyBtn" : "CancelBtn")->click();
    });
    EXPECT_EQ(EditDotColors(host_.Host(), nullptr, colors, gradient), apply);
    EXPECT_EQ(colors, apply ? List({65280, 255}) : List({255, 65280}));
    EXPECT_EQ(gradient, !apply);
  }
}

}  // namespace
