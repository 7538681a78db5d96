#include "maskwright/core/main_window_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(MainWindowRules, BusyStateEnablesCommandsByModelAndMask) {
  struct Case {
    bool loaded, ready, busy;
    TMaskCommands expected;  // render button, render entry, open, options, controls, save, export
  } cases[] = {
      {false, false, false, {false, false, true, true, true, false, false}},
      {true, false, false, {true, true, true, true, true, false, true}},
      {true, true, false, {true, true, true, true, true, true, true}},
      {false, true, false, {false, false, true, true, true, true, false}},
      {true, true, true, {false, false, false, false, false, false, false}},
      {false, false, true, {false, false, false, false, false, false, false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MaskCommandState(c.loaded, c.ready, c.busy), c.expected)
        << c.loaded << c.ready << c.busy;
}

TEST(MainWindowRules, CommandLineArgumentsAreJoinedWithBlanks) {
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{}, ""},
      {{"/m/a.3ds"}, "/m/a.3ds"},
      // A path the shell split at its blank is whole again.
      {{"/My", "Models/a.3ds"}, "/My Models/a.3ds"},
      // One argument with a blank (from a file manager) is taken as it stands, without quotes.
      {{"/My Models/a.3ds"}, "/My Models/a.3ds"},
      // Quotes that reach the program stay, so the extension test refuses the name.
      {{"\"/m/a.3ds\""}, "\"/m/a.3ds\""},
  };
  for (const Case& c : cases) EXPECT_EQ(JoinArguments(c.args), c.expected) << c.expected;
}

TEST(MainWindowRules, PreviewPanelNarrowsToLeaveTheViewItsPixels) {
  struct Case {
    int client, panel, expected;
  } cases[] = {{675, 250, 250}, {270, 250, 250}, {269, 250, 249}, {100, 250, 80}, {10, 250, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(PreviewPanelWidth(c.client, c.panel), c.expected) << c.client << " " << c.panel;
}

}  // namespace
