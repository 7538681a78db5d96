// What the help quotes of the programs must be what the programs say and show: a message quoted
// as <span class="message"> is a text of the windows (English: a string of the sources; German:
// a translation in the language file), one quoted as <span class="cli-message"> a text of the
// command-line tools (English in every language), and every control or menu named as
// <b class="ui"> exists under that name in the language file (its English keys, its German lines).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string Unescaped(std::string text) {
  for (const auto& [entity, plain] :
       {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""},
        std::pair{"&nbsp;", " "}, std::pair{"&amp;", "&"}})
    for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos; at += 1)
      text.replace(at, std::string(entity).size(), plain);
  return std::regex_replace(text, std::regex(R"(\s+)"), " ");
}

// The string literals of the C++ sources under `folders`, adjacent ones joined as the compiler
// joins them, escapes resolved.
std::vector<std::string> SourceStrings(const std::vector<std::string>& folders) {
  static const std::regex literal(R"re("((?:[^"\\\n]|\\.)*)"(\s*"((?:[^"\\\n]|\\.)*)")*)re");
  static const std::regex piece(R"re("((?:[^"\\\n]|\\.)*)")re");
  std::vector<std::string> strings;
  for (const std::string& folder : folders)
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(DW_SOURCE_DIR) / folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      const std::string text = ReadAll(entry.path());
      for (std::sregex_iterator m(text.begin(), text.end(), literal), end; m != end; ++m) {
        const std::string whole = m->str();
        std::string joined;
        for (std::sregex_iterator p(whole.begin(), whole.end(), piece); p != end; ++p)
          joined += (*p)[1].str();
        joined = std::regex_replace(joined, std::regex(R"(\\r)"), "");
        joined = std::regex_replace(joined, std::regex(R"(\\n)"), " ");
        joined = std::regex_replace(joined, std::regex(R"(\\(.))"), "$1");
        strings.push_back(std::regex_replace(joined, std::regex(R"(\s+)"), " "));
      }
    }
  return strings;
}

struct TLanguageFile {
  std::set<std::string> English, German;  // keys and translations, line breaks as blanks
};

TLanguageFile ReadLanguageFile(const char* name) {
  TLanguageFile file;
  std::ifstream in(fs::path(DW_SOURCE_DIR) / "assets/lang" / name);
  for (std::string line; std::getline(in, line);) {
    const std::size_t eq = line.find('=');
    if (line.empty() || line[0] == ';' || line[0] == '[' || eq == std::string::npos) continue;
    auto plain = [](std::string s) {
      s = std::regex_replace(s, std::regex(R"(\$\$)"), " ");
      return std::regex_replace(s, std::regex("##"), "=");
    };
    file.English.insert(plain(line.substr(0, eq)));
    file.German.insert(plain(line.substr(eq + 1)));
  }
  return file;
}

// A control's name as the help writes it: no access key, no "..." or colon at the end.
std::string ControlName(std::string text) {
  text = std::regex_replace(text, std::regex("&(.)"), "$1");
  text = std::regex_replace(text, std::regex(R"(^\s+|\s+$)"), "");
  text = std::regex_replace(text, std::regex(R"((\.\.\.|…|:)$)"), "");
  return std::regex_replace(text, std::regex(R"(^\s+|\s+$)"), "");
}

std::vector<std::string> Marked(const std::string& html, const std::string& tag,
                                const std::string& cls) {
  const std::regex marked("<" + tag + " class=\"" + cls + "\">([\\s\\S]*?)</" + tag + ">");
  std::vector<std::string> found;
  for (std::sregex_iterator m(html.begin(), html.end(), marked), end; m != end; ++m)
    found.push_back(Unescaped((*m)[1].str()));
  return found;
}

bool InAny(const std::vector<std::string>& haystack, const std::string& needle) {
  for (const std::string& s : haystack)
    if (s.find(needle) != std::string::npos) return true;
  return false;
}

struct THelpFolder {
  const char* Folder;
  bool German;
  bool
      MarksQuotes;  // its pages mark their quotes and controls (a guard against markup that drifts)
};

void PrintTo(const THelpFolder& folder, std::ostream* out) { *out << folder.Folder; }

const THelpFolder kFolders[] = {{"dotweave", false, true},
                                {"dotweave_de", true, true},
                                {"maskwright", false, false},
                                {"maskwright_de", true, false}};

class HelpQuotesTest : public ::testing::TestWithParam<THelpFolder> {
 protected:
  std::vector<std::pair<std::string, std::string>> Pages() const {  // name, text
    std::vector<std::pair<std::string, std::string>> pages;
    for (const auto& entry :
         fs::directory_iterator(fs::path(DW_SOURCE_DIR) / "assets/help" / GetParam().Folder)) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".htm") || name.ends_with(".htm.in"))
        pages.emplace_back(name, ReadAll(entry.path()));
    }
    return pages;
  }
};

TEST_P(HelpQuotesTest, QuotedMessagesAreTheProgramsOwn) {
  static const std::vector<std::string> windows =
      SourceStrings({"dotweave", "maskwright", "shared", "engine", "platform"});
  static const std::vector<std::string> tools = SourceStrings({"cli", "engine", "platform"});
  // The messages of both programs: a page may quote what the other program says to the user.
  std::vector<std::string> german;
  for (const char* file : {"Deutsch.dpix.lang", "Deutsch.dsmth.lang"}) {
    const TLanguageFile language = ReadLanguageFile(file);
    german.insert(german.end(), language.German.begin(), language.German.end());
  }
  int quoted = 0;
  for (const auto& [page, html] : Pages()) {
    for (const std::string& message : Marked(html, "span", "message")) {
      ++quoted;
      EXPECT_TRUE(GetParam().German ? InAny(german, message) : InAny(windows, message))
          << GetParam().Folder << "/" << page << " quotes a message the program lacks: " << message;
    }
    for (const std::string& message : Marked(html, "span", "cli-message")) {
      ++quoted;
      EXPECT_TRUE(InAny(tools, message))
          << GetParam().Folder << "/" << page << " quotes a message the tools lack: " << message;
    }
  }
  if (GetParam().MarksQuotes) EXPECT_GT(quoted, 0) << GetParam().Folder << " quotes no message";
}

TEST_P(HelpQuotesTest, NamedControlsExistInTheLanguageFile) {
  // A tutorial leads through both programs, so a page may name the controls of either.
  std::set<std::string> names;
  for (const char* file : {"Deutsch.dpix.lang", "Deutsch.dsmth.lang"}) {
    const TLanguageFile language = ReadLanguageFile(file);
    for (const std::string& text : GetParam().German ? language.German : language.English)
      names.insert(ControlName(text));
  }
  int named = 0;
  for (const auto& [page, html] : Pages())
    for (const std::string& term : Marked(html, "b", "ui")) {
      // A menu path names each step: "File > Print".
      std::size_t from = 0;
      for (std::size_t to; from != std::string::npos;
           from = to == std::string::npos ? to : to + 3) {
        to = term.find(" > ", from);
        const std::string step = ControlName(term.substr(from, to - from));
        ++named;
        EXPECT_TRUE(names.count(step)) << GetParam().Folder << "/" << page << " names \"" << step
                                       << "\", which the language files lack";
      }
    }
  if (GetParam().MarksQuotes) EXPECT_GT(named, 0) << GetParam().Folder << " names no control";
}

INSTANTIATE_TEST_SUITE_P(Folders, HelpQuotesTest, ::testing::ValuesIn(kFolders),
                         [](const auto& info) { return std::string(info.param.Folder); });

// The rules above against small fixtures: a quote that drifts from the program must be caught.
TEST(HelpQuotesRulesTest, JoinsLiteralsAndNormalisesNames) {
  EXPECT_EQ(ControlName("Open &Mask..."), "Open Mask");
  EXPECT_EQ(ControlName(" Scale to &Fit Media: "), "Scale to Fit Media");
  EXPECT_EQ(Marked("<b class=\"ui\">File &gt; Print</b> <b>x</b>", "b", "ui"),
            std::vector<std::string>{"File > Print"});
  EXPECT_EQ(Marked("<span class=\"message\">a\n  b</span>", "span", "message"),
            std::vector<std::string>{"a b"});
}

}  // namespace
