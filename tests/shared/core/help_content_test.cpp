// The help files as a reader meets them: every topic a window or dialog opens is a real page in
// English and in German, every link and picture inside resolves, the command-line pages are the
// tools' --help, and the search and the keyword index find their topics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "shared/core/chm_file.h"
#include "shared/core/help_index.h"
#include "shared/core/html_scan.h"

namespace {

namespace fs = std::filesystem;

std::string Compiled(const std::string& chm) {
  return std::string(DW_BINARY_DIR) + "/packaging/chm/" + chm;
}

struct TProgramHelp {
  const char* SourceFolder;  // where the windows name their topics
  const char* English;
  const char* German;
  const char* Cli;  // the command-line tool, from the build folder
};

// The English and German files of a program are searched under the same topic names.
const TProgramHelp kPrograms[] = {
    {"dotweave", "deepix.chm", "deepix_de.chm", "/cli/dotweave-cli/dotweave-cli"},
    {"maskwright", "depthsmith.chm", "depthsmith_de.chm", "/cli/maskwright-cli/maskwright-cli"},
};

// Every "name.htm" the program's windows and dialogs name: read from the sources, so a topic a new
// dialog opens is checked without a list to keep.
std::set<std::string> TopicsNamedIn(const char* folder) {
  // Matches a quoted name of letters, digits and underscores ending in .htm, such as "options.htm"
  // in a string literal. A name with a path or a hyphen is not picked up.
  static const std::regex topic(R"re("([A-Za-z0-9_]+\.htm)")re");
  std::set<std::string> topics;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(DW_SOURCE_DIR) / folder)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    for (std::sregex_iterator m(text.begin(), text.end(), topic), end; m != end; ++m)
      topics.insert((*m)[1].str());
  }
  return topics;
}

// Counts runs of non-blank characters, so "a & b" is three words.
std::size_t WordCount(const std::string& text) {
  std::istringstream in(text);
  return std::distance(std::istream_iterator<std::string>(in), std::istream_iterator<std::string>());
}

// Runs the command through the shell and appends its output in reads of up to 4096 bytes until
// fread returns 0. A pipe that fails to open gives an empty string, which the caller's
// ASSERT_FALSE reports.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

std::string Unescaped(std::string text) {
  // Decodes the three entities with &amp; last, so "&amp;lt;" becomes "&lt;" and not "<". The
  // search resumes one past each replacement.
  for (const auto& [entity, plain] :
       {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&amp;", "&"}})
    for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos; at += 1)
      text.replace(at, std::string(entity).size(), plain);
  return text;
}

class HelpContentTest : public ::testing::TestWithParam<TProgramHelp> {};

TEST_P(HelpContentTest, EveryTopicTheWindowsOpenIsARealPageInBothLanguages) {
  const TProgramHelp& p = GetParam();
  const std::set<std::string> topics = TopicsNamedIn(p.SourceFolder);
  // The topics come from the sources, so an empty set would let every per-topic check below pass
  // without checking anything.
  ASSERT_FALSE(topics.empty());
  TChmFile english(Compiled(p.English));
  TChmFile german(Compiled(p.German));
  ASSERT_TRUE(english.IsOpen() && german.IsOpen()) << p.English << " " << p.German;
  for (const std::string& topic : topics) {
    const auto en = english.Read(topic);
    const auto de = german.Read(topic);
    // The message names the file that lacks the topic: when the English page exists, the German
    // one is missing.
    ASSERT_TRUE(en && de) << topic << " missing in " << (en ? p.German : p.English);
    const std::string enText = HelpPageText(*en);
    const std::string deText = HelpPageText(*de);
    // After HelpPageText, each language needs at least 40 words. Identical texts mean the German
    // page was not translated.
    EXPECT_GE(WordCount(enText), 40u) << p.English << "::/" << topic;
    EXPECT_GE(WordCount(deText), 40u) << p.German << "::/" << topic;
    EXPECT_NE(enText, deText) << topic << " is not translated";
  }
}

TEST_P(HelpContentTest, EveryLinkAndPictureResolvesInsideTheFile) {
  for (const char* name : {GetParam().English, GetParam().German}) {
    TChmFile file(Compiled(name));
    ASSERT_TRUE(file.IsOpen()) << name;
    const std::vector<std::string> pages = file.Pages();
    const std::set<std::string> held(pages.begin(), pages.end());
    int checked = 0;
    for (const std::string& page : pages) {
      if (!page.ends_with(".htm")) continue;
      // Each name comes from Pages and is read back at once.
      const std::string html = *file.Read(page);
      THtmlScanner scanner(html);
      for (THtmlToken token; scanner.Next(token);) {
        if (token.Kind != THtmlToken::TKind::Tag) continue;
        // Links (href) and pictures (src) are both checked against the set of stored names.
        for (const char* attribute : {"href", "src"}) {
          const std::string value = HtmlAttribute(token.Attributes, attribute).value_or("");
          const std::string target = value.substr(0, value.find('#'));
          if (target.empty() || target.find(':') != std::string::npos) continue;  // web, mail
          EXPECT_TRUE(held.count(target)) << name << "::/" << page << " points to " << target;
          ++checked;
        }
      }
    }
    // Requiring more than 10 checked targets catches a scan that finds no links at all.
    EXPECT_GT(checked, 10) << name;
    for (const TContentsEntry& entry : ParseContents(*file.Read(file.ContentsFile())))
      EXPECT_TRUE(held.count(entry.Local)) << name << " contents: " << entry.Local;
  }
}

TEST_P(HelpContentTest, CommandLinePageIsTheToolsHelp) {
  const std::string help = Output(std::string(DW_BINARY_DIR) + GetParam().Cli + " --help");
  ASSERT_FALSE(help.empty());
  for (const char* name : {GetParam().English, GetParam().German}) {
    TChmFile file(Compiled(name));
    const auto page = file.Read("command_line.htm");
    ASSERT_TRUE(page) << name;
    // The last <pre> block of the page is taken. The offset 5 skips the length of "<pre>". After
    // its entities are decoded, the block must equal the tool's --help output exactly.
    const std::size_t open = page->rfind("<pre>");
    const std::size_t close = page->rfind("</pre>");
    ASSERT_TRUE(open != std::string::npos && close > open) << name;
    EXPECT_EQ(Unescaped(page->substr(open + 5, close - open - 5)), help) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, HelpContentTest, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.SourceFolder); });

struct TSearchCase {
  const char* File;
  const char* Query;
  const char* Topic;  // the one topic that holds every word
};

// Words that stand in one topic only, in each language and in another case than written.
const TSearchCase kSearches[] = {
    {"deepix.chm", "REFLECTION", "viewing.htm"},
    {"deepix.chm", "sharp block", "printing.htm"},
    {"deepix_de.chm", "spiegelbild", "viewing.htm"},
    {"deepix_de.chm", "SCHARFER BLOCK", "printing.htm"},
    {"depthsmith.chm", "faces imported", "troubleshooting.htm"},
    {"depthsmith_de.chm", "flächen importiert", "troubleshooting.htm"},
};

TEST(HelpSearchTest, FindsTheOneTopicThatHoldsTheWords) {
  for (const TSearchCase& c : kSearches) {
    TChmFile file(Compiled(c.File));
    const THelpIndex index(file);
    // Search returns the topics that hold every query word in any letter case. Exactly one hit is
    // required, so a word that also stands in a second topic fails its case.
    const std::vector<const THelpTopic*> found = index.Search(c.Query);
    ASSERT_EQ(found.size(), 1u) << c.File << ": " << c.Query;
    EXPECT_EQ(found[0]->Page, c.Topic) << c.File << ": " << c.Query;
  }
}

TEST(HelpSearchTest, EmptyOrUnknownQueriesFindNothing) {
  TChmFile file(Compiled("deepix.chm"));
  const THelpIndex index(file);
  EXPECT_TRUE(index.Search("").empty());
  // A query of only blanks and punctuation has no words and finds nothing.
  EXPECT_TRUE(index.Search("  ,; ").empty());
  EXPECT_TRUE(index.Search("xylophonequartz").empty());
  // Every word must stand in the topic, not only one of them.
  EXPECT_TRUE(index.Search("reflection xylophonequartz").empty());
}

TEST(HelpSearchTest, KeywordIndexNamesThePagesOfEachKeyword) {
  TChmFile file(Compiled("deepix.chm"));
  const THelpIndex index(file);
  const auto& keywords = index.Keywords();
  ASSERT_TRUE(keywords.count("PDF"));
  // Keywords maps each keyword to the pages that name it, and PDF must belong to printing.htm
  // alone.
  EXPECT_EQ(keywords.at("PDF"), std::vector<std::string>{"printing.htm"});
  // A keyword of several topics lists each of them once.
  ASSERT_TRUE(keywords.count("animation"));
  EXPECT_GE(keywords.at("animation").size(), 2u);
}

TEST(HelpPageTextTest, DropsTagsAndHeadDecodesEntitiesAndFoldsBlanks) {
  // The head and its title are dropped, and &amp;, &lt; and &gt; are decoded. The blank lines and
  // the gap between blocks fold to single spaces.
  EXPECT_EQ(HelpPageText("<html><head><title>T</title></head><body><p>a &amp; b</p>\n\n"
                         "<pre>x &lt;y&gt;</pre></body></html>"),
            "a & b x <y>");
  // HelpLowerCase lowers umlauts as well as ASCII letters and leaves ß as it is.
  EXPECT_EQ(HelpLowerCase("ÄÖÜ Straße ABC"), "äöü straße abc");
}

}  // namespace
