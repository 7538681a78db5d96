#pragma once
// The animation export dialog's own keys of section "Video" of "Depthsmith.cfg" (the compression
// keys beside them belong to shared/compress_options), and its length label.
#include <string>

#include "platform/ini_file.h"

inline constexpr char kVideoSection[] = "Video";

enum TExportMode { kExportBmpSequence = 0, kExportAvi = 1 };

struct TExportSettings {
  int ExportMode = kExportAvi;
  int FrameRate = 25;
  int NumFrames = 60;
  int XCyrcle = 0;
  int YCyrcle = 1;
  int ZCyrcle = 0;
  bool XScale = true;
  bool YScale = false;
  bool ZScale = true;
  std::string SaveAVIDir;
  friend bool operator==(const TExportSettings&, const TExportSettings&) = default;
};

// Limits of the dialog's controls. A frame rate of 0 would make an AVI file that no player can
// time, so the rate starts at 1.
inline constexpr int kMinFrameRate = 1;
inline constexpr int kMaxFrameRate = 40;
inline constexpr int kMinFrames = 2;
inline constexpr int kMaxFrames = 10000;
inline constexpr int kMaxTurns = 100;

// Missing or unreadable keys give the defaults; values are held to the controls' ranges.
TExportSettings LoadExportSettings(const TIniFile& ini);
// Writes the keys; "SaveAVIDir" only when `writeSaveDir` (the AVI save dialog held a file name).
void SaveExportSettings(TIniFile& ini, const TExportSettings& settings, bool writeSaveDir);

// `format` (the translated "AVI file length: %8.2f s") with the length frames / rate in seconds.
std::string LengthLabelText(const std::string& format, int frames, int frameRate);
