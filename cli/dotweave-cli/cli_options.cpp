/*
 * Turns dotweave-cli's argument list into a TRenderOptions and the command to run. ParseArguments
 * walks the arguments once: it first gives each option to the parser for the pair or text command,
 * then to the options the commands share, and it collects everything else as the single positional
 * argument. After the loop come the checks that need the whole command line, such as the pair
 * layout against the output type, --edge against the profile, the animate output container and the
 * --quality range. Bad numbers and choices throw TBadValueError, and a command line that does not
 * fit throws TUsageError.
 */
#include "cli_options.h"

#include <functional>
#include <initializer_list>
#include <sstream>

#include "engine/pairs/pair_layouts.h"
#include "platform/picture_file.h"
#include "platform/video_files.h"

const char kUsage[] =
    "usage: dotweave-cli render MASK -o OUT [--texture FILE] [--config FILE] "
    "[--set KEY=VALUE]... [--blend] [--quality N] [--progress]\n"
    "       dotweave-cli animate INPUT -o OUT.avi|.mp4|.webm|.mkv|.gif [--texture FILE] [--config FILE] "
    "[--set KEY=VALUE]... [--blend] [--fps N] [--codec FOURCC] [--quality N] [--progress]\n"
    "       dotweave-cli pair MASK --image PICTURE -o OUT [--layout L] [--strength PCT] "
    "[--views N] [--fps N] [--config FILE] [--set KEY=VALUE]... [--quality N]\n"
    "       dotweave-cli text TEXT -o MASK.png [--size WxH] [--font FAMILY] [--font-size PX|fit] "
    "[--bold] [--italic] [--align left|center|right] [--depth N] [--background N] "
    "[--profile flat|bevel|round] [--edge PX] [--config FILE] [--set KEY=VALUE]...";

// The ranges given in this help must match the bounds the parsers below use: --fps 1..100, --views
// 2..60, --strength 0.1..100, --depth and --background 0..255, and --quality 5..100 for pictures
// or 1..100 for videos.
const char kHelp[] =
    "dotweave-cli: renders a stereogram, or an animated one, from depth masks without a\n"
    "window; or, from a depth mask and a picture of the scene, a stereo pair, an anaglyph\n"
    "or a wiggle; and makes depth masks that hide a text.\n"
    "\n"
    "usage: dotweave-cli render MASK -o OUT [options]\n"
    "       dotweave-cli animate INPUT -o OUT.avi|.mp4|.webm|.mkv|.gif [options]\n"
    "       dotweave-cli pair MASK --image PICTURE -o OUT [options]\n"
    "       dotweave-cli text TEXT -o MASK.png [options]\n"
    "\n"
    "  MASK               depth mask (BMP, DIB, JPEG, GIF or PNG, told apart by content);\n"
    "                     grey = nearness\n"
    "  INPUT              animated depth mask: a video (.avi, .mp4, .m4v, .mkv, .webm, .mov,\n"
    "                     animated .gif; each frame's luma is the mask, 16-bit grey rounded\n"
    "                     to 8 bits, frames of another size fitted like any mask), or the\n"
    "                     first file of a BMP sequence (NAME0000.bmp, NAME0001.bmp, ... up\n"
    "                     to the first gap)\n"
    "  TEXT               text: the words to hide; a line break, or \\n, starts a new line;\n"
    "                     any script, right-to-left included\n"
    "  -o, --output OUT   the stereogram to write; the extension chooses the format:\n"
    "                     .bmp (8-bit with palette or 24-bit), .jpg or .jpeg (progressive,\n"
    "                     quality \"JpegQual\"), .png; for animate a video with one\n"
    "                     stereogram per input frame: .avi (codec of --codec), .mp4 (H.264,\n"
    "                     4:2:0, plays in browsers; an odd last column or row is dropped),\n"
    "                     .webm (VP9), .mkv (lossless FFV1), .gif (loops for ever; 8-bit\n"
    "                     pictures kept exactly, 24-bit ones get one palette of 256 colours\n"
    "                     for the whole animation, never dithered); for text the 8-bit\n"
    "                     depth mask, .png or .bmp\n"
    "  --texture FILE     texture picture for the pattern (\"FonFileName\"); needed unless\n"
    "                     random dots are on (--set Randm=1)\n"
    "  --config FILE      settings file in the form of \"Dotweave.cfg\": sections \"Options\",\n"
    "                     \"Colors\" and \"Blending\"\n"
    "  --set KEY=VALUE    a setting as if it stood in section \"Options\" of the settings\n"
    "                     file, applied after --config; SECTION.KEY=VALUE for another\n"
    "                     section (--set Blending.Volume=30, --set Colors.255=255).\n"
    "                     May be given many times; later ones win\n"
    "                     --set GuideDots=1 adds a white band on top with two dots one\n"
    "                     period apart to help the eyes find the picture, =2 two\n"
    "                     triangles; 0, the default, adds nothing\n"
    "                     --set OutputKind=1 makes render and animate write a stereo\n"
    "                     pair or anaglyph of the mask and the texture (the picture of\n"
    "                     the scene) instead: layout \"PairLayout\" (cross, parallel,\n"
    "                     over-under, anaglyph, anaglyph-plain; default cross), depth\n"
    "                     \"PairStrength\" in percent of the width (0, the default: the\n"
    "                     stereogram's own); 0 makes the stereogram\n"
    "  --blend            lay the blending effect of section \"Blending\" over the result\n"
    "  --quality N        render: JPEG quality in percent (5..100); 0, the default, keeps\n"
    "                     \"JpegQual\". animate: codec quality in percent (1..100) of the\n"
    "                     lossy codecs, .mp4 and .webm included; 0 keeps \"dwQuality\" of\n"
    "                     section \"Video\" (its 0: 75, every frame about 39 dB or better).\n"
    "                     pair: as render for pictures, as animate for videos\n"
    "  --fps N            animate: frames per second, 1..100 (default \"FrameRate\" of\n"
    "                     section \"Video\", 25). pair: of wiggle (default 6) or sweep (15)\n"
    "  --codec FOURCC     animate: codec by its four-character code (FFV1, HFYU, ULRG, X264,\n"
    "                     MJPG, H264, FMP4); default \"fccHandler\" of section \"Video\",\n"
    "                     uncompressed when none. .avi only: the other types have their\n"
    "                     own codec\n"
    "  --progress         show a progress bar on standard error\n"
    "  --image PICTURE    pair: the picture of the scene the mask belongs to (BMP, DIB,\n"
    "                     JPEG, GIF or PNG), stretched over the mask; the views have the\n"
    "                     mask's size. A 16-bit grey PNG mask keeps its 16 bits\n"
    "  --layout L         pair: cross (side by side, the right eye's view on the left, for\n"
    "                     crossed eyes; the default for pictures), parallel (left view on\n"
    "                     the left, for parallel eyes and stereo viewers), over-under (left\n"
    "                     view on top), anaglyph (red-cyan, least-squares colours with less\n"
    "                     ghosting), anaglyph-plain (red of the left view, green and blue\n"
    "                     of the right), wiggle (the two views in turn; the default for\n"
    "                     videos) or sweep (views from left to right and back). Pictures\n"
    "                     are written as .png, .jpg or .bmp; wiggle and sweep as .gif\n"
    "                     (loops forever) or .mp4 (the loop repeated for 3 seconds at least;\n"
    "                     .webm, .mkv and .avi too)\n"
    "  --strength PCT     pair: depth, as the stereogram's period in percent of the width,\n"
    "                     0.1..100 (default \"Base\" over \"PWidth\", 88 of 640: 13.75); the\n"
    "                     views differ as the stereogram's depth rule (\"DDepth\") says\n"
    "  --views N          pair: views of a sweep, 2..60 (default 8)\n"

    "  --size WxH         text: the mask's size, 16 to 8192 pixels a side (default the\n"
    "                     stereogram size of the settings, \"PWidth\" x \"PHeight\")\n"
    "  --font FAMILY      text: font family (default DejaVu Sans); when it is not\n"
    "                     installed the nearest font is used and named in a warning\n"
    "  --font-size PX|fit text: pixels per em; fit (the default) makes the text span 80%\n"
    "                     of the mask's width, or 80% of its height when that is tighter\n"
    "  --bold, --italic   text: the font's bold or italic style (made from the upright\n"
    "                     one when the font has none)\n"
    "  --align A          text: left, center (the default) or right, for several lines\n"
    "  --depth N          text: depth of the text, 0..255 (default 255, the nearest)\n"
    "  --background N     text: depth of the background, 0..255 (default 0, the farthest)\n"
    "  --profile P        text: the letters' edge: flat (the default; two depths), bevel\n"
    "                     (a straight slope) or round (a dome over the stroke)\n"
    "  --edge PX          text: width of the bevel or round slope in pixels; 0 (the\n"
    "                     default) spans the half width of the thickest stroke\n"
    "  --                 ends the options: what follows is TEXT, MASK or INPUT even\n"
    "                     when it starts with '-' (dotweave-cli text -o m.png -- -5 dB)\n"
    "  -h, --help         show this help\n"
    "\n"
    "Settings start from the defaults, then --config, then each --set in order; then the\n"
    "loading rules of the settings file apply (odd \"Base\" raised to even, the preset size of\n"
    "\"Resolution\" unless \"CustomRez\" is 1). Random dots start from the same seed every run,\n"
    "so the same command always writes the same picture; an animation's frames continue\n"
    "from one seed, frame after frame. The rows of a picture are shared over every core;\n"
    "OMP_NUM_THREADS=N in the environment limits that to N threads (the picture is the same).\n"
    "A text mask that does not fit at the given --font-size is refused; nothing is written.\n"
    "\n";

namespace {

// Splits at the first '=', so the value may itself contain '='. The dot is looked for only in the
// name, at its first occurrence. "Blending.Volume=30" gives {Blending, Volume, 30} and "Base=264"
// gives {Options, Base, 264}. An empty value such as "Randm=" is accepted.
TRenderOptions::TSetting ParseSetting(const std::string& text) {
  const std::size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0)
    throw TUsageError("--set needs KEY=VALUE, got '" + text + "'");
  std::string name = text.substr(0, eq);
  std::string section = "Options";
  const std::size_t dot = name.find('.');
  if (dot != std::string::npos) {
    section = name.substr(0, dot);
    name = name.substr(dot + 1);
    if (section.empty() || name.empty())
      throw TUsageError("--set needs SECTION.KEY=VALUE, got '" + text + "'");
  }
  return {section, name, text.substr(eq + 1)};
}

// Starting value at low - 1 means a failed stoi (not a number, or outside the int range) still
// fails the range test below.
int ParseNumber(const std::string& text, const std::string& option, int low, int high) {
  std::size_t used = 0;
  int value = low - 1;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
  }
  // used must cover the whole text, so "12abc" or "12 " is refused; stoi skips leading blanks, so
  // " 12" is taken as 12.
  if (used != text.size() || value < low || value > high)
    throw TBadValueError(option + " needs a number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", got '" + text + "'");
  return value;
}

// One of `names` (their position), or a usage error naming them.
int ParseChoice(const std::string& text, const std::string& option,
                std::initializer_list<const char*> names) {
  // Returns the matching name's position, which callers cast to an enum, so the names must be
  // listed in that enum's order.
  int i = 0;
  std::string list;
  for (const char* name : names) {
    if (text == name) return i;
    // Builds the list shown in the error: for {"flat", "bevel", "round"}, i++ yields 0, then 1,
    // then 2, which adds "", ", " and, because i is 3 on the last name, " or ", giving "flat,
    // bevel or round".
    list += (i++ ? (i == static_cast<int>(names.size()) ? " or " : ", ") : "") + std::string(name);
  }
  throw TBadValueError(option + " must be " + list + ", got '" + text + "'");
}

// Splits at the first 'x' or 'X': "1920x1080" gives 1920 and 1080, and "1920x" fails on its empty
// height. Both sides must lie between kMinTextMaskSide and kMaxTextMaskSide.
void ParseMaskSize(const std::string& text, TRenderOptions& options) {
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string::npos) throw TBadValueError("--size needs WxH, got '" + text + "'");
  options.text.Width = ParseNumber(text.substr(0, x), "--size", kMinTextMaskSide, kMaxTextMaskSide);
  options.text.Height =
      ParseNumber(text.substr(x + 1), "--size", kMinTextMaskSide, kMaxTextMaskSide);
  // Records that the size came from the command line, as opposed to the defaults.
  options.textSizeGiven = true;
}

// "\n" typed on a command line starts a new line as a real line break does.
std::string TextLines(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a backslash followed directly by 'n' becomes a line break; a backslash at the end, or
    // before any other character, is kept as it is.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The options only `text` takes; false for any other.
bool ParseTextOption(const std::string& a, const std::function<const std::string&()>& value,
                     TRenderOptions& options) {
  // value() is called only by the options that take an argument, and it moves the caller's index
  // past that argument; --bold and --italic take nothing.
  TTextMaskSpec& t = options.text;
  if (a == "--size")
    ParseMaskSize(value(), options);
  else if (a == "--font")
    t.Family = value();
  else if (a == "--font-size") {
    const std::string& v = value();
    // "fit" is stored as a font size of 0.
    t.FontSize = v == "fit" ? 0 : ParseNumber(v, "--font-size", 1, kMaxTextFontSize);
  } else if (a == "--bold")
    t.Bold = true;
  else if (a == "--italic")
    t.Italic = true;
  else if (a == "--align")
    t.Align = static_cast<TTextAlign>(ParseChoice(value(), "--align", {"left", "center", "right"}));
  else if (a == "--depth")
    t.TextDepth = ParseNumber(value(), "--depth", 0, 255);
  else if (a == "--background")
    t.BackgroundDepth = ParseNumber(value(), "--background", 0, 255);
  else if (a == "--profile")
    t.Profile = static_cast<TEdgeProfile>(ParseChoice(value(), "--profile", {"flat", "bevel", "round"}));
  else if (a == "--edge") {
    t.Edge = ParseNumber(value(), "--edge", 0, kMaxTextMaskSide);
    // Recorded so that ParseArguments can refuse --edge with a flat profile once all options are
    // read, whatever order they were given in.
    options.textEdgeGiven = true;
  } else
    return false;
  return true;
}

// Only the length is checked here; whether the codec exists is checked later, when the output is
// an AVI, and results only in a warning.
std::string ParseCodec(const std::string& text) {
  if (text.size() != 4)
    throw TBadValueError("--codec: expected four characters, got '" + text + "'");
  return text;
}

// Uses default stream formatting, so 0.1 prints as "0.1" and 100 as "100" instead of to_string's
// "0.100000".
std::string FormatDecimal(double v) {
  std::ostringstream text;
  text << v;
  return text.str();
}

// Joins the known layout names with ", " for the error message.
std::string PairLayoutList() {
  std::string list;
  for (const std::string& name : PairLayoutNames()) list += (list.empty() ? "" : ", ") + name;
  return list;
}

double ParseDecimal(const std::string& text, const std::string& option, double low, double high) {
  std::size_t used = 0;
  double value = low - 1;
  try {
    value = std::stod(text, &used);
  } catch (const std::exception&) {
  }
  // The negated range test also rejects a NaN, for example from the text "nan", because every
  // comparison with a NaN is false.
  if (used != text.size() || !(value >= low && value <= high))
    throw TBadValueError(option + " needs a number from " + FormatDecimal(low) + " to " +
                         FormatDecimal(high) + ", got '" + text + "'");
  return value;
}

// The options only `pair` takes; false for any other. The stereogram's pattern and progress
// options mean nothing to it.
bool ParsePairOption(const std::string& a, const std::function<const std::string&()>& value,
                     TRenderOptions& options) {
  if (a == "--image") {
    options.image = value();
  } else if (a == "--layout") {
    TPairLayout layout;
    // The layout is validated here but kept as text; CheckPairOptions parses it again once a
    // default may have been filled in.
    options.layout = value();
    if (!ParsePairLayout(options.layout, layout))
      throw TBadValueError("--layout must be one of " + PairLayoutList() + ", got '" +
                           options.layout + "'");
  } else if (a == "--strength") {
    options.strength = ParseDecimal(value(), "--strength", 0.1, 100);
  } else if (a == "--views") {
    options.views = ParseNumber(value(), "--views", 2, 60);
  } else if (a == "--fps") {
    // Handled here because the shared branch of ParseArguments takes --fps only for animate.
    options.fps = ParseNumber(value(), "--fps", 1, 100);
  } else if (a == "--texture" || a == "--blend" || a == "--progress" || a == "--codec") {
    throw TUsageError("unknown option '" + a + "' for pair");
  } else {
    return false;
  }
  return true;
}

// The layout follows the output's kind: pictures for the still ones, videos for the moving ones.
void CheckPairOptions(TRenderOptions& options) {
  if (options.image.empty()) throw TUsageError("no picture given (--image PICTURE)");
  // A .gif output counts as a video through this test, so the picture test below refuses a GIF
  // only as a still.
  const bool video = VideoContainerOfName(options.output) != TVideoContainer::None;
  const TPictureFormat picture = PictureFormatOfName(options.output);
  if (!video && (picture == TPictureFormat::Unknown || picture == TPictureFormat::Gif))
    throw TUsageError("the output must end in .png, .jpg or .bmp, or for motion in .gif or .mp4: " +
                      options.output);
  // Defaults to wiggle for a video output and cross for a picture output.
  if (options.layout.empty()) options.layout = video ? "wiggle" : "cross";
  TPairLayout layout = TPairLayout::kCross;
  // The result is not checked because the layout is either the default or was already validated
  // while parsing.
  ParsePairLayout(options.layout, layout);
  const bool motion = IsMotionLayout(layout);
  if (motion && !video)
    throw TUsageError("--layout " + options.layout + " moves: the output must end in .gif or .mp4");
  if (!motion && video)
    throw TUsageError("--layout " + options.layout +
                      " is a picture: the output must end in .png, .jpg or .bmp");
  // --views goes only with the sweep layout, and --fps only with a moving layout.
  if (options.views > 0 && layout != TPairLayout::kSweep)
    throw TUsageError("--views is for --layout sweep");
  if (options.fps > 0 && !motion) throw TUsageError("--fps is for --layout wiggle or sweep");
}

// A picture's JPEG quality starts at 5; a video codec's at 1; 0 keeps the setting.
void CheckQuality(int quality, bool video) {
  // For example, --quality 3 is refused for render (lowest 5) but taken for animate (lowest 1); 0
  // is always taken.
  const int lowest = video ? 1 : 5;
  if (quality > 0 && quality < lowest)
    throw TBadValueError("--quality needs 0 or a number from " + std::to_string(lowest) +
                         " to 100 for " + (video ? "a video" : "a picture") + ", got " +
                         std::to_string(quality));
}

}  // namespace

// args holds the arguments after the program name, so args[0] is the command; help is recognised
// first, even with nothing else given.
TCommand ParseArguments(const std::vector<std::string>& args, TRenderOptions& options) {
  if (args.empty()) throw TUsageError("no command given");
  if (args[0] == "-h" || args[0] == "--help" || args[0] == "help") return TCommand::Help;
  if (args[0] != "render" && args[0] != "animate" && args[0] != "pair" && args[0] != "text")
    throw TUsageError("unknown command '" + args[0] + "'");
  const bool animate = args[0] == "animate", pair = args[0] == "pair", text = args[0] == "text";
  // The name of the positional argument, used in the errors about it being missing or repeated.
  const std::string input = animate ? "INPUT" : text ? "TEXT" : "MASK";
  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // After "--" every argument is TEXT, MASK or INPUT, even one that starts with '-'.
    if (optionsEnded || a == "--") {
      if (optionsEnded) positional.push_back(a);
      optionsEnded = true;
      continue;
    }
    // Throws if the option is the last argument; otherwise it advances i, so the value is not read
    // again as a positional argument.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw TUsageError(a + " needs a value");
      return args[++i];
    };
    // Help given anywhere before an error returns at once, and none of the checks after the loop
    // run.
    if (a == "-h" || a == "--help") return TCommand::Help;
    // The command-specific parsers go first, so pair's own --fps and its refusal of --texture and
    // the other stereogram options take effect before the shared branch.
    if (pair && ParsePairOption(a, value, options)) continue;
    if (text && ParseTextOption(a, value, options)) continue;
    if (a == "-o" || a == "--output")
      options.output = value();
    else if (a == "--config")
      options.config = value();
    else if (a == "--set")
      options.settings.push_back(ParseSetting(value()));
    else if (!text && a == "--texture")
      options.texture = value();
    else if (!text && a == "--quality")
      options.quality = ParseNumber(value(), "--quality", 0, 100);
    else if (animate && a == "--fps")
      options.fps = ParseNumber(value(), "--fps", 1, 100);
    else if (animate && a == "--codec")
      options.codec = ParseCodec(value());
    else if (!text && a == "--blend")
      options.blend = true;
    else if (!text && a == "--progress")
      options.progress = true;
    else if (a.size() > 1 && a[0] == '-')
      throw TUsageError("unknown option '" + a + "'");
    else
      positional.push_back(a);
  }
  // Exactly one positional argument is needed: the mask, the animation input or the text.
  if (positional.size() != 1)
    throw TUsageError(positional.empty() ? "no " + input + " given"
                                         : "more than one " + input + " given");
  options.mask = positional[0];
  if (options.output.empty()) throw TUsageError("no output given (-o OUT)");
  if (pair) {
    CheckPairOptions(options);
    CheckQuality(options.quality, VideoContainerOfName(options.output) != TVideoContainer::None);
    return TCommand::Pair;
  }
  if (text) {
    // This is checked after the loop because --profile may come after --edge.
    if (options.textEdgeGiven && options.text.Profile == TEdgeProfile::Flat)
      throw TUsageError("--edge is for --profile bevel or round: a flat text has no slope");
    // The positional argument holds the words themselves, not a file, so it moves into the text
    // spec and the mask is cleared.
    options.text.Text = TextLines(positional[0]);
    options.mask.clear();
    return TCommand::Text;
  }
  // The output's extension must name a video container; for example, "out.png" is refused for
  // animate.
  if (animate && VideoContainerOfName(options.output) == TVideoContainer::None)
    throw TUsageError(
        "animate writes a video: the output must end in .avi, .mp4, .webm, .mkv or .gif");
  // Only animate ever sets codec, so this check can only fail for an animate run that writes a
  // non-AVI output.
  if (!options.codec.empty() && VideoContainerOfName(options.output) != TVideoContainer::Avi)
    throw TUsageError("--codec applies to .avi output only: the other types have their own codec");
  // animate uses the video quality range and render uses the picture range.
  CheckQuality(options.quality, animate);
  return animate ? TCommand::Animate : TCommand::Render;
}
