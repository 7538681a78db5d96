/*
 * Builds what the dotweave-cli commands share. LoadSettings starts from the --config text, or an
 * empty text, and writes each --set over it after CheckSetting has refused values the stereogram
 * settings would not keep. SetUpEngine then loads those settings into the engine, puts the command
 * line's mask and texture over them and checks that the files exist. TCliHost draws the progress
 * bar on standard error, and RunGuarded turns anything a command throws into an exit status.
 */
#include "cli_setup.h"

#include <strings.h>

#include <cstdio>
#include <iostream>

#include "engine/core/stereo_settings.h"
#include "engine/pipeline/pipeline.h"
#include "platform/errors.h"
#include "platform/input_file.h"

namespace {

// Fills position * 40 / 100 of the 40 bar cells with '#' and pads the rest with spaces, so 50
// gives 20 of each; the leading carriage return redraws the same line.
void Draw(int position) {
  const int filled = position * 40 / 100;
  std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################",
               40 - filled, "", position);
  std::fflush(stderr);
}

void RequireFile(const std::string& path) { CheckInputFile(path); }

// Case-insensitive equality; comparing sizes first keeps strncasecmp from taking a prefix as a
// match, so "Option" is not "Options".
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// A --set the stereogram settings would quietly replace by a default is refused instead.
void CheckSetting(const TRenderOptions::TSetting& s) {
  std::string problem;
  int number = 0;
  if (SameName(s.section, kColorsSection) && !TIniFile::ParseInteger(s.key, number)) {
    problem = "a colour key is a colour value (a whole number)";
  } else if (SameName(s.section, kOptionsSection)) {
    for (const TIniKey<TStereoParams>& key : StereoKeys())
      if (SameName(s.key, key.name)) problem = IniValueProblem(key, s.value);
  }
  if (!problem.empty())
    throw TBadValueError("--set " + (SameName(s.section, kOptionsSection) ? "" : s.section + ".") +
                         s.key + "=" + s.value + ": " + problem);
}

}  // namespace

void TCliHost::SetProgress(int position) {
  // Draws only forward: a position not above the last one drawn is dropped, and since last_ starts
  // at -1 the first 0 is still drawn.
  if (!progress_ || position <= last_) return;
  last_ = position;
  Draw(position);
}

void TCliHost::Finish() {
  // last_ >= 0 means something was drawn since the last Finish; putting it back to -1 makes a
  // second Finish, such as the destructor's, print nothing.
  if (progress_ && last_ >= 0) {
    Draw(100);
    std::fputc('\n', stderr);
    last_ = -1;
  }
}

TIniFile LoadSettings(const TRenderOptions& options) {
  TIniFile ini =
      TIniFile::FromText(options.config.empty() ? std::string() : ReadTextFile(options.config));
  for (const auto& s : options.settings) {
    CheckSetting(s);
    ini.WriteString(s.section, s.key, s.value);
  }
  bool cut = false;
  ReadColorList(ini, &cut);
  if (cut)
    std::cerr << "dotweave-cli: warning: " << FormatNumbers(kColorListCutWarning, {kMaxDotColors})
              << "\n";
  return ini;
}

void SetUpEngine(const TRenderOptions& options, const TIniFile& ini, TEngine& engine) {
  TStereoParams& params = engine.Params;
  LoadStereoParams(ini, params);
  params.MaskFileName = options.mask;
  if (!options.texture.empty()) params.FonFileName = options.texture;
  RequireFile(params.MaskFileName);
  if (!params.Randm) {
    if (params.FonFileName.empty() && options.config.empty())
      throw TUsageError("no texture: give --texture FILE, or --set Randm=1 for random dots");
    // Then the settings file asked for a texture and named none: its fault, not the command's.
    if (params.FonFileName.empty())
      throw TBadValueError(options.config +
                           ": names no texture (\"FonFileName\") and asks for no random dots "
                           "(\"Randm\"); give --texture FILE, or --set Randm=1");
    RequireFile(params.FonFileName);
  }
  if (const std::string why = CheckRenderable(params); !why.empty())
    throw TBadValueError("invalid settings: " + why);
}

int RunGuarded(std::ostream& err, const TRenderOptions& options,
               const std::function<int()>& command) {
  try {
    return command();
  } catch (...) {
    return ReportFailure(err, "dotweave-cli", kUsage, options.output);
  }
}
