#include "shared/core/localizer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "tests/support/bounded_child.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct TReplaceCase {
  const char* Text;
  const char* Pattern;
  const char* Replacement;
  const char* Expected;
};

TEST(ReplaceAllTest, ReplacesLeftToRightWithoutOverlapOrRescan) {
  const TReplaceCase cases[] = {
      {"aaa", "aa", "b", "ba"},  // no overlap: the third "a" stays
      {"ab", "a", "aa", "aab"},  // the inserted text is not searched again
      {"Deutsch.dpix.lang", ".dpix.lang", "", "Deutsch"},  // empty replacement deletes
      {"x.DPIX.LANG", ".dpix.lang", "", "x.DPIX.LANG"},    // exact case
      {"a.dpix.lang.dpix.lang", ".dpix.lang", "", "a"},    // every occurrence
      {"abc", "", "x", "abc"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReplaceAll(c.Text, c.Pattern, c.Replacement), c.Expected) << c.Text;
}

TEST(LanguageTextTest, EncodesLineBreaksAndEqualSigns) {
  const std::pair<const char*, const char*> cases[] = {
      {"Rendering is in progress.\n\rTerminate process and exit?",
       "Rendering is in progress.$$Terminate process and exit?"},
      {"Use blending options dialog\r\nto set up blending settings",
       "Use blending options dialog$$to set up blending settings"},
      {"%1 already exists.\nDo you want to replace it?",
       "%1 already exists.$$Do you want to replace it?"},
      {"a = b", "a ## b"},
      {"\n\r\n", "$$$$"},  // the pair "\n\r" first, then the lone "\n"
  };
  for (const auto& [text, key] : cases) EXPECT_EQ(EncodeLanguageText(text), key) << key;
  EXPECT_EQ(DecodeLanguageText("a##b$$c"), "a=b\nc");
}

TEST(SameLanguageTest, IgnoresTheCaseOfLettersAToZOnly) {
  EXPECT_TRUE(SameLanguage("Deutsch", "deutsch"));
  EXPECT_TRUE(SameLanguage("ENGLISH", "English"));
  EXPECT_FALSE(SameLanguage("Deutsch", "Deutsc"));
  EXPECT_FALSE(
      SameLanguage("Fran\xC3\xA7"
                   "ais",
                   "FRAN\xC3\x87"
                   "AIS"));  // ç and Ç differ
}

class LocalizerTest : public testsupport::TTempDirTest {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
    return Path(name);
  }
};

TEST_F(LocalizerTest, MissingFileGivesEveryTextUnchanged) {
  TLocalizer localizer(Path("English.dpix.lang"));
  EXPECT_FALSE(localizer.FileExisted());
  EXPECT_EQ(localizer.Localize("a=b\nc"), "a=b\nc");
}

TEST_F(LocalizerTest, TranslatesDecodedAndFallsBackToEnglish) {
  TLocalizer localizer(
      Write("Deutsch.dpix.lang",
            "[Other]\n&File=Wrong\n"
            "[Locale]\n"
            "&File = &Datei \n"
            "Rendering is in progress.$$Terminate process and exit?=Zeile 1$$Zeile 2\n"
            "a ## b=x ## y\n"
            "Settings cannot be saved:=Nicht gespeichert:\n"));
  ASSERT_TRUE(localizer.FileExisted());
  EXPECT_EQ(localizer.Localize("&File"), "&Datei");
  EXPECT_EQ(localizer.Localize("&file"), "&Datei");  // INI keys ignore case
  EXPECT_EQ(localizer.Localize("Rendering is in progress.\n\rTerminate process and exit?"),
            "Zeile 1\nZeile 2");
  EXPECT_EQ(localizer.Localize("a = b"), "x = y");
  EXPECT_EQ(localizer.Localize(" Settings cannot be saved: "), " Nicht gespeichert: ");
  EXPECT_EQ(localizer.Localize("Not in the file"), "Not in the file");
  EXPECT_EQ(localizer.Localize("two\nlines"), "two\nlines");
  EXPECT_EQ(localizer.Localize("  "), "  ");
}

// The misses are recorded as keys of the file (encoded, without the blanks around them), each once,
// only while a list is set and only where there is a file to miss them in.
TEST_F(LocalizerTest, RecordsEachMissedTextOnceAsAKey) {
  TLocalizer german(
      Write("Deutsch.dpix.lang", "[Locale]\n&File=&Datei\nHelp=Hilfe\n[Other]\nX=Y\n"));
  TLocalizer english(Path("English.dpix.lang"));
  std::vector<std::string> missed;
  german.Localize("Not recorded before the list is set");
  RecordMissedTexts(&missed);
  for (const char* text : {"&file", " Help ", "a=b\nc", "  ", "X", "a=b\r\nc", "Other"})
    german.Localize(text);
  english.Localize("No file, nothing missed");
  RecordMissedTexts(nullptr);
  german.Localize("Not recorded after the list is reset");
  EXPECT_EQ(missed, (std::vector<std::string>{"a##b$$c", "X", "Other"}));
}

TEST_F(LocalizerTest, OtherSectionAndByteOrderMark) {
  TLocalizer localizer(Write("x.lang", "\xEF\xBB\xBF[Locale]\nExit=Beenden\n[Mine]\nExit=Ende\n"));
  EXPECT_EQ(localizer.Localize("Exit"), "Beenden");
  localizer.SetSection("Mine");
  EXPECT_EQ(localizer.Localize("Exit"), "Ende");
}

// A language file that is none (a picture, a device, a pipe, a folder) leaves the English texts
// at once; a pipe would otherwise block the start of the program for ever.
TEST_F(LocalizerTest, FileThatIsNoTextFileGivesEnglish) {
  const std::string pipe = Path("Pipe.dpix.lang");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_directory(Path("Folder.dpix.lang"));
  const std::string binary = Write("Binary.dpix.lang", std::string("[Locale]\nExit=Ende\n\0", 21));
  for (const std::string& file :
       {pipe, Path("Folder.dpix.lang"), binary, std::string("/dev/zero")}) {
    SCOPED_TRACE(file);
    const auto outcome = testsupport::RunBounded(
        [&] {
          TLocalizer localizer(file);
          return std::to_string(localizer.FileExisted()) + " " + localizer.Localize("Exit");
        },
        std::size_t{256} << 20, 60);
    ASSERT_TRUE(outcome.Finished()) << outcome.Describe();
    EXPECT_EQ(outcome.report, "0 Exit");
  }
}

TEST_F(LocalizerTest, ListFilesTakesMatchingFilesOnly) {
  Write("Deutsch.dpix.lang", "");
  Write("Russian.dpix.lang", "");
  Write("Deutsch.dsmth.lang", "");
  Write("notes.dpix.lang.txt", "");
  fs::create_directory(dir_ / "Folder.dpix.lang");
  std::vector<std::string> list{"stale"};
  ASSERT_TRUE(ListFiles(Path("*.dpix.lang"), list));
  EXPECT_EQ(std::set<std::string>(list.begin(), list.end()),
            (std::set<std::string>{"Deutsch.dpix.lang", "Russian.dpix.lang"}));
  EXPECT_FALSE(ListFiles(Path("*.none"), list));
  EXPECT_TRUE(list.empty());
  list = {"stale"};
  EXPECT_FALSE(ListFiles(Path("missing/*.dpix.lang"), list));
  EXPECT_TRUE(list.empty());
}

// Every fixed text of each main window has a translation in the shipped German files.
// A status text on show follows a change of language: whole texts, formats with their numbers,
// and a text with a name or a reason after it; what was never translated stays.
TEST(ShownTextsTest, RetranslatesWholeTextsFormatsAndLeadingTexts) {
  TShownTexts shown;
  shown.Note("%dx%d %d color bits image", "Bild %dx%d mit %d Farbbits");
  shown.Note("Rendering was canceled by user", "Berechnung vom Benutzer abgebrochen");
  shown.Note("Settings cannot be saved: ", "Einstellungen können nicht gespeichert werden: ");
  shown.Note("Render", "Berechnen");
  const TLocalizeText english = [](const std::string& text) { return text; };
  const struct {
    std::string before, after;
  } cases[] = {
      {"Bild 640x480 mit 24 Farbbits", "640x480 24 color bits image"},
      {"Bild 12000x-3 mit 8 Farbbits", "12000x-3 8 color bits image"},
      {"Berechnung vom Benutzer abgebrochen", "Rendering was canceled by user"},
      {"Einstellungen können nicht gespeichert werden: /x/Dotweave.cfg: Permission denied",
       "Settings cannot be saved: /x/Dotweave.cfg: Permission denied"},
      {"Bild 640x480 mit vielen Farbbits", "Bild 640x480 mit vielen Farbbits"},  // not the format
      {"Berechnenswert", "Berechnenswert"},  // a word that merely begins the same
      {"/home/user/turn.avi", "/home/user/turn.avi"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(shown.Retranslate(c.before, english), c.after) << c.before;
  // And back: what was shown in English goes into German.
  shown.Note("%dx%d %d color bits image", "%dx%d %d color bits image");
  const TLocalizeText german = [](const std::string& text) {
    return text == "%dx%d %d color bits image" ? std::string("Bild %dx%d mit %d Farbbits") : text;
  };
  EXPECT_EQ(shown.Retranslate("800x600 8 color bits image", german), "Bild 800x600 mit 8 Farbbits");
}

TEST(ShippedLanguageTest, GermanTranslatesBothMainWindows) {
  const std::pair<const char*, std::span<const char* const>> programs[] = {
      {"Deutsch.dpix.lang", DotweaveMainTexts()}, {"Deutsch.dsmth.lang", MaskwrightMainTexts()}};
  for (const auto& [file, texts] : programs) {
    TLocalizer german(std::string(DW_SOURCE_DIR) + "/assets/lang/" + file);
    ASSERT_TRUE(german.FileExisted()) << file;
    for (const char* text : texts) EXPECT_NE(german.Localize(text), text) << file << ": " << text;
  }
}

}  // namespace

namespace {

// The parts of a text that the program relies on: printf-style placeholders in order, numbered
// ones ("%1") in any order (a translation may put them where its grammar wants them), the file
// patterns of a filter ("Text|patterns|Text|patterns"), and whether it has an access key ("&&" is
// a plain "&").
struct TTextShape {
  std::vector<std::string> placeholders, numbered, patterns;
  int accessKeys = 0;
  bool operator==(const TTextShape&) const = default;
};

TTextShape ShapeOf(const std::string& text) {
  TTextShape shape;
  static const std::regex placeholder(R"(%(\d+|[-+0#]*\d*(\.\d+)?[a-zA-Z]))");
  for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it)
    (std::isdigit(static_cast<unsigned char>(it->str()[1])) ? shape.numbered : shape.placeholders)
        .push_back(it->str());
  std::sort(shape.numbered.begin(), shape.numbered.end());
  if (text.find('|') != std::string::npos) {
    std::stringstream fields(text);
    std::string field;
    for (int i = 0; std::getline(fields, field, '|'); ++i)
      if (i % 2 == 1) shape.patterns.push_back(field);
  }
  const std::string plain = ReplaceAll(text, "&&", "");
  shape.accessKeys = static_cast<int>(std::count(plain.begin(), plain.end(), '&'));
  return shape;
}

}  // namespace

// A translation keeps what the program reads out of a text: a German filter with other patterns
// would save a picture under the wrong type, a lost "%d" would print garbage.
TEST(ShippedLanguageTest, GermanTranslationsKeepPlaceholdersPatternsAndAccessKeys) {
  for (const char* file : {"Deutsch.dpix.lang", "Deutsch.dsmth.lang"}) {
    const std::string path = std::string(DW_SOURCE_DIR) + "/assets/lang/" + file;
    const TIniFile ini(path);
    const std::vector<std::string> keys = ini.ReadSection(kLocaleSection);
    ASSERT_FALSE(keys.empty()) << file;
    for (const std::string& key : keys) {
      const std::string value = ini.ReadString(kLocaleSection, key, "");
      EXPECT_FALSE(value.empty()) << file << ": " << key;
      EXPECT_TRUE(ShapeOf(DecodeLanguageText(value)) == ShapeOf(DecodeLanguageText(key)))
          << file << ": " << key << " = " << value;
    }
  }
}
