/*
 * Checks the main window's pure rules one table at a time: which commands are enabled for the
 * current inputs, which full-screen mode holds a picture, how large the preview buffer is, how a
 * window placement is written to and read back from an ini section, and which file name and format
 * a save takes. The placement tests go through TIniFile, either built in memory with FromText or
 * read from a real file in a temporary folder. The failing row is named in every message, so one
 * bad case doesn't hide the others.
 */
#include "dotweave/core/window_rules.h"

#include <gtest/gtest.h>

#include "../support/temp_dir.h"
#include "platform/atomic_file.h"

namespace {

// Going by the row descriptions, the inputs read as random dots, texture present, mask present and
// output bit depth. In these rows Run is on only with a mask and either random dots or a texture;
// Texture is on only when random dots are off; Blending is on only at 24 bits, so 0, 8 and 32 are
// all refused.
TEST(WindowRules, CommandEnabling) {
  struct Case {
    const char* what;
    TCommandInputs in;
    TCommandState expected;  // SpExport, RandomDotColors, Texture, Blending, SpRun
  } cases[] = {
      {"first start: texture mode, no files",
       {false, false, false, 24},
       {false, false, true, true, false}},
      {"texture mode, mask alone is not enough",
       {false, false, true, 24},
       {false, false, true, true, false}},
      {"texture mode, texture only", {false, true, false, 24}, {true, false, true, true, false}},
      {"texture mode, both files", {false, true, true, 24}, {true, false, true, true, true}},
      {"8-bit picture cannot be blended", {false, true, true, 8}, {true, false, true, false, true}},
      {"random dots need no texture", {true, false, false, 24}, {true, true, false, true, false}},
      {"random dots with mask", {true, false, true, 24}, {true, true, false, true, true}},
      {"empty output picture", {true, true, true, 0}, {true, true, false, false, true}},
      {"32-bit picture is not 24-bit", {true, false, true, 32}, {true, true, false, false, true}},
  };
  // The description string goes into the failure message, because the rows share one loop.
  for (const Case& c : cases) EXPECT_EQ(UpdateCommandState(c.in), c.expected) << c.what;
}

// Only three modes appear: 640x480, 800x600 and 1024x768. A picture needs the next mode as soon as
// either side is too big, so 641x1 takes 800x600. Anything larger than 1024x768, such as
// 1600x1200, still gets 1024x768, and 0x0 gets the smallest mode.
TEST(WindowRules, FullScreenModeIsTheSmallestThatHoldsThePicture) {
  struct Case {
    int width, height;
    TPixelSize mode;
  } cases[] = {
      {640, 480, {640, 480}},  {800, 600, {800, 600}},   {801, 600, {1024, 768}},
      {800, 601, {1024, 768}}, {1024, 768, {1024, 768}}, {1600, 1200, {1024, 768}},
      {641, 1, {800, 600}},    {1, 481, {800, 600}},     {0, 0, {640, 480}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FullScreenMode(c.width, c.height), c.mode) << c.width << "x" << c.height;
}

// The sides are compared with the last two arguments, 1920x1080. A wide picture is shrunk only
// when its height is too big: 4000x2000 becomes 1920 wide and 2000*1920/4000 = 960 high, while
// 4000x1000 stays as it is. A tall picture is shrunk only when its width is too big: 2000x3000
// becomes 1080 high and 2000*1080/3000 = 720 wide.
TEST(WindowRules, PreviewBufferIsThePictureOrScaledToTheScreen) {
  struct Case {
    int w, h, aw, ah;
    TPixelSize buffer;
  } cases[] = {
      {640, 480, 1000, 700, {640, 480}},  // fits: as it is
      {4000,
       1000,
       800,
       600,
       {4000, 1000}},  // wide, but only the height is tested against the screen
      {4000, 2000, 800, 600, {1920, 960}},  // wide and higher than the screen: screen width
      {1000,
       3000,
       800,
       600,
       {1000, 3000}},                       // high, but only the width is tested against the screen
      {2000, 3000, 800, 600, {720, 1080}},  // high and wider than the screen: screen height
      {0, 0, 800, 600, {0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PreviewBufferSize(c.w, c.h, c.aw, c.ah, 1920, 1080), c.buffer)
        << c.w << "x" << c.h << " in " << c.aw << "x" << c.ah;
}

// Each placement written and read back must come out equal, including a negative left edge and the
// 100000 extremes. Those extremes are the limits the refused cases below push one step past: a
// width of 100001 or a left edge of 200000 is refused.
TEST(WindowRules, PlacementRoundTrip) {
  const TWindowPlacement cases[] = {
      {0, 0, 800, 600, false},
      {-1200, 50, 1024, 768, true},
      {10, 20, 1, 1, false},
      {-100000, -100000, 100000, 100000, true},
  };
  for (const TWindowPlacement& p : cases) {
    // A fresh, empty ini for each case means the read sees only what this one write produced.
    TIniFile ini = TIniFile::FromText("");
    WritePlacement(ini, p);
    TWindowPlacement read;
    ASSERT_TRUE(ReadPlacement(ini, read)) << p.Left << "," << p.Top;
    EXPECT_EQ(read, p) << p.Left << "," << p.Top;
  }
}

// Section and key names match without regard to case, spaces around numbers are allowed, and 0x100
// reads as 256. NormPos holds left, top, right and bottom, so 10,20,810,620 gives a width of 800
// and a height of 600. Only ShowCmd=3 sets the flag; 2 and the word "max" leave it false.
TEST(WindowRules, PlacementReadsWhatTheFileSays) {
  struct Case {
    const char* text;
    TWindowPlacement expected;
  } cases[] = {
      {"[window]\nNormPos=10,20,810,620\n", {10, 20, 800, 600, false}},
      {"[WINDOW]\nshowcmd=3\nnormpos= 10 , 20 , 810 , 620 \n", {10, 20, 800, 600, true}},
      {"[window]\nShowCmd=2\nNormPos=0,0,0x100,0x100\n", {0, 0, 256, 256, false}},
      {"[window]\nShowCmd=max\nNormPos=-5,-5,5,5\n", {-5, -5, 10, 10, false}},
  };
  for (const Case& c : cases) {
    TWindowPlacement read;
    ASSERT_TRUE(ReadPlacement(TIniFile::FromText(c.text), read)) << c.text;
    EXPECT_EQ(read, c.expected) << c.text;
  }
}

// A read is refused for a missing section or key, the wrong count of fields, an empty field,
// letters, other separators or a trailing unit. It is also refused for a zero width (10 to 10), a
// negative height (10 to 5), a size over 100000, a position far off screen, or numbers outside
// int.
TEST(WindowRules, UnusablePlacementIsRefusedAndLeavesTheOldOne) {
  const char* cases[] = {
      "",
      "[Options]\nNormPos=0,0,800,600\n",
      "[window]\nShowCmd=1\n",
      "[window]\nNormPos=\n",
      "[window]\nNormPos=0,0,800\n",
      "[window]\nNormPos=0,0,800,600,5\n",
      "[window]\nNormPos=0,0,800,600,\n",
      "[window]\nNormPos=0,,800,600\n",
      "[window]\nNormPos=a,b,c,d\n",
      "[window]\nNormPos=0;0;800;600\n",
      "[window]\nNormPos=0,0,800,600px\n",
      "[window]\nNormPos=10,10,10,500\n",
      "[window]\nNormPos=10,10,500,5\n",
      "[window]\nNormPos=0,0,100001,600\n",
      "[window]\nNormPos=-2147483648,0,2147483647,600\n",
      "[window]\nNormPos=200000,0,200800,600\n",
      "[window]\nNormPos=0,-200000,800,-199400\n",
      "[window]\nNormPos=0,0,99999999999,600\n",
  };
  // None of these texts could produce this placement, so finding it unchanged proves a refused
  // read writes no field, not even part of one.
  const TWindowPlacement old{1, 2, 3, 4, true};
  for (const char* text : cases) {
    TWindowPlacement p = old;
    EXPECT_FALSE(ReadPlacement(TIniFile::FromText(text), p)) << text;
    EXPECT_EQ(p, old) << text;
  }
}

class PlacementFileTest : public testsupport::TTempDirTest {};

// The keys are rewritten in place and the ones not known are kept: NormPos becomes
// 10,20,10+800,20+600, Extra stays where it was, and the missing keys are added after it, with
// ShowCmd=3 carrying the flag. A blank line now separates the sections.
TEST_F(PlacementFileTest, WritesTheSectionAndKeepsTheRest) {
  const std::string path = Path("Dotweave.cfg");
  WriteFileAtomically(path, "[Options]\nBase=90\n[window]\nNormPos=1,1,2,2\nExtra=x\n");
  TIniFile ini(path);
  WritePlacement(ini, {10, 20, 800, 600, true});
  // An empty LastError means the save to disk reported no failure.
  EXPECT_TRUE(ini.LastError().empty());
  EXPECT_EQ(ReadWholeFile(path),
            "[Options]\nBase=90\n\n[window]\nNormPos=10,20,810,620\nExtra=x\nFlags=0\n"
            "ShowCmd=3\nPixelsPerInch=96\nMinMaxPos=-1,-1,-1,-1\n\n");
}

}  // namespace

namespace {

// The name's extension wins over the chosen type; a name without a writable one takes the type's.
TEST(WindowRules, SaveWritesWhatTheNameSays) {
  // Case is ignored: .JPEG counts as Jpeg, and .dib counts as Bmp. A name with no extension, or
  // with one that cannot be written such as .gif or .tif, keeps its whole text and gets the chosen
  // type's extension added. Filter index 0 falls back to Bmp, and the dot in the folder "p.d" is
  // not taken as an extension. The returned index always follows the format actually used.
  struct Case {
    const char* name;
    int filterIndex;
    const char* file;
    TPictureFormat format;
    int nextIndex;
  } cases[] = {
      {"/p/saved1.jpg", kSaveBmp, "/p/saved1.jpg", TPictureFormat::Jpeg, kSaveJpeg},
      {"/p/saved1.jpg", kSaveJpeg, "/p/saved1.jpg", TPictureFormat::Jpeg, kSaveJpeg},
      {"/p/a.JPEG", kSavePng, "/p/a.JPEG", TPictureFormat::Jpeg, kSaveJpeg},
      {"/p/a.png", kSaveBmp, "/p/a.png", TPictureFormat::Png, kSavePng},
      {"/p/a.bmp", kSavePng, "/p/a.bmp", TPictureFormat::Bmp, kSaveBmp},
      {"/p/a.dib", kSaveJpeg, "/p/a.dib", TPictureFormat::Bmp, kSaveBmp},
      {"/p/a", kSaveJpeg, "/p/a.jpg", TPictureFormat::Jpeg, kSaveJpeg},
      {"/p/a.gif", kSavePng, "/p/a.gif.png", TPictureFormat::Png, kSavePng},
      {"/p/a.tif", kSaveBmp, "/p/a.tif.bmp", TPictureFormat::Bmp, kSaveBmp},
      {"/p.d/a", 0, "/p.d/a.bmp", TPictureFormat::Bmp, kSaveBmp},
  };
  for (const Case& c : cases) {
    const TSaveTarget t = SaveTarget(c.name, c.filterIndex);
    EXPECT_EQ(t.FileName, c.file) << c.name;
    EXPECT_EQ(t.Format, c.format) << c.name;
    EXPECT_EQ(t.FilterIndex, c.nextIndex) << c.name;
  }
}

}  // namespace
