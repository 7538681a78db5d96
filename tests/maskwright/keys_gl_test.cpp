// The main window's shortcuts from every control on a real display, where edits have the X11
// bindings (Ctrl+E: end of line) and the 3D view is the OpenGL one.
#include <QAction>

#include "../shared/ui/dialog_keys.h"
#include "main_form_fixture.h"

namespace {

using KeysOnDisplayTest = MaskwrightWindowTest;

TEST_F(KeysOnDisplayTest, EveryShortcutFromEveryControl) {
  TMainForm& form = OpenShown();
  form.OpenModel(Model("torus.3ds"));
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  const QStringList tried = dialogkeys::ExpectShortcutsFromEveryControl(form);
  EXPECT_TRUE(tried.contains(QStringLiteral("Ctrl+E")));
}

}  // namespace
