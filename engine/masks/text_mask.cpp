#include "engine/masks/text_mask.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string_view>

#include "engine/masks/distance_transform.h"
#include "platform/color.h"
#include "platform/utf8.h"

namespace {

// ---- the font ---------------------------------------------------------------------------------

struct TFontChoice {
  std::string file;
  int index = 0;
  std::string family;
  bool substituted = false;
  bool embolden = false;  // bold asked for, the font file has none
  bool slant = false;     // italic asked for, the font file has none
};

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Names that stand for a kind of font rather than a font; any match is what was asked for.
bool IsGenericFamily(const std::string& family) {
  static const char* const kGeneric[] = {"sans-serif", "sans",    "serif",   "monospace",
                                         "mono",       "cursive", "fantasy", "system-ui"};
  const std::string name = Lower(family);
  return std::any_of(std::begin(kGeneric), std::end(kGeneric),
                     [&](const char* g) { return name == g; });
}

// What the user asks of a font, as fontconfig matches and sorts: the family, weight and slant,
// scalable only. The caller destroys it.
FcPattern* FontRequest(const std::string& family, bool bold, bool italic) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

// fontconfig's best scalable font for the family, weight and slant.
bool MatchFont(const std::string& family, bool bold, bool italic, TFontChoice& choice) {
  static const bool ready = FcInit();
  if (!ready) throw TTextMaskError("fontconfig cannot be set up: no fonts can be found");
  FcPattern* pattern = FontRequest(family, bold, italic);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* file = nullptr;
  FcBool scalable = FcFalse;
  bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable;
  if (ok) {
    choice.file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &choice.index);
    const std::string wanted = Lower(family);
    choice.substituted = !IsGenericFamily(family);
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
      if (i == 0) choice.family = reinterpret_cast<const char*>(name);
      if (Lower(reinterpret_cast<const char*>(name)) == wanted) choice.substituted = false;
    }
  }
  FcPatternDestroy(match);
  return ok;
}

TFontChoice ChooseFont(const TTextMaskSpec& spec) {
  const std::string family = spec.Family.empty() ? kDefaultTextFont : spec.Family;
  TFontChoice choice;
  if (MatchFont(family, spec.Bold, spec.Italic, choice)) return choice;
  if (MatchFont(kDefaultTextFont, spec.Bold, spec.Italic, choice)) {
    choice.substituted = true;
    return choice;
  }
  throw TTextMaskError("no scalable font is installed (not even %1)", {kDefaultTextFont});
}

struct TFtLibrary {
  FT_Library lib = nullptr;
  TFtLibrary() {
    if (FT_Init_FreeType(&lib)) throw TTextMaskError("FreeType cannot be set up");
  }
  ~TFtLibrary() { FT_Done_FreeType(lib); }
};

struct TFtFace {
  FT_Face face = nullptr;
  TFtFace(FT_Library lib, const TFontChoice& font) {
    if (FT_New_Face(lib, font.file.c_str(), font.index, &face))
      throw TTextMaskError("%1: the font cannot be read", {font.file});
  }
  ~TFtFace() { FT_Done_Face(face); }
  TFtFace(const TFtFace&) = delete;
  TFtFace& operator=(const TFtFace&) = delete;
};

// The style of the font file itself. fontconfig's match may claim bold or italic for a file that
// has neither (it would have the renderer synthesise them), so its word is not taken.
bool FaceIsBold(FT_Face face) {
  if (face->style_flags & FT_STYLE_FLAG_BOLD) return true;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  return os2 && os2->version != 0xFFFF && os2->usWeightClass >= 600;
}

bool FaceIsItalic(FT_Face face) {
  if (face->style_flags & FT_STYLE_FLAG_ITALIC) return true;
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  return post && post->italicAngle != 0;
}

// ---- fallback fonts ---------------------------------------------------------------------------

// The faces a text is drawn with: the chosen font (face 0), then, for each character it lacks,
// the first font of fontconfig's fallback list for the family and style that has the character,
// as a desktop draws it.
class TFaces {
 public:
  TFaces(FT_Library lib, const TFontChoice& chosen, const TTextMaskSpec& spec)
      : lib_(lib),
        family_(spec.Family.empty() ? kDefaultTextFont : spec.Family),
        bold_(spec.Bold),
        italic_(spec.Italic) {
    Add(chosen);
  }
  ~TFaces() {
    if (sorted_) FcFontSetDestroy(sorted_);
  }
  TFaces(const TFaces&) = delete;
  TFaces& operator=(const TFaces&) = delete;

  int Count() const { return static_cast<int>(faces_.size()); }
  FT_Face Face(int i) const { return faces_[i]->face; }
  const TFontChoice& Choice(int i) const { return choices_[i]; }
  // The face that draws `c`: 0 when the chosen font has it, or when no font has it.
  int FaceFor(char32_t c);

 private:
  void Add(const TFontChoice& font) { Keep(std::make_unique<TFtFace>(lib_, font), font); }
  // Bold and italic the font file lacks are drawn (its outlines emboldened or slanted).
  void Keep(std::unique_ptr<TFtFace> face, TFontChoice font) {
    font.embolden = bold_ && !FaceIsBold(face->face);
    font.slant = italic_ && !FaceIsItalic(face->face);
    faces_.push_back(std::move(face));
    choices_.push_back(font);
  }
  FcFontSet* Sorted();

  FT_Library lib_;
  std::string family_;
  bool bold_, italic_;
  std::vector<std::unique_ptr<TFtFace>> faces_;
  std::vector<TFontChoice> choices_;
  FcFontSet* sorted_ = nullptr;  // fontconfig's fallback list, made on first need
  std::map<char32_t, int> known_;
};

FcFontSet* TFaces::Sorted() {
  if (sorted_) return sorted_;
  FcPattern* pattern = FontRequest(family_, bold_, italic_);
  FcResult result = FcResultNoMatch;
  sorted_ = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
  FcPatternDestroy(pattern);
  if (!sorted_) sorted_ = FcFontSetCreate();
  return sorted_;
}

int TFaces::FaceFor(char32_t c) {
  if (FT_Get_Char_Index(Face(0), c) != 0) return 0;
  if (const auto it = known_.find(c); it != known_.end()) return it->second;
  int found = 0;
  FcFontSet* fonts = Sorted();
  for (int i = 0; i < fonts->nfont && found == 0; ++i) {
    FcCharSet* charset = nullptr;
    FcChar8* file = nullptr;
    FcBool scalable = FcFalse;
    if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch ||
        !FcCharSetHasChar(charset, c) ||
        FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
        (FcPatternGetBool(fonts->fonts[i], FC_SCALABLE, 0, &scalable) == FcResultMatch &&
         !scalable))
      continue;
    TFontChoice font;
    font.file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &font.index);
    FcChar8* name = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch)
      font.family = reinterpret_cast<const char*>(name);
    for (int f = 1; f < Count() && found == 0; ++f)
      if (choices_[f].file == font.file && choices_[f].index == font.index) found = f;
    if (found == 0) {
      std::unique_ptr<TFtFace> face;
      try {
        face = std::make_unique<TFtFace>(lib_, font);
      } catch (const TTextMaskError&) {
        continue;  // a font fontconfig lists but FreeType cannot read
      }
      if (FT_Get_Char_Index(face->face, c) == 0) continue;
      Keep(std::move(face), font);
      found = Count() - 1;
    }
  }
  known_[c] = found;
  return found;
}

// Characters that take the font of the characters around them, so that a word is shaped whole.
bool FollowsNeighbours(char32_t c) {
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
    case HB_UNICODE_GENERAL_CATEGORY_SPACE_SEPARATOR:
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
      return true;
    default:
      return false;
  }
}

struct TGlyphDeleter {
  void operator()(FT_GlyphRec_* glyph) const { FT_Done_Glyph(glyph); }
};
using TGlyphPtr = std::unique_ptr<FT_GlyphRec_, TGlyphDeleter>;

// ---- layout -----------------------------------------------------------------------------------

// Everything in 1/64 pixel, y down from the first line's baseline.
struct TLayout {
  std::vector<TPlacedGlyph> glyphs;
  std::vector<TGlyphPtr> outlines;  // one per glyph, already bold and slanted as asked
  long inkX0 = 0, inkY0 = 0, inkX1 = 0, inkY1 = 0;
  bool missing = false;
  bool Ink() const { return inkX1 > inkX0 && inkY1 > inkY0; }
};

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else if (c == '\t')
      lines.back() += ' ';
    else if (c != '\r')
      lines.back() += c;
  }
  return lines;
}

// Synthetic bold and italic, as the outline of a font that lacks the style.
void Stylise(FT_Outline& outline, const TFontChoice& font, FT_Face face) {
  if (font.embolden)
    FT_Outline_Embolden(&outline, FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24);
  if (font.slant) {
    FT_Matrix shear{0x10000, 0x3333, 0, 0x10000};  // x += 0.2 y
    FT_Outline_Transform(&outline, &shear);
  }
}

TGlyphPtr LoadOutline(FT_Face face, unsigned glyphId, const TFontChoice& font) {
  if (FT_Load_Glyph(face, glyphId, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return nullptr;
  FT_Glyph glyph = nullptr;
  if (FT_Get_Glyph(face->glyph, &glyph)) return nullptr;
  TGlyphPtr owned(glyph);
  Stylise(reinterpret_cast<FT_OutlineGlyph>(glyph)->outline, font, face);
  return owned;
}

void AddInk(TLayout& layout, const FT_Outline& outline, long x, long y) {
  if (outline.n_points == 0) return;
  FT_BBox box;
  FT_Outline_Get_BBox(const_cast<FT_Outline*>(&outline), &box);
  const long x0 = x + box.xMin, x1 = x + box.xMax, y0 = y - box.yMax, y1 = y - box.yMin;
  if (!layout.Ink()) {
    layout.inkX0 = x0, layout.inkX1 = x1, layout.inkY0 = y0, layout.inkY1 = y1;
    return;
  }
  layout.inkX0 = std::min(layout.inkX0, x0), layout.inkX1 = std::max(layout.inkX1, x1);
  layout.inkY0 = std::min(layout.inkY0, y0), layout.inkY1 = std::max(layout.inkY1, y1);
}

struct TShapedLine {
  std::vector<hb_glyph_info_t> info;
  std::vector<hb_glyph_position_t> pos;
  std::vector<int> face;  // per glyph, in TFaces
  long width = 0;
};

// Shapes bytes [from, to) of `line` (the rest is context) with one face and appends the glyphs.
void ShapeRun(hb_font_t* font, int face, const std::string& line, unsigned from, unsigned to,
              TShapedLine& shaped) {
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, line.data(), static_cast<int>(line.size()), from,
                     static_cast<int>(to - from));
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
  shaped.info.insert(shaped.info.end(), info, info + count);
  shaped.pos.insert(shaped.pos.end(), pos, pos + count);
  shaped.face.insert(shaped.face.end(), count, face);
  for (unsigned i = 0; i < count; ++i) shaped.width += pos[i].x_advance;
  hb_buffer_destroy(buffer);
}

// A run of the line's characters that one face draws: bytes [from, to).
struct TFontRun {
  int face;
  unsigned from, to;
};

// The line cut into runs by the face that has each character, in the order of the text;
// characters that follow their neighbours (spaces, marks) join the run before them.
struct TLineRuns {
  std::vector<TFontRun> runs;
  bool rightToLeft = false;
};

TLineRuns FontRuns(TFaces& faces, const std::string& line) {
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, line.data(), static_cast<int>(line.size()), 0,
                     static_cast<int>(line.size()));
  hb_buffer_guess_segment_properties(buffer);
  TLineRuns result;
  result.rightToLeft = hb_buffer_get_direction(buffer) == HB_DIRECTION_RTL;
  unsigned count = 0;
  const hb_glyph_info_t* chars = hb_buffer_get_glyph_infos(buffer, &count);  // not shaped yet
  std::vector<int> faceOf(count, -1);
  int last = -1, first = -1;
  for (unsigned i = 0; i < count; ++i) {
    if (!FollowsNeighbours(chars[i].codepoint)) faceOf[i] = faces.FaceFor(chars[i].codepoint);
    if (faceOf[i] < 0) faceOf[i] = last;
    last = faceOf[i];
    if (first < 0) first = last;
  }
  for (unsigned i = 0; i < count; ++i) {
    const int face = faceOf[i] < 0 ? std::max(first, 0) : faceOf[i];
    const unsigned to = i + 1 < count ? chars[i + 1].cluster : static_cast<unsigned>(line.size());
    if (!result.runs.empty() && result.runs.back().face == face)
      result.runs.back().to = to;
    else
      result.runs.push_back({face, result.runs.empty() ? 0u : chars[i].cluster, to});
  }
  hb_buffer_destroy(buffer);
  if (result.runs.empty()) result.runs.push_back({0, 0, static_cast<unsigned>(line.size())});
  return result;
}

// The line shaped run by run, each with its face; on a right-to-left line the runs are placed
// from right to left.
TShapedLine ShapeLine(const std::vector<hb_font_t*>& fonts, const std::string& line,
                      TLineRuns runs) {
  if (runs.rightToLeft) std::reverse(runs.runs.begin(), runs.runs.end());
  TShapedLine shaped;
  for (const TFontRun& run : runs.runs)
    ShapeRun(fonts[run.face], run.face, line, run.from, run.to, shaped);
  return shaped;
}

// Shapes every line at `size` pixels per em and places the lines under each other, aligned
// within the widest one.
TLayout LayOut(TFaces& faces, const std::vector<std::string>& lines, double size,
               TTextAlign align) {
  std::vector<TLineRuns> runs;
  for (const std::string& line : lines) runs.push_back(FontRuns(faces, line));  // opens faces
  for (int f = 0; f < faces.Count(); ++f)
    if (FT_Set_Char_Size(faces.Face(f), 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72))
      throw TTextMaskError("the font cannot be drawn at %1 pixels per em",
                           {std::to_string(std::lround(size))});
  std::vector<hb_font_t*> fonts;
  for (int f = 0; f < faces.Count(); ++f) {
    fonts.push_back(hb_ft_font_create_referenced(faces.Face(f)));
    hb_ft_font_set_load_flags(fonts.back(), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
  }
  std::vector<TShapedLine> shaped;
  long widest = 0;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    shaped.push_back(ShapeLine(fonts, lines[l], runs[l]));
    widest = std::max(widest, shaped.back().width);
  }
  for (hb_font_t* font : fonts) hb_font_destroy(font);
  const FT_Face face = faces.Face(0);
  const long lineHeight = FT_MulFix(face->height, face->size->metrics.y_scale);
  TLayout layout;
  for (std::size_t l = 0; l < shaped.size(); ++l) {
    const TShapedLine& s = shaped[l];
    long x = align == TTextAlign::Left    ? 0
             : align == TTextAlign::Right ? widest - s.width
                                          : (widest - s.width) / 2;
    const long baseline = static_cast<long>(l) * lineHeight;
    for (std::size_t i = 0; i < s.info.size(); ++i) {
      const long gx = x + s.pos[i].x_offset, gy = baseline - s.pos[i].y_offset;
      x += s.pos[i].x_advance;
      if (s.info[i].codepoint == 0) layout.missing = true;
      const int f = s.face[i];
      TGlyphPtr outline = LoadOutline(faces.Face(f), s.info[i].codepoint, faces.Choice(f));
      if (outline)
        AddInk(layout, reinterpret_cast<FT_OutlineGlyph>(outline.get())->outline, gx, gy);
      layout.glyphs.push_back(
          {s.info[i].codepoint, s.info[i].cluster, static_cast<int>(l), f, gx, gy});
      layout.outlines.push_back(std::move(outline));
    }
  }
  return layout;
}

// The font size that makes the text span kTextFitShare of the mask's width, or of its height when
// that is the tighter limit; measured at a large size, where the outlines scale linearly.
double FitSize(TFaces& faces, const std::vector<std::string>& lines, const TTextMaskSpec& spec) {
  constexpr double kProbe = 256;
  const TLayout probe = LayOut(faces, lines, kProbe, spec.Align);
  if (!probe.Ink()) throw TTextMaskError("the text has nothing to show");
  const double inkW = (probe.inkX1 - probe.inkX0) / 64.0, inkH = (probe.inkY1 - probe.inkY0) / 64.0;
  const double fit =
      kProbe * std::min(kTextFitShare * spec.Width / inkW, kTextFitShare * spec.Height / inkH);
  // A tiny mark (a dot) in a large mask would ask for more than a font can be scaled to; it
  // stays at the largest size and covers less of the mask.
  return std::min(fit, static_cast<double>(kMaxTextFontSize));
}

// ---- rasterising ------------------------------------------------------------------------------

// Passes progress on and stops the work when the caller cancels.
struct TWatchPoint {
  const TTextMaskWatch& watch;
  void At(int percent) const {
    if (watch.Cancelled && watch.Cancelled()) throw TTextMaskCancelled();
    if (watch.Progress) watch.Progress(percent);
  }
};

// Coverage 0..255 of the pixels of a box of the mask, the box holding all the ink.
struct TCanvas {
  std::vector<std::uint8_t> coverage;
  int x0 = 0, y0 = 0, width = 0, height = 0;
};

void AddSpans(int y, int count, const FT_Span* spans, void* user) {
  TCanvas& canvas = *static_cast<TCanvas*>(user);
  std::uint8_t* row = canvas.coverage.data() + static_cast<std::size_t>(y) * canvas.width;
  for (int i = 0; i < count; ++i) {
    std::uint8_t* p = row + spans[i].x;
    for (int n = 0; n < spans[i].len; ++n) p[n] = std::max(p[n], spans[i].coverage);
  }
}

// The layout moved by (dx, dy) 1/64 pixel onto a width x height mask, drawn into a canvas over its
// ink box grown by a pixel of background each side (the edge transform needs that ring).
TCanvas Rasterise(FT_Library lib, TLayout& layout, long dx, long dy, int width, int height,
                  const TWatchPoint& watch) {
  TCanvas canvas;
  canvas.x0 = std::max(0L, ((layout.inkX0 + dx) >> 6) - 1);
  canvas.y0 = std::max(0L, ((layout.inkY0 + dy) >> 6) - 1);
  canvas.width =
      static_cast<int>(std::min<long>(width, ((layout.inkX1 + dx + 63) >> 6) + 1)) - canvas.x0;
  canvas.height =
      static_cast<int>(std::min<long>(height, ((layout.inkY1 + dy + 63) >> 6) + 1)) - canvas.y0;
  canvas.coverage.assign(static_cast<std::size_t>(canvas.width) * canvas.height, 0);
  const FT_Matrix flip{0x10000, 0, 0, -0x10000};  // outlines have y up, the mask y down
  for (std::size_t i = 0; i < layout.glyphs.size(); ++i) {
    watch.At(10 + static_cast<int>(30 * i / layout.glyphs.size()));
    if (!layout.outlines[i]) continue;
    FT_Outline& outline = reinterpret_cast<FT_OutlineGlyph>(layout.outlines[i].get())->outline;
    FT_Outline_Transform(&outline, &flip);
    FT_Outline_Translate(&outline, layout.glyphs[i].X + dx - canvas.x0 * 64L,
                         layout.glyphs[i].Y + dy - canvas.y0 * 64L);
    FT_Raster_Params params{};
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = AddSpans;
    params.user = &canvas;
    params.clip_box = {0, 0, canvas.width, canvas.height};
    FT_Outline_Render(lib, &outline, &params);
  }
  return canvas;
}

// ---- the edge ---------------------------------------------------------------------------------

std::uint16_t Level16(double depth) {
  return static_cast<std::uint16_t>(std::clamp(depth, 0.0, 255.0) * 257.0 + 0.5);
}

// The depth of a text pixel by its squared distance to the background, for every squared
// distance up to `largest` (the distances of a pixel grid are whole squares).
std::vector<std::uint16_t> SlopeLevels(const TTextMaskSpec& spec, double edge,
                                       std::uint32_t largest) {
  const double span = spec.TextDepth - spec.BackgroundDepth;
  std::vector<std::uint16_t> levels(static_cast<std::size_t>(largest) + 1);
  for (std::size_t q = 0; q < levels.size(); ++q) {
    const double t = std::min(std::sqrt(static_cast<double>(q)), edge) / edge;
    const double u = 1.0 - t;
    const double rise = spec.Profile == TEdgeProfile::Bevel ? t : std::sqrt(1.0 - u * u);
    levels[q] = Level16(spec.BackgroundDepth + span * rise);
  }
  return levels;
}

// Fills mask.Depth from the coverage: half-covered pixels belong to the text. Flat gives them the
// text's depth; the slopes rise with the exact distance to the nearest background pixel.
void ShapeEdges(const TTextMaskSpec& spec, const TCanvas& canvas, TTextMask& mask,
                const TWatchPoint& watch) {
  const int w = spec.Width, bw = canvas.width, bh = canvas.height;
  mask.Depth.assign(static_cast<std::size_t>(w) * spec.Height, Level16(spec.BackgroundDepth));
  std::vector<std::uint8_t> inside(canvas.coverage.size());
  bool any = false;
  for (std::size_t i = 0; i < inside.size(); ++i) any |= (inside[i] = canvas.coverage[i] >= 128);
  if (!any) throw TTextMaskError("the text leaves no mark at this size");
  auto target = [&](int x, int y) {
    return mask.Depth.data() + static_cast<std::size_t>(y + canvas.y0) * w + x + canvas.x0;
  };
  if (spec.Profile == TEdgeProfile::Flat) {
    const std::uint16_t text = Level16(spec.TextDepth);
    for (int y = 0; y < bh; ++y)
      for (int x = 0; x < bw; ++x)
        if (inside[static_cast<std::size_t>(y) * bw + x]) *target(x, y) = text;
    return;
  }
  int row = 0;
  const std::vector<std::uint32_t> d2 = SquaredDistanceToOutside(
      inside, bw, bh, [&] { watch.At(40 + 55 * row++ / std::max(bh, 1)); });
  const std::uint32_t largest = *std::max_element(d2.begin(), d2.end());
  const double edge = spec.Edge > 0 ? spec.Edge : std::sqrt(static_cast<double>(largest));
  const std::vector<std::uint16_t> levels = SlopeLevels(spec, edge, largest);
  for (int y = 0; y < bh; ++y) {
    const std::uint32_t* row = d2.data() + static_cast<std::size_t>(y) * bw;
    std::uint16_t* out = target(0, y);
    for (int x = 0; x < bw; ++x)
      if (row[x]) out[x] = levels[row[x]];
  }
}

// Line breaks and tabs lay out the text; every other control character would be an empty box.
bool IsControl(char32_t c) {
  return (c < 0x20 && c != '\n' && c != '\t' && c != '\r') || (c >= 0x7F && c <= 0x9F);
}

void CheckText(const std::string& text) {
  int characters = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto [code, length] = NextCodePoint(text, i);
    if (code == kBadCodePoint) throw TTextMaskError("the text is not valid UTF-8");
    if (IsControl(code))
      throw TTextMaskError("the text holds a control character, which has no sign");
    if (++characters > kMaxTextLength)
      throw TTextMaskError("the text is longer than %1 characters",
                           {std::to_string(kMaxTextLength)});
    i += length;
  }
  if (BlankMaskText(text)) throw TTextMaskError("the text is empty");
}

void CheckSpec(const TTextMaskSpec& spec) {
  CheckText(spec.Text);
  if (spec.Width < kMinTextMaskSide || spec.Height < kMinTextMaskSide ||
      spec.Width > kMaxTextMaskSide || spec.Height > kMaxTextMaskSide)
    throw TTextMaskError("the mask size %1x%2 is outside %3 to %4 pixels a side",
                         {std::to_string(spec.Width), std::to_string(spec.Height),
                          std::to_string(kMinTextMaskSide), std::to_string(kMaxTextMaskSide)});
  auto depthOk = [](int d) { return d >= 0 && d <= 255; };
  if (!depthOk(spec.TextDepth) || !depthOk(spec.BackgroundDepth))
    throw TTextMaskError("depths must lie between 0 and 255");
  if (spec.TextDepth == spec.BackgroundDepth)
    throw TTextMaskError(
        "the text and the background have the same depth: the text would not show");
  if (spec.FontSize < 0 || spec.FontSize > kMaxTextFontSize)
    throw TTextMaskError("the font size must lie between 1 and %1 pixels, or be 0 to fit",
                         {std::to_string(kMaxTextFontSize)});
  if (spec.Edge < 0 || spec.Edge > kMaxTextMaskSide)
    throw TTextMaskError("the edge must lie between 0 and %1 pixels",
                         {std::to_string(kMaxTextMaskSide)});
}

}  // namespace

bool BlankMaskText(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

TTextMask MakeTextMask(const TTextMaskSpec& spec, const TTextMaskWatch& watching) {
  const TWatchPoint watch{watching};
  CheckSpec(spec);
  TFontChoice font = ChooseFont(spec);
  TFtLibrary lib;
  TFaces faces(lib.lib, font, spec);
  const std::vector<std::string> lines = SplitLines(spec.Text);
  watch.At(0);
  const double size = spec.FontSize > 0 ? spec.FontSize : FitSize(faces, lines, spec);
  if (size < 1) throw TTextMaskError("the mask is too small for this text");
  watch.At(5);
  TLayout layout = LayOut(faces, lines, size, spec.Align);
  if (!layout.Ink()) throw TTextMaskError("the text has nothing to show");
  const long inkW = layout.inkX1 - layout.inkX0, inkH = layout.inkY1 - layout.inkY0;
  if (inkW > spec.Width * 64L || inkH > spec.Height * 64L)
    throw TTextMaskError(
        "the text needs %1x%2 pixels at size %3 and does not fit the mask %4x%5: choose a "
        "smaller size or fit it",
        {std::to_string((inkW + 63) / 64), std::to_string((inkH + 63) / 64),
         std::to_string(std::lround(size)), std::to_string(spec.Width),
         std::to_string(spec.Height)});
  // The ink centred on the mask, on whole pixels so equal inputs give equal masks.
  const long dx = ((spec.Width * 64L - inkW) / 2 - layout.inkX0) & ~63L;
  const long dy = ((spec.Height * 64L - inkH) / 2 - layout.inkY0) & ~63L;
  const TCanvas canvas = Rasterise(lib.lib, layout, dx, dy, spec.Width, spec.Height, watch);
  TTextMask mask;
  mask.Width = spec.Width;
  mask.Height = spec.Height;
  ShapeEdges(spec, canvas, mask, watch);
  watch.At(100);
  mask.FontFile = font.file;
  mask.FontIndex = font.index;
  mask.FontFamily = font.family;
  mask.FontSubstituted = font.substituted;
  mask.MissingGlyphs = layout.missing;
  for (int f = 1; f < faces.Count(); ++f) mask.FallbackFonts.push_back(faces.Choice(f).file);
  mask.FontSize = size;
  for (TPlacedGlyph& g : layout.glyphs) g.X += dx, g.Y += dy;
  mask.Glyphs = std::move(layout.glyphs);
  return mask;
}

TDIB TextMaskPicture(const TTextMask& mask) {
  TDIB picture;
  picture.SetColorTable(GreyRamp());
  picture.SetSize(mask.Width, mask.Height, 8);
  for (int y = 0; y < mask.Height; ++y) {
    std::uint8_t* row = picture.ScanLine(y);
    const std::uint16_t* depth = mask.Depth.data() + static_cast<std::size_t>(y) * mask.Width;
    for (int x = 0; x < mask.Width; ++x) row[x] = static_cast<std::uint8_t>((depth[x] + 128) / 257);
  }
  return picture;
}
