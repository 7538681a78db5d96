#pragma once
// localizer: English texts turned into the chosen language through a language file, and the rules
// of language files. Window-free; the Language menu of the main windows is in language_menu.h.
//
// A language file "<display name><suffix>" lies in the program's data folder and is an INI file
// (platform/ini_file.h rules) whose section "Locale" maps encoded English texts to encoded
// translations. Encoding: a line break is written "$$" and an equals sign "##", in keys and values
// alike. Nothing fails: a missing file, section or key gives the English text back. Blanks around
// a text are kept as they are and only the text between them is looked up.
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/ini_file.h"

// A program's translation of a text, as the windows shared by both programs take it; an empty one
// leaves the text English.
using TLocalizeText = std::function<std::string(const std::string&)>;

inline constexpr char kDotweaveLanguageSuffix[] = ".dpix.lang";
inline constexpr char kMaskwrightLanguageSuffix[] = ".dsmth.lang";
inline constexpr char kLocaleSection[] = "Locale";
inline constexpr char kEnglish[] = "English";

// Every occurrence of `pattern` replaced from left to right, without overlaps and without searching
// the inserted text again; exact case. An empty pattern leaves the text as it is.
std::string ReplaceAll(std::string text, const std::string& pattern,
                       const std::string& replacement);

// Fills `list` with the names (no folder) of the regular files matching `mask`, a folder and a
// file pattern with "*" and "?" ("/opt/x/*.dpix.lang"), in the order the file system lists them.
// False when nothing matches (the list is then empty).
bool ListFiles(const std::string& mask, std::vector<std::string>& list);

// A text as the key (or value) of a language file: "\n\r", "\r\n" and a lone "\n" or "\r" become
// "$$", "=" becomes "##".
std::string EncodeLanguageText(const std::string& text);
// A value of a language file as a text: "$$" becomes "\n", "##" becomes "=".
std::string DecodeLanguageText(const std::string& text);

// The display name of a language file: its name with every occurrence of the suffix removed.
std::string LanguageName(const std::string& fileName, const std::string& suffix);
// The language file of a display name in `folder`.
std::string LanguageFile(const std::string& folder, const std::string& language,
                         const std::string& suffix);
// Whether a menu entry's caption is the stored language: letters A to Z match without regard to
// case, every other character exactly.
bool SameLanguage(const std::string& caption, const std::string& stored);

// Collects the texts that a language file was asked for and did not have, so tests can show what a
// language file lacks. Off (null) by default; the normal path then costs one pointer test. A text
// is added once, in the order it was first asked for.
void RecordMissedTexts(std::vector<std::string>* sink);

class TLocalizer {
 public:
  // Reads the file when it is a readable text file; without it every text passes as is.
  explicit TLocalizer(const std::string& fileName);
  TLocalizer(const TLocalizer&) = delete;
  TLocalizer& operator=(const TLocalizer&) = delete;

  void SetSection(const std::string& name) { section_ = name; }
  // The translation of `text`, or the text itself.
  std::string Localize(const std::string& text) const;
  bool FileExisted() const { return ini_ != nullptr; }

 private:
  std::string section_ = kLocaleSection;
  std::unique_ptr<TIniFile> ini_;
};

// The translations a window has made, so that a text on show (a status line) follows a change of
// language without waiting for the work that wrote it.
class TShownTexts {
 public:
  void Note(const std::string& english, const std::string& translated);
  // `shown` in the language of `localize`: a noted translation; a noted format whose "%d" stand
  // for whole numbers (the numbers kept); a noted translation followed by more (a file name or
  // a reason, kept as it is). Anything else comes back unchanged.
  std::string Retranslate(const std::string& shown, const TLocalizeText& localize) const;

 private:
  std::map<std::string, std::string> english_;  // by translation
};

// The English texts each main window translates when its language changes (menu captions, hints,
// labels, dialog titles), as the program writes them. Dialogs translate their own current texts.
std::span<const char* const> DotweaveMainTexts();
std::span<const char* const> MaskwrightMainTexts();
