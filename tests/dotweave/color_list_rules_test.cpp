/*
 * Checks the rules behind the colour list editor: how delete, move, insert and drop change a list
 * of TColor and which row ends up selected, how many colours the list may hold, which buttons are
 * enabled for a given count and selection, and what list a dialog starts with. Each edit takes the
 * list and the selected index, changes the list in place and returns the new selection, so the
 * tables below check the returned index and the resulting list together.
 */
#include "dotweave/core/color_list_rules.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using List = std::vector<TColor>;

// Each case holds its edit as a plain function pointer. The lambdas capture nothing, so they
// convert to it, and they fix the direction, the drop row or the inserted colour 9 so that
// MoveColor, InsertColor and DropColor fit the two-argument shape of DeleteColor.
TEST(ColorListRules, Edits) {
  struct Case {
    const char* what;
    List list;
    int selected;
    int (*edit)(List&, int);
    List want;
    int wantSelected;
  } cases[] = {
      {"delete keeps the last colour", {1}, 0, DeleteColor, {1}, 0},
      {"delete selects the next colour", {1, 2, 3}, 1, DeleteColor, {1, 3}, 1},
      {"delete of the last selects the new last", {1, 2, 3}, 2, DeleteColor, {1, 2}, 1},
      {"delete without selection", {1, 2}, -1, DeleteColor, {1, 2}, -1},
      {"up", {1, 2, 3}, 2, [](List& l, int s) { return MoveColor(l, s, -1); }, {1, 3, 2}, 1},
      {"up at the top",
       {1, 2, 3},
       0,
       [](List& l, int s) { return MoveColor(l, s, -1); },
       {1, 2, 3},
       0},
      {"down", {1, 2, 3}, 0, [](List& l, int s) { return MoveColor(l, s, 1); }, {2, 1, 3}, 1},
      {"down at the bottom",
       {1, 2, 3},
       2,
       [](List& l, int s) { return MoveColor(l, s, 1); },
       {1, 2, 3},
       2},
      {"insert after the selection",
       {1, 2},
       0,
       [](List& l, int s) { return InsertColor(l, s, 9); },
       {1, 9, 2},
       1},
      {"insert without selection goes on top",
       {1, 2},
       -1,
       [](List& l, int s) { return InsertColor(l, s, 9); },
       {9, 1, 2},
       0},
      {"drag first onto third",
       {1, 2, 3, 4},
       0,
       [](List& l, int s) { return DropColor(l, s, 2); },
       {2, 3, 1, 4},
       2},
      {"drag fourth onto first",
       {1, 2, 3, 4},
       3,
       [](List& l, int s) { return DropColor(l, s, 0); },
       {4, 1, 2, 3},
       0},
      {"drop onto itself",
       {1, 2, 3},
       1,
       [](List& l, int s) { return DropColor(l, s, 1); },
       {1, 2, 3},
       1},
      {"drop below the last item",
       {1, 2, 3},
       1,
       [](List& l, int s) { return DropColor(l, s, 3); },
       {1, 2, 3},
       1},
  };
  // Cases are taken by non-const reference because the edit changes c.list in place; the selection
  // check makes the call, and the list check then reads what that call left behind.
  for (Case& c : cases) {
    EXPECT_EQ(c.edit(c.list, c.selected), c.wantSelected) << c.what;
    EXPECT_EQ(c.list, c.want) << c.what;
  }
}

// With kMaxDotColors entries filled 0 to 49 by iota, Insert is disabled and InsertColor leaves
// both the list and the selection 3 alone. The limit only stops growth: deleting row 59 of a
// 60-entry list still works and selects the new last row, 58.
TEST(ColorListRules, FiftyColoursAtMost) {
  List list(kMaxDotColors);
  std::iota(list.begin(), list.end(), 0u);
  EXPECT_FALSE(ColorButtons(kMaxDotColors, 3).Insert);
  EXPECT_EQ(InsertColor(list, 3, 99), 3);
  EXPECT_EQ(list.size(), 50u);
  // A longer list from the settings file is kept as it is.
  List longer(60, 5);
  EXPECT_EQ(DeleteColor(longer, 59), 58);
  EXPECT_EQ(longer.size(), 59u);
}

// Up is false on row 0 and down on the last row (count 3, row 2). Delete needs a selection and
// more than one colour, edit needs a selection, and insert needs no selection but turns off at 50
// colours.
TEST(ColorListRules, Buttons) {
  struct Case {
    int count, selected;
    TColorButtons want;  // insert, delete, edit, up, down
  } cases[] = {
      {1, 0, {true, false, true, false, false}},   {3, 1, {true, true, true, true, true}},
      {3, -1, {true, false, false, false, false}}, {3, 2, {true, true, true, true, false}},
      {49, 0, {true, true, true, false, true}},    {50, 0, {false, true, true, false, true}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ColorButtons(c.count, c.selected), c.want) << c.count << " " << c.selected;
}

// An empty list becomes the single colour 16777215, which the test name calls white; a non-empty
// list passes through unchanged.
TEST(ColorListRules, AnEmptyListStartsWhite) {
  EXPECT_EQ(ColorsForDialog({}), List{16777215});
  EXPECT_EQ(ColorsForDialog({255}), List{255});
}

}  // namespace
