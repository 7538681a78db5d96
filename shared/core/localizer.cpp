/*
 * Holds the helpers behind language files and two translators. TLocalizer reads a language file
 * once into a TIniFile and looks up each English text by its encoded form, noting misses in the
 * sink that RecordMissedTexts sets for all localizers. TShownTexts keeps translations by their
 * translated text, so that Retranslate can map a text on show back to English and into another
 * language: exactly, through "%d" formats, or by a noted prefix.
 */
#include "shared/core/localizer.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/errors.h"
#include "platform/input_file.h"

namespace fs = std::filesystem;

std::string ReplaceAll(std::string text, const std::string& pattern,
                       const std::string& replacement) {
  if (pattern.empty()) return text;
  std::string::size_type at = 0;
  while ((at = text.find(pattern, at)) != std::string::npos) {
    // Resuming after the inserted text keeps a replacement that contains the pattern from being
    // replaced again: ReplaceAll("aa", "a", "ab") gives "abab".
    text.replace(at, pattern.size(), replacement);
    at += replacement.size();
  }
  return text;
}

bool ListFiles(const std::string& mask, std::vector<std::string>& list) {
  list.clear();
  const fs::path path(mask);
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string pattern = path.filename().string();
  std::error_code error;
  // The error_code forms keep a missing or unreadable folder, or a failure partway through, from
  // throwing; the list then holds what was read.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    if (!it->is_regular_file(ignored)) continue;  // folders, and links to them, are skipped
    const std::string name = it->path().filename().string();
    // FNM_PERIOD keeps "*" and "?" from matching a leading dot, so hidden files are left out
    // unless the pattern starts with ".".
    if (fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) == 0) list.push_back(name);
  }
  return !list.empty();
}

std::string EncodeLanguageText(const std::string& text) {
  // Texts of this program break lines with "\n" alone; the pairs come from older language files.
  std::string key = ReplaceAll(text, "\n\r", "$$");
  // The pairs go first so that each becomes one "$$": "a\r\nb" gives "a$$b", not "a$$$$b".
  key = ReplaceAll(key, "\r\n", "$$");
  key = ReplaceAll(key, "\n", "$$");
  key = ReplaceAll(key, "\r", "$$");
  return ReplaceAll(key, "=", "##");
}

std::string DecodeLanguageText(const std::string& text) {
  return ReplaceAll(ReplaceAll(text, "$$", "\n"), "##", "=");
}

std::string LanguageName(const std::string& fileName, const std::string& suffix) {
  return ReplaceAll(fileName, suffix, "");
}

std::string LanguageFile(const std::string& folder, const std::string& language,
                         const std::string& suffix) {
  return (fs::path(folder) / (language + suffix)).string();
}

bool SameLanguage(const std::string& caption, const std::string& stored) {
  if (caption.size() != stored.size()) return false;
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
  for (std::size_t i = 0; i < caption.size(); ++i)
    if (upper(caption[i]) != upper(stored[i])) return false;
  return true;
}

namespace {
// Not owned; the vector given must outlive its use, and nullptr turns recording off.
std::vector<std::string>* missedTexts = nullptr;
}

void RecordMissedTexts(std::vector<std::string>* sink) { missedTexts = sink; }

// A language file that cannot be read (missing, binary, too large, a device) leaves the English
// texts; ReadTextFile also drops the byte-order mark that would hide the first section.
TLocalizer::TLocalizer(const std::string& fileName) {
  // Only TFileError is caught, leaving ini_ null so that Localize passes texts through; other
  // exceptions reach the caller.
  try {
    ini_ = std::make_unique<TIniFile>(TIniFile::FromText(ReadTextFile(fileName)));
  } catch (const TFileError&) {
  }
}

// INI files trim blanks around keys and values, so the blanks around a text (" Press ESC to
// skip") are kept from the English text and only what lies between them is looked up.
std::string TLocalizer::Localize(const std::string& text) const {
  if (!ini_) return text;
  // Only spaces are trimmed, and a text of spaces alone comes back as it is.
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return text;
  const auto last = text.find_last_not_of(' ');
  const std::string key = EncodeLanguageText(text.substr(first, last - first + 1));
  if (missedTexts && !ini_->ValueExists(section_, key) &&
      std::find(missedTexts->begin(), missedTexts->end(), key) == missedTexts->end())
    missedTexts->push_back(key);
  // A missing key gives back the decoded key, so a "\r\n" in the English text comes back as "\n".
  return text.substr(0, first) + DecodeLanguageText(ini_->ReadString(section_, key, key)) +
         text.substr(last + 1);
}

void TShownTexts::Note(const std::string& english, const std::string& translated) {
  // Notes are keyed by the translation, so a later note for the same translation replaces the
  // English; an empty translation is never noted.
  if (!translated.empty()) english_[translated] = english;
}

namespace {

// The numbers of `text` where `format` has "%d", or false when the text is not of the format.
bool MatchNumbers(const std::string& format, const std::string& text,
                  std::vector<std::string>& numbers) {
  std::size_t f = 0, t = 0;
  while (f < format.size()) {
    if (format.compare(f, 2, "%d") == 0) {
      const std::size_t start = t;
      // A number is an optional "-" and at least one digit, taken greedily: "Saved %d of %d files"
      // against "Saved 3 of 12 files" gives "3" and "12", and a lone "-" fails.
      if (t < text.size() && text[t] == '-') ++t;
      while (t < text.size() && text[t] >= '0' && text[t] <= '9') ++t;
      if (t == start || text[t - 1] == '-') return false;
      numbers.push_back(text.substr(start, t - start));
      f += 2;
    } else {
      if (t >= text.size() || text[t] != format[f]) return false;
      ++f, ++t;
    }
  }
  return t == text.size() && !numbers.empty();
}

std::string FillNumbers(const std::string& format, const std::vector<std::string>& numbers) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format.compare(i, 2, "%d") == 0 && next < numbers.size()) {
      out += numbers[next++];
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

bool BreaksAfter(const std::string& text, std::size_t at) {
  const char before = text[at - 1], after = text[at];
  // at is at least 1 and below text.size() as Retranslate calls it; "Saved" breaks in "Saved:
  // a.png" but not in "Savedfiles".
  return before == ' ' || before == ':' || after == ' ' || after == ':' || after == '\n';
}

}  // namespace

std::string TShownTexts::Retranslate(const std::string& shown,
                                     const TLocalizeText& localize) const {
  if (shown.empty() || !localize) return shown;
  if (const auto exact = english_.find(shown); exact != english_.end())
    return localize(exact->second);
  const std::pair<const std::string, std::string>* prefix = nullptr;
  for (const auto& noted : english_) {
    const std::string& translated = noted.first;
    // A format match returns at once, in map order, even when a prefix was already found; format
    // texts never serve as prefixes.
    if (translated.find("%d") != std::string::npos) {
      std::vector<std::string> numbers;
      if (MatchNumbers(translated, shown, numbers))
        return FillNumbers(localize(noted.second), numbers);
    } else if (translated.size() < shown.size() && shown.starts_with(translated) &&
               BreaksAfter(shown, translated.size()) &&
               (!prefix || translated.size() > prefix->first.size())) {
      // The longest qualifying prefix wins: with "Cannot open" and "Cannot open file" noted,
      // "Cannot open file x.png" keeps " x.png" after the new translation of the longer one.
      prefix = &noted;
    }
  }
  if (!prefix) return shown;
  return localize(prefix->second) + shown.substr(prefix->first.size());
}
