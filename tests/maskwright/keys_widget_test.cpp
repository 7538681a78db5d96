// The keyboard in Maskwright: Enter and Esc in its dialogs, the main window's shortcuts from
// every control, and F1 in the options dialog.
#include <QAction>
#include <QSpinBox>

#include "../shared/ui/dialog_keys.h"
#include "main_form_fixture.h"
#include "maskwright/ops_form.h"
#include "maskwright/seqns.h"
#include "platform/ini_file.h"
#include "shared/ui/compression_dialog.h"
#include "shared/video/compress_options.h"

namespace {

using KeysTest = MaskwrightWindowTest;

TOpsContext OpsContext() {
  TOpsContext context;
  context.ProgramPath = "/usr/bin/maskwright";
  return context;
}

TEST_F(KeysTest, EnterAndEscInEveryDialog) {
  TMainForm& form = OpenShown();
  form.OpenModel(Model("torus.3ds"));
  TIniFile settings(Path("export.cfg"));
  const struct {
    const char* dialog;
    dialogkeys::TDialogFactory make;
    QString defaultButton;  // empty: Enter off the buttons presses none
  } cases[] = {
      {"Options", [] { return std::make_unique<TOpsForm>(OpsContext()); }, "ApplyButton"},
      {"Animation Settings",
       [&] {
         TSeqContext context;
         context.Core = &form.Core();
         context.Host = &form;
         context.Settings = &settings;
         context.CodecStatePath = Path("codec.state");
         return std::make_unique<TSeqForm>(std::move(context), &form);
       },
       ""},
      {"Video Compression",
       [] { return std::make_unique<TCompressionDialog>(TCompressOptions(), 64, 48); },
       "OKButton"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dialog);
    dialogkeys::ExpectEnterRule(c.make, c.defaultButton);
    dialogkeys::ExpectEscCancelsFromEveryEdit(c.make);
  }
}

// The window starts with the focus in "Width", whose own Ctrl+E would move the cursor.
TEST_F(KeysTest, EveryShortcutFromEveryControl) {
  TMainForm& form = OpenShown();
  form.OpenModel(Model("torus.3ds"));
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  const QStringList tried = dialogkeys::ExpectShortcutsFromEveryControl(form);
  for (const char* key : {"Ctrl+E", "Ctrl+A", "Ctrl+O", "Ctrl+R", "Esc", "F1"})
    EXPECT_TRUE(tried.contains(QString::fromLatin1(key))) << key;
  EXPECT_TRUE(Find<QSpinBox>("WidthEdit") && Find<QSpinBox>("HeightEdit"));
}

TEST_F(KeysTest, OptionsHelpOpensItsTopic) {
  std::vector<std::string> topics;
  TOpsContext context = OpsContext();
  context.ShowHelp = [&](const std::string& topic) { topics.push_back(topic); };
  TOpsForm dialog(std::move(context));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QTest::keyClick(dialog.findChild<QWidget*>(QStringLiteral("Associate")), Qt::Key_F1);
  EXPECT_EQ(topics, std::vector<std::string>{"Options_dialog.htm"});
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // no message box instead
}

}  // namespace
