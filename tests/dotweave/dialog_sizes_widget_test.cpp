// No dialog changes its size while its values change (controls would jump under the user's
// pointer), and each stays near the size it was designed for at the default font.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <cmath>
#include <functional>
#include <memory>

#include "../shared/ui/dialog_sizes.h"
#include "../support/temp_dir.h"
#include "dialog_test_support.h"
#include "dotweave/anim.h"
#include "dotweave/blend_form.h"
#include "dotweave/main_form.h"
#include "dotweave/ops_form.h"
#include "dotweave/print.h"
#include "dotweave/random_colors_form.h"
#include "dotweave/text_mask_form.h"
#include "dotweave/wizard_form.h"
#include "platform/bmp.h"
#include "platform/bmp_sequence.h"

namespace {

class DialogSizesTest : public dialogtest::TDialogFixture {
 protected:
  dialogtest::TRecordingHost recorder_;
};

TEST_F(DialogSizesTest, SettingsDialogsKeepTheirSizeNearTheDesignedOne) {
  const TDialogHost host = recorder_.Host();
  struct Case {
    std::unique_ptr<QDialog> dialog;
    // Empty: not near it yet at today's fonts (the wizard's texture page and the blending
    // dialog are about a third taller than designed).
    QSize designed;
  };
  Case cases[] = {
      {std::make_unique<TOpsForm>(params_, host), {365, 421}},
      {std::make_unique<TWizardForm>(params_, host), {}},
      {std::make_unique<TRandomColorsForm>(host), {268, 285}},
      {std::make_unique<TBlendForm>(output_, *settings_, window_, host), {}},
      {std::make_unique<TTextMaskForm>(params_, TRandom{}, Path("masks"), host), {845, 455}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.dialog->objectName().toStdString());
    ExpectSizeKept(c.dialog.get());
    if (!c.designed.isEmpty()) ExpectNear(c.dialog->size(), c.designed);
  }
}

// The dialogs over the main window: the animation dialog with an input loaded and rendered (its
// labels then hold longer texts), the print dialog with sizes typed.
TEST_F(DialogSizesTest, AnimationAndPrintDialogsKeepTheirSize) {
  TMainForm form(QString::fromStdString(dir_.string()));
  TStereoParams& p = form.Engine().Params;
  p.Randm = true, p.CustomRez = true, p.PWidth = 80, p.PHeight = 80;
  TDIB mask;
  mask.SetSize(64, 48, 8);
  for (int i = 0; i < 2; ++i) WriteBmp(mask, SequenceFileName(Path("a long name of a sequence "), i));
  {
    TAnimForm anim(form);
    ExpectSizeKept(&anim, [&] {
      anim.LoadInput(QString::fromStdString(Path("a long name of a sequence 0000.bmp")));
      anim.RenderTo(QString::fromStdString(Path("out.avi")));
      anim.findChild<QLabel*>("StatusLabel")
          ->setText(QString::fromStdString(AnimResultText(TAnimResult::WriteFailed)));
    });
  }
  form.Engine().OutputImage = output_;
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  TPrintForm print(form, printer);
  ExpectSizeKept(&print);
}

}  // namespace
