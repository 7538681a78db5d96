#pragma once
// Rules of the main window that need no window: the enabling of its commands, the full-screen
// display mode, the JPEG size limit and the stored window placement (section "window").
#include <string>

#include "engine/core/stereo_params.h"
#include "platform/ini_file.h"
#include "platform/picture_file.h"

// What the idle window's enabling depends on.
struct TCommandInputs {
  bool Randm = false;              // random-dot mode
  bool TextureFileExists = false;  // "FonFileName" not empty and the file exists
  bool MaskFileExists = false;     // "MaskFileName" not empty and the file exists
  int OutputBitCount = 24;         // bits per pixel of OutputImage (0 when empty)
};

// The enabling rule of the idle window, in its order: SpExport (and "Import animated mask"),
// random-dot colours and SpRnd, the Texture menu and SpText, BlendButton and "Blending", SpRun.
struct TCommandState {
  bool SpExport = false;
  bool RandomDotColors = false;
  bool Texture = false;
  bool Blending = false;
  bool SpRun = false;
  bool operator==(const TCommandState&) const = default;
};
TCommandState UpdateCommandState(const TCommandInputs& in);

// A mask ("MaskFileName", an existing file) opened while the pattern is a texture and no texture
// file is chosen (a first start, the wizard skipped) makes its stereogram in random dots: switches
// "Randm" on and returns true then. A pair keeps its texture rule (it needs the picture of the
// scene).
bool RandomDotsForMask(TStereoParams& params);
// What the status line says after such a switch.
inline constexpr char kNoTextureHint[] =
    "Random dots: no texture chosen (Ctrl+O \"Textured\", then Ctrl+T)";

struct TPixelSize {
  int Width;
  int Height;
  bool operator==(const TPixelSize&) const = default;
};
// The preview buffer for a w x h picture in an aw x ah preview area on an sw x sh screen: the
// picture's size, or scaled to the screen when it is larger there. Each case tests the other
// dimension than the one it scales; the preview area shrinks the buffer further when painting.
TPixelSize PreviewBufferSize(int w, int h, int aw, int ah, int sw, int sh);

// The smallest of 640x480, 800x600 and 1024x768 that holds a w x h picture (1024x768 beyond).
TPixelSize FullScreenMode(int width, int height);

// The types of the save dialog, in its order (1-based as the dialog counts them).
enum { kSaveBmp = 1, kSaveJpeg = 2, kSavePng = 3 };
// What a save writes: a name whose extension is a writable picture type is written in that type,
// whatever type the dialog shows; any other name gets the chosen type's extension added.
struct TSaveTarget {
  std::string FileName;
  TPictureFormat Format;
  int FilterIndex;  // the dialog's type of Format, for the next save dialog
};
TSaveTarget SaveTarget(const std::string& fileName, int filterIndex);

// The message of a command that ran out of memory.
inline constexpr char kNoMemoryForPicture[] = "Not enough memory for a picture of this size.";

// JPEG holds the sum of width and height to 3420 at most.
constexpr int kMaxJpegSideSum = 3420;
inline bool JpegSizeAllowed(int width, int height) { return width + height <= kMaxJpegSideSum; }

// Position, size and state of the main window in section "window", with the keys "Flags",
// "ShowCmd" (1 normal, 3 maximised), "PixelsPerInch", "MinMaxPos" and "NormPos"
// ("left,top,right,bottom" of the normal bounds).
struct TWindowPlacement {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool Maximized = false;
  bool operator==(const TWindowPlacement&) const = default;
};
// False (placement untouched) when the section or "NormPos" is missing or not four integers, or
// when the bounds break UsableWindowBounds (platform/window_bounds.h).
bool ReadPlacement(const TIniFile& ini, TWindowPlacement& placement);
void WritePlacement(TIniFile& ini, const TWindowPlacement& placement);
