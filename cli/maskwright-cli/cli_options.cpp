/*
 * Parses the maskwright-cli command line into a TCliOptions. The first word picks render, view or
 * export; a word not starting with '-' is the model, --progress stands alone, and every other
 * option takes a value either after '=' or as the next argument. ApplyValue checks each option
 * against the command: render and view take rotations and moves as steps in the order given, and
 * export takes the animation options. Each number is range-checked as it is read, and the checks
 * that need the whole line come last.
 */
#include "cli_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/video_files.h"

const char* const kUsage =
    "usage: maskwright-cli render MODEL -o MASK.bmp [--size WxH] [--rotate X,Y,Z]... "
    "[--move DX,DY,DZ]... [--progress]\n"
    "       maskwright-cli view MODEL -o PICTURE.png [--size WxH] [--rotate X,Y,Z]... "
    "[--move DX,DY,DZ]...\n"
    "       maskwright-cli export MODEL -o OUT[.bmp]|OUT.avi|.mp4|.webm|.mkv|.gif [--size WxH] "
    "[--frames N] "
    "[--turns X,Y,Z] [--scale-by xz] [--fps N] [--codec FOURCC] [--quality N] [--progress]\n";

const char* const kHelpText =
    "Renders 8-bit depth masks (grey level = nearness) from 3D models: 3DS, OBJ, STL, PLY,\n"
    "glTF/GLB, FBX, COLLADA (.dae) and every other format listed under \"Model files\".\n"
    "\n"
    "Commands:\n"
    "  render MODEL -o MASK.bmp   one depth mask of the model; the extension chooses the\n"
    "                             format (.bmp, .png; .jpg loses depth detail)\n"
    "  view MODEL -o PICTURE.png  the shaded view of the model, in colour, exactly on the\n"
    "                             mask that render makes with the same options: each pixel\n"
    "                             lies where its depth lies, the background is black (for\n"
    "                             stereo pairs, anaglyphs and wiggles); .png, .bmp or .jpg\n"
    "  export MODEL -o OUT.bmp    a turning animation as the BMP sequence OUT0000.bmp,\n"
    "                             OUT0001.bmp, ... (-o OUT writes the same); Dotweave\n"
    "                             reads it from OUT0000.bmp\n"
    "  export MODEL -o OUT.avi    the same animation as the frames of an AVI file; .mp4\n"
    "                             (H.264 4:2:0, plays in browsers), .webm (VP9), .mkv\n"
    "                             (lossless FFV1, one grey plane) and .gif (looping, the\n"
    "                             greys kept exactly) write those types instead\n"
    "\n"
    "Options:\n"
    "  -o, --output FILE    file to write (required)\n"
    "  --size WxH           mask size, 100..10000 each (default 640x480)\n"
    "  --rotate X,Y,Z       render, view: one turn of 0.05 rad about the axis (X, Y, Z);\n"
    "                       repeat to turn further\n"
    "  --move DX,DY,DZ      render, view: move the model by (DX, DY, DZ) scene units (+z\n"
    "                       is away from the observer); turns and moves apply in the\n"
    "                       order given\n"
    "  --frames N           export: number of frames, 2..10000 (default 60)\n"
    "  --turns X,Y,Z        export: turns per cycle about each axis, -100..100 each\n"
    "                       (default 0,1,0)\n"
    "  --scale-by AXES      export: the extents (letters of xyz, or none) that fix the depth\n"
    "                       range of the whole animation (default xz)\n"
    "  --fps N              export to a video: frames per second, 1..1000 (default 25)\n"
    "  --codec FOURCC       export to .avi: codec by its four-character code (FFV1, HFYU,\n"
    "                       ULRG, X264, MJPG, H264, FMP4); uncompressed when not given;\n"
    "                       .avi only: the other types have their own codec\n"
    "  --quality N          export to a video: quality of the lossy codecs (MJPG, H264,\n"
    "                       FMP4 in .avi; .mp4, .webm) in percent, 1..100; 0 (the default)\n"
    "                       gives a good picture\n"
    "  --progress           show a progress bar on standard error\n"
    "  -h, --help           show this help\n";

namespace {

// Returns one more part than there are commas and keeps empty parts: "1,,2" gives "1", "", "2",
// and "" gives one empty part. On the last part find gives npos, and substr clamps the count to
// the rest of the text.
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const auto comma = text.find(',', start);
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

// strtod must consume the whole text, leave errno at 0 and give a finite value of magnitude at
// most 1e6; "1e7", "nan", "3x" and an empty text are all refused with the same message.
float ParseFloat(const std::string& text, const std::string& option) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(v) || std::fabs(v) > 1e6)
    throw TBadValueError(option + ": not a number: '" + text + "'");
  return static_cast<float>(v);
}

// Read as a long and bounded by lo and hi before the cast, so the cast to int never truncates; a
// text beyond the range of long sets errno and is refused.
int ParseInt(const std::string& text, const std::string& option, int lo, int hi) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || v < lo || v > hi)
    throw TBadValueError(option + ": expected a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi) + ", got '" + text + "'");
  return static_cast<int>(v);
}

// Exactly three parts: "1,2" or "1,2,3,4" is refused here, and the caller parses each part.
std::vector<std::string> Triple(const std::string& text, const std::string& option) {
  auto parts = SplitCommas(text);
  if (parts.size() != 3) throw TBadValueError(option + ": expected three values X,Y,Z");
  return parts;
}

// Splits at the first x or X: "640x480" gives 640 and 480; "640" has no x and is refused, and
// "x480" leaves an empty width that ParseInt refuses.
void ParseSize(const std::string& text, TCliOptions& o) {
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos) throw TBadValueError("--size: expected WxH, got '" + text + "'");
  o.width = ParseInt(text.substr(0, x), "--size width", 100, 10000);
  o.height = ParseInt(text.substr(x + 1), "--size height", 100, 10000);
}

// Clears all three flags first, so a later --scale-by replaces an earlier one and "none" leaves
// all off. Each letter may appear once: "xz" sets x and z, while "xx" or "xq" is refused because
// the flag is already set or no flag matches.
void ParseScaleBy(const std::string& text, TCliOptions& o) {
  o.byX = o.byY = o.byZ = false;
  if (text == "none") return;
  if (text.empty()) throw TBadValueError("--scale-by: expected letters of xyz or 'none'");
  for (char c : text) {
    bool* flag = c == 'x' ? &o.byX : c == 'y' ? &o.byY : c == 'z' ? &o.byZ : nullptr;
    if (!flag || *flag)
      throw TBadValueError("--scale-by: expected letters of xyz or 'none', got '" + text + "'");
    *flag = true;
  }
}

// Applies one option that takes a value.
void ApplyValue(const std::string& name, const std::string& value, TCliOptions& o) {
  // The view takes the placement of render, so that its picture lies on render's mask.
  const bool render = o.command == TCliOptions::kRender || o.command == TCliOptions::kView;
  auto renderOnly = [&] {
    if (!render) throw TUsageError(name + " applies to render and view only");
  };
  auto exportOnly = [&] {
    if (render) throw TUsageError(name + " applies to export only");
  };
  if (name == "-o" || name == "--output") {
    o.output = value;
  } else if (name == "--size") {
    ParseSize(value, o);
  } else if (name == "--rotate" || name == "--move") {
    renderOnly();
    const auto p = Triple(value, name);
    o.steps.push_back({name == "--rotate" ? TCliStep::kRotate : TCliStep::kMove,
                       ParseFloat(p[0], name), ParseFloat(p[1], name), ParseFloat(p[2], name)});
  } else if (name == "--frames") {
    exportOnly();
    o.frames = ParseInt(value, name, 2, 10000);
  } else if (name == "--turns") {
    exportOnly();
    const auto p = Triple(value, name);
    for (int i = 0; i < 3; ++i) o.turns[i] = ParseInt(p[i], name, -100, 100);
  } else if (name == "--scale-by") {
    exportOnly();
    ParseScaleBy(value, o);
  } else if (name == "--fps") {
    exportOnly();
    o.fps = ParseInt(value, name, 1, 1000);
  } else if (name == "--quality") {
    exportOnly();
    o.quality = ParseInt(value, name, 0, 100);
  } else if (name == "--codec") {
    exportOnly();
    // Only the length is checked here; whether the output is .avi is checked after the loop,
    // because -o may come after --codec.
    if (value.size() != 4)
      throw TBadValueError("--codec: expected four characters, got '" + value + "'");
    o.codec = value;
  } else {
    throw TUsageError("unknown option '" + name + "'");
  }
}

}  // namespace

// -h or --help anywhere, even as another option's value, returns the default options at once with
// no other check.
TCliOptions ParseCommandLine(const std::vector<std::string>& args) {
  TCliOptions o;
  for (const auto& a : args)
    if (a == "-h" || a == "--help") return o;
  if (args.empty()) throw TUsageError("no command given");
  if (args[0] == "render")
    o.command = TCliOptions::kRender;
  else if (args[0] == "export")
    o.command = TCliOptions::kExport;
  else if (args[0] == "view")
    o.command = TCliOptions::kView;
  else
    throw TUsageError("unknown command '" + args[0] + "'");
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string name = args[i], value;
    if (name == "--progress") {
      o.progress = true;
      continue;
    }
    // An empty word or a lone "-" is taken as the model too; a second model word is refused.
    if (name.empty() || name[0] != '-' || name == "-") {
      if (!o.model.empty()) throw TUsageError("more than one model given");
      o.model = name;
      continue;
    }
    // Only long options take the --name=value form: "-o=x" is read as the name "-o=x" with the
    // next argument as its value, and ApplyValue then refuses it as unknown.
    if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    } else {
      if (i + 1 >= args.size()) throw TUsageError(name + " needs a value");
      value = args[++i];
    }
    ApplyValue(name, value, o);
  }
  // These checks need the whole command line, so they run only after every argument has been read.
  if (o.model.empty()) throw TUsageError("no model file given");
  if (o.output.empty()) throw TUsageError("no output file given (-o)");
  if (!o.codec.empty() && VideoContainerOfName(o.output) != TVideoContainer::Avi)
    throw TUsageError("--codec applies to .avi output only: the other types have their own codec");
  return o;
}
