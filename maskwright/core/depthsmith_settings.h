#pragma once
// "Depthsmith.cfg" as the main window keeps it: section "Props" (each key declared once, read at
// start and written whenever one of them changes) and the recent-file list in section "Recent".
#include <string>

#include "platform/ini_file.h"
#include "platform/recent_files.h"

inline constexpr char kSettingsFileName[] = "Depthsmith.cfg";
inline constexpr char kPropsSection[] = "Props";
inline constexpr char kRecentSection[] = "Recent";
inline constexpr int kRecentCount = 5;
inline constexpr char kCodecStateFileName[] = "comprd2.dat";

enum TWindowState { kStateNormal = 0, kStateMinimized = 1, kStateMaximized = 2 };

struct TDepthsmithProps {
  bool SingleInstance = false;
  int left = 325;
  int width = 675;
  int top = 191;
  int height = 505;
  int WindowState = kStateMaximized;
  int PicWidth = 640;
  int PicHeight = 480;
  std::string OpenDir;
  std::string SaveDir;
  int Splitter = 250;  // width of the preview panel
  bool Hints = true;
  bool ToolBar = true;
  int ObjColor = 16777113;   // colour value: red 153, green 255, blue 255
  int LightColor = 4210752;  // (64, 64, 64)
  std::string language = "English";
  friend bool operator==(const TDepthsmithProps&, const TDepthsmithProps&) = default;
};

inline constexpr int kMinPicSize = 100;
inline constexpr int kMaxPicSize = 10000;

// Missing or unreadable keys give the defaults; mask sizes are held to 100..10000 and colours to
// 24 bits, as the controls that show them would.
TDepthsmithProps LoadProps(const TIniFile& ini);
// The keys of "Props" in their fixed order, as one file replace; the placement keys only when the
// window is not maximised, so a maximised window keeps its normal bounds. False when the file could
// not be written (ini.LastError() says why).
bool SaveProps(TIniFile& ini, const TDepthsmithProps& props);
