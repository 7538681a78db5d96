#pragma once
// The rules of the print dialog without the dialog: the picture's place and size on the page in
// printer dots, the three units of its edits, keeping the aspect, fitting and centring, the
// preview's scale, and section "Print" of "Dotweave.cfg".
#include <span>
#include <string>

#include "platform/ini_file.h"
#include "platform/ini_keys.h"

// Unit list indices.
enum TPrintUnit { kInches = 0, kMillimetres = 1, kCentimetres = 2 };

// Text of an edit to dots: empty gives 0; inches, centimetres, millimetres (any other index).
// Round halves to even. Text that is no number counts as 0. The decimal point is "." here; the
// dialog swaps in the system's separator.
int TextToDots(const std::string& text, int unit, double dotsPerMm);
// Dots to the edit's text: "%8.3f" of the value in the unit, without leading blanks.
std::string DotsToText(int dots, int unit, double dotsPerMm);

// The other side of a size with the picture's aspect kept (whole-number division); 0 for an
// empty picture.
int HeightForWidth(int width, int pictureWidth, int pictureHeight);
int WidthForHeight(int height, int pictureWidth, int pictureHeight);

struct TPrintRect {
  int left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const TPrintRect&, const TPrintRect&) = default;
};

// "Scale to Fit Media", then "Center Image", applied to `r` for a picture on a page (sizes in
// dots): fitting fills the page's width (left 0) or height (top 0), whichever the aspect allows;
// centring halves the spare room, negative when the picture is larger than the page.
TPrintRect ApplyPrintChecks(TPrintRect r, bool scale, bool center, int pictureWidth,
                            int pictureHeight, int pageWidth, int pageHeight);

// The preview page in a cw x ch panel, and the picture's rectangle on it.
struct TPrintPreview {
  int pageWidth = 0, pageHeight = 0;
  TPrintRect picture;
  friend bool operator==(const TPrintPreview&, const TPrintPreview&) = default;
};
TPrintPreview PrintPreview(const TPrintRect& r, int pageWidth, int pageHeight, int cw, int ch);

inline constexpr char kPrintSection[] = "Print";

struct TPrintSettings {
  bool CenterPicture = false;
  bool ScalePicture = false;
  int TopUnit = 0, LeftUnit = 0, HeightUnit = 0, WidthUnit = 0;
  int LeftMargin = 50, TopMargin = 50;
  int PictureWidth = 0, PictureHeight = 0;  // 0 when missing: the picture's own size
  int Orientation = 0;                      // 0 portrait, any other value landscape
  friend bool operator==(const TPrintSettings&, const TPrintSettings&) = default;
};
std::span<const TIniKey<TPrintSettings>> PrintSettingsKeys();
// Missing sizes become the picture's pixel size. Without a "Print" section (a first print) both
// "Scale to Fit Media" and "Center Image" are on.
TPrintSettings LoadPrintSettings(const TIniFile& ini, int pictureWidth, int pictureHeight);
void SavePrintSettings(TIniFile& ini, const TPrintSettings& settings);
