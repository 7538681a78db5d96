// Every caption, item and hint of the dialogs passes through the translation seam, and hints
// follow the main window's setting.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <functional>

#include "../support/temp_dir.h"
#include "dialog_test_support.h"
#include "dotweave/blend_form.h"
#include "dotweave/ops_form.h"
#include "dotweave/random_colors_form.h"
#include "dotweave/text_mask_form.h"
#include "dotweave/wizard_form.h"

namespace {

// Prefix that the test's Localize adds to each text; a visible text without it did not go through
// Localize.
const QString kMark = QStringLiteral("~");

class DialogsTextTest : public dialogtest::TDialogFixture {
 protected:
  // The dialogs, made with `host`.
  std::vector<std::unique_ptr<QDialog>> Dialogs(const TDialogHost& host) {
    // One of each of the five settings dialogs, all sharing the fixture's params_ and the given
    // host, so both tests look at the same set.
    std::vector<std::unique_ptr<QDialog>> dialogs;
    dialogs.push_back(std::make_unique<TOpsForm>(params_, host));
    dialogs.push_back(std::make_unique<TWizardForm>(params_, host));
    dialogs.push_back(std::make_unique<TRandomColorsForm>(host));
    dialogs.push_back(std::make_unique<TBlendForm>(output_, *settings_, window_, host));
    dialogs.push_back(std::make_unique<TTextMaskForm>(params_, TRandom{}, Path("masks"), host));
    return dialogs;
  }
};

// A text that is not translated: empty, a path button, or a number.
bool Exempt(const QString& text) {
  // toInt sets number only when the whole text parses as an integer, so "12" is exempt but "12 px"
  // is not.
  bool number = false;
  text.toInt(&number);
  return text.isEmpty() || text == "..." || number;
}

TEST_F(DialogsTextTest, EveryTextPassesTheSeam) {
  dialogtest::TRecordingHost recorder;
  TDialogHost host = recorder.Host();
  // Only Localize adds kMark, so a caption, item or hint built some other way lacks it.
  host.Localize = [](const char* text) { return kMark + QString::fromUtf8(text); };
  for (const auto& dialog : Dialogs(host)) {
    const std::string name = dialog->objectName().toStdString();
    EXPECT_TRUE(dialog->windowTitle().startsWith(kMark)) << name;
    std::vector<std::pair<QString, std::string>> texts;
    for (auto* w : dialog->findChildren<QAbstractButton*>()) texts.emplace_back(w->text(), "");
    for (auto* w : dialog->findChildren<QLabel*>()) texts.emplace_back(w->text(), "");
    for (auto* w : dialog->findChildren<QGroupBox*>()) texts.emplace_back(w->title(), "");
    for (auto* w : dialog->findChildren<QComboBox*>())
      if (w->objectName() != "FontBox")  // the installed fonts' names
        for (int i = 0; i < w->count(); ++i) texts.emplace_back(w->itemText(i), "");
    // Every widget's tooltip is collected, empty ones included; Exempt then skips the empty ones,
    // so only hints that are set must carry the mark.
    for (auto* w : dialog->findChildren<QWidget*>()) texts.emplace_back(w->toolTip(), " (hint)");
    for (const auto& [text, what] : texts) {
      if (Exempt(text)) continue;
      EXPECT_TRUE(text.startsWith(kMark)) << name << ": " << text.toStdString() << what;
    }
  }
}

// One recorder serves both passes. Each pass builds the dialogs anew with ShowHints set, and a
// dialog passes when it has at least one hint with hints on and none with them off.
TEST_F(DialogsTextTest, HintsOffLikeTheMainWindow) {
  dialogtest::TRecordingHost recorder;
  for (const bool hints : {true, false}) {
    TDialogHost host = recorder.Host();
    host.ShowHints = hints;
    for (const auto& dialog : Dialogs(host)) {
      int withHint = 0;
      for (auto* w : dialog->findChildren<QWidget*>()) withHint += !w->toolTip().isEmpty();
      EXPECT_EQ(withHint > 0, hints) << dialog->objectName().toStdString();
    }
  }
}

}  // namespace
