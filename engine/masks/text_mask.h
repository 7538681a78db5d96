#pragma once
// Depth masks that hide a text. The text is shaped with HarfBuzz (ligatures, joining scripts,
// right-to-left lines), its outlines come from FreeType through the font fontconfig picks for the
// family, and its edge is shaped by the exact Euclidean distance to the background.
//
// Errors: TTextMaskError with a message for the user (an empty text, a text that is not UTF-8,
// holds control characters or is longer than kMaxTextLength, a size out of range, equal depths, a
// text too large for the mask at a fixed font size, no usable font); its values stand apart from
// its format (platform/errors.h). Bold and italic that the font file lacks are drawn: the outlines
// emboldened or slanted. A family that is not installed is no error: fontconfig's nearest font is
// used and the result names it. A character the font lacks is drawn from the font fontconfig's
// fallback gives for it.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dib.h"
#include "platform/errors.h"

class TTextMaskError : public TFormattedError {
 public:
  using TFormattedError::TFormattedError;
};

// Thrown when TTextMaskWatch::Cancelled said so.
class TTextMaskCancelled : public std::runtime_error {
 public:
  TTextMaskCancelled() : std::runtime_error("the text mask was cancelled") {}
};

// For a mask that takes long (a large one with a sloped edge), called on the thread that makes
// it: Progress gets 0..100, Cancelled is asked now and then and stops the work when true.
struct TTextMaskWatch {
  std::function<void(int percent)> Progress;
  std::function<bool()> Cancelled;
};

enum class TTextAlign { Left, Center, Right };
// Flat: two levels. Bevel: rises linearly over `Edge` pixels from the outline. Round: a quarter
// circle of radius `Edge` over the distance to the outline, so strokes bulge like domes.
enum class TEdgeProfile { Flat, Bevel, Round };

inline constexpr char kDefaultTextFont[] = "DejaVu Sans";
inline constexpr int kMinTextMaskSide = 16;
// The distance transform holds a few bytes per pixel on top of the mask.
inline constexpr int kMaxTextMaskSide = 8192;
// Pixels per em of a given font size (0 fits the text instead).
inline constexpr int kMaxTextFontSize = 4 * kMaxTextMaskSide;
// The longest text, in characters: a mask hides a few words, and every character costs a glyph
// outline and shaping on each change (the text dialog's field holds no more either).
inline constexpr int kMaxTextLength = 1000;
// A fitted text spans this share of the mask's width (and no more of its height).
inline constexpr double kTextFitShare = 0.8;

struct TTextMaskSpec {
  std::string Text;  // UTF-8; lines separated by '\n'
  std::string Family = kDefaultTextFont;
  double FontSize = 0;  // pixels per em; 0 fits the text to the mask
  bool Bold = false;
  bool Italic = false;
  TTextAlign Align = TTextAlign::Center;
  int Width = 640;
  int Height = 480;
  int TextDepth = 255;      // 0..255
  int BackgroundDepth = 0;  // 0..255
  TEdgeProfile Profile = TEdgeProfile::Flat;
  int Edge = 0;  // pixels; 0 = the whole half-width of the thickest stroke
};

// One shaped glyph as placed on the mask: its pen position in 1/64 pixel, x to the right and y
// down from the mask's top left (the baseline's y).
struct TPlacedGlyph {
  unsigned GlyphId = 0;
  unsigned Cluster = 0;  // byte offset of its first character in its line
  int Line = 0;
  int Font = 0;  // 0: the mask's FontFile; i: its FallbackFonts[i - 1]
  long X = 0;
  long Y = 0;
};

struct TTextMask {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint16_t> Depth;  // row by row; 8-bit depth d is d * 257
  std::string FontFile;              // the font used
  int FontIndex = 0;                 // its face in the file
  std::string FontFamily;
  bool FontSubstituted = false;  // the family asked for is not installed
  bool MissingGlyphs = false;    // no installed font has some characters of the text
  std::vector<std::string> FallbackFonts;  // files of the fonts that drew what FontFile lacks
  double FontSize = 0;                     // pixels per em actually used
  std::vector<TPlacedGlyph> Glyphs;
};

// Whether a text leaves nothing to draw (blanks and line breaks only): the "the text is empty"
// error, which a dialog can tell before asking for a mask.
bool BlankMaskText(const std::string& text);

// Throws TTextMaskError for input it cannot make a mask of, TTextMaskCancelled when `watch` asked.
TTextMask MakeTextMask(const TTextMaskSpec& spec, const TTextMaskWatch& watch = {});

// The 8-bit mask the engine reads (GreyRamp table), each depth rounded from 16 bits.
TDIB TextMaskPicture(const TTextMask& mask);
