// What the help quotes of the programs must be what the programs say and show: a message quoted
// as <span class="message"> is a text of the windows (English: a string of the sources; German:
// a translation in the language file), one quoted as <span class="cli-message"> a text of the
// command-line tools (English in every language), and every control or menu named as
// <b class="ui"> exists under that name in the language file (its English keys, its German lines).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cctype>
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

// Every run of blanks as one space. The helpers here scan linearly: std::regex recurses once per
// character and overflows the stack on a long source file under the sanitizers.
std::string CollapseBlanks(const std::string& text) {
  std::string out;
  bool blank = false;
  for (const char c : text) {
    const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (!space)
      out += c;
    else if (!blank)
      out += ' ';
    blank = space;
  }
  return out;
}

std::string Unescaped(std::string text) {
  for (const auto& [entity, plain] :
       {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""},
        std::pair{"&nbsp;", " "}, std::pair{"&amp;", "&"}})
    for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos; at += 1)
      text.replace(at, std::string(entity).size(), plain);
  return CollapseBlanks(text);
}

// The literal that opens at text[at] == '"', escapes kept, ending on the same line; `at` moves
// past it. False, with `at` past the opening quote, when the line ends first.
bool ReadLiteral(const std::string& text, std::size_t& at, std::string& content) {
  content.clear();
  std::size_t j = at + 1;
  while (j < text.size() && text[j] != '"' && text[j] != '\n') {
    if (text[j] == '\\' && j + 1 < text.size()) content += text[j++];
    content += text[j++];
  }
  if (j >= text.size() || text[j] != '"') {
    ++at;
    return false;
  }
  at = j + 1;
  return true;
}

// Escapes resolved as the help reads them: "\r" is dropped, "\n" is a blank, "\x" is x.
std::string ResolveEscapes(const std::string& text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '\\' || k + 1 >= text.size()) {
      out += text[k];
      continue;
    }
    const char c = text[++k];
    if (c != 'r') out += c == 'n' ? ' ' : c;
  }
  return out;
}

// The string literals of the C++ sources under `folders`, adjacent ones joined as the compiler
// joins them, escapes resolved.
std::vector<std::string> SourceStrings(const std::vector<std::string>& folders) {
  std::vector<std::string> strings;
  for (const std::string& folder : folders)
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(DW_SOURCE_DIR) / folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      const std::string text = ReadAll(entry.path());
      std::string joined, piece;
      for (std::size_t at = 0; at < text.size();) {
        if (text[at] != '"') {
          ++at;
          continue;
        }
        if (!ReadLiteral(text, at, joined)) continue;
        for (;;) {  // the literals that follow it, blanks apart
          std::size_t next = at;
          while (next < text.size() && std::isspace(static_cast<unsigned char>(text[next]))) ++next;
          if (next >= text.size() || text[next] != '"' || !ReadLiteral(text, next, piece)) break;
          joined += piece;
          at = next;
        }
        strings.push_back(CollapseBlanks(ResolveEscapes(joined)));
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
  const std::string open = "<" + tag + " class=\"" + cls + "\">", close = "</" + tag + ">";
  std::vector<std::string> found;
  for (std::size_t at = html.find(open); at != std::string::npos; at = html.find(open, at)) {
    at += open.size();
    const std::size_t end = html.find(close, at);
    if (end == std::string::npos) break;
    found.push_back(Unescaped(html.substr(at, end - at)));
    at = end + close.size();
  }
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
