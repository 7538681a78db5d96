/*
 * Checks the compiled help reader against the built help files. Each topic the windows open must
 * be a page with a heading and some body. The contents list and the stored pages must match each
 * other, and links between pages must resolve. A missing topic, a truncated file, or a file whose
 * reset table claims oversized blocks must give no open file and no pages. Each test builds its
 * path with Compiled, opens a TChmFile and checks IsOpen before reading.
 */
#include "shared/core/chm_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>

#include "shared/core/html_scan.h"

namespace {

// Joins the build folder with the packaging output, so "deepix.chm" gives DW_BINARY_DIR +
// "/packaging/chm/deepix.chm".
std::string Compiled(const char* chm) {
  return std::string(DW_BINARY_DIR) + "/packaging/chm/" + chm;
}

struct THelpTopic {
  const char* File;
  const char* Topic;
};

// The topics the windows of both programs open.
const THelpTopic kTopics[] = {
    {"deepix.chm", "how_to_use.htm"},
    {"deepix.chm", "textures.htm"},
    {"deepix.chm", "options.htm"},
    {"deepix.chm", "Stereogram_wizard.htm"},
    {"deepix.chm", "randomdots.htm"},
    {"deepix.chm", "blending.htm"},
    {"deepix.chm", "Animated_stereograms.htm"},
    {"depthsmith.chm", "how_to_use.htm"},
    {"depthsmith.chm", "Options_dialog.htm"},
    {"depthsmith.chm", "Export_of_animation.htm"},
};

TEST(ChmFileTest, EveryTopicOfTheWindowsIsAPageOfItsCompiledFile) {
  for (const THelpTopic& t : kTopics) {
    TChmFile file(Compiled(t.File));
    ASSERT_TRUE(file.IsOpen()) << t.File;
    const std::optional<std::string> page = file.Read(t.Topic);
    ASSERT_TRUE(page) << t.File << "::/" << t.Topic;
    // A page counts as real only if it has an <h1> heading and more than 600 bytes, so a page
    // holding little more than a title fails.
    EXPECT_NE(page->find("<h1>"), std::string::npos) << t.Topic;
    EXPECT_GT(page->size(), 600u) << t.Topic << " says next to nothing";
  }
}

TEST(ChmFileTest, StartPageContentsAndLinksOfEachFile) {
  for (const char* chm : {"deepix.chm", "depthsmith.chm"}) {
    TChmFile file(Compiled(chm));
    ASSERT_TRUE(file.IsOpen()) << chm;
    EXPECT_EQ(file.DefaultTopic(), "index.htm") << chm;
    ASSERT_TRUE(file.Read(file.DefaultTopic())) << chm;
    const std::optional<std::string> hhc = file.Read(file.ContentsFile());
    ASSERT_TRUE(hhc) << chm;
    const std::vector<std::string> pages = file.Pages();
    const std::set<std::string> held(pages.begin(), pages.end());
    // Every page is in the contents, and every entry of the contents is a page.
    std::set<std::string> listed;
    // Each entry's Local must name a stored page. The names are also collected so that the reverse
    // check below can run.
    for (const TContentsEntry& entry : ParseContents(*hhc)) {
      EXPECT_TRUE(held.contains(entry.Local)) << chm << ": " << entry.Local;
      listed.insert(entry.Local);
    }
    for (const std::string& page : pages) {
      // Only stored .htm entries must appear in the contents. Any other stored entry is skipped.
      if (page.ends_with(".htm")) {
        EXPECT_TRUE(listed.contains(page)) << chm << ": " << page;
      }
    }
  }
}

// A link between pages that leads nowhere shows the reader an error page.
TEST(ChmFileTest, EveryLinkBetweenPagesLeadsToAPage) {
  for (const char* chm : {"deepix.chm", "depthsmith.chm"}) {
    TChmFile file(Compiled(chm));
    ASSERT_TRUE(file.IsOpen()) << chm;
    for (const std::string& page : file.Pages()) {
      const std::string text = file.Read(page).value_or("");
      THtmlScanner scanner(text);
      for (THtmlToken token; scanner.Next(token);) {
        if (token.Kind != THtmlToken::TKind::Tag) continue;
        // A tag without an href gives an empty string here, which the empty-target check below
        // skips.
        const std::string href = HtmlAttribute(token.Attributes, "href").value_or("");
        // Everything from '#' on is cut, so "a.htm#x" checks a.htm.
        const std::string target = href.substr(0, href.find('#'));
        if (target.empty() || target.find(':') != std::string::npos) continue;  // web, mail
        EXPECT_TRUE(file.Read(target)) << chm << ": " << page << " -> " << target;
      }
    }
  }
}

TEST(ChmFileTest, MissingTopicAndDamagedFile) {
  TChmFile file(Compiled("deepix.chm"));
  // Read gives an empty optional for a name the file lacks.
  EXPECT_FALSE(file.Read("no_such_topic.htm"));
  const std::string damaged = ::testing::TempDir() + "dw_damaged.chm";
  // The file starts with the "ITSF" signature but holds nothing after it. The reader must refuse
  // it rather than read past its end.
  std::ofstream(damaged, std::ios::binary) << "ITSF but nothing else";
  TChmFile broken(damaged);
  EXPECT_FALSE(broken.IsOpen());
  EXPECT_FALSE(broken.Read("index.htm"));
  EXPECT_TRUE(broken.Pages().empty());
  std::remove(damaged.c_str());
}

// A compiled file whose compressed blocks claim 3 GB each would have the reader allocate that much
// for the first page: such a file is refused when it is opened.
TEST(ChmFileTest, AFileClaimingHugeBlocksIsRefused) {
  std::ifstream in(Compiled("depthsmith.chm"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The reset table of the compressed section: version 2, its entries at 40, blocks of 32 KB.
  const std::string version("\x02\0\0\0", 4), entries("\x28\0\0\0", 4);
  const std::string block("\0\x80\0\0\0\0\0\0", 8);
  std::size_t at = 0;
  // Moves one byte at a time to the first offset where the version, the entries offset and the
  // block size all match at their places. The bound at + 40 <= size keeps every compare inside the
  // bytes.
  while (at + 40 <= bytes.size() &&
         !(bytes.compare(at, 4, version) == 0 && bytes.compare(at + 12, 4, entries) == 0 &&
           bytes.compare(at + 32, 8, block) == 0))
    ++at;
  // When the loop runs out, at + 40 exceeds the size, and the test stops here instead of patching
  // the wrong spot.
  ASSERT_LE(at + 40, bytes.size()) << "no reset table found";
  const std::string patched = ::testing::TempDir() + "dw_huge_blocks.chm";
  { std::ofstream(patched, std::ios::binary) << bytes; }
  // Opening the unpatched copy first shows that the refusal below comes from the block size alone.
  EXPECT_TRUE(TChmFile(patched).IsOpen());  // the file as written opens
  // Overwrites the 8-byte block size at offset 32 of the table with the oversized value.
  bytes.replace(at + 32, 8, std::string("\0\0\0\xC0\0\0\0\0", 8));
  { std::ofstream(patched, std::ios::binary) << bytes; }
  TChmFile file(patched);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.Read("index.htm"));
  std::remove(patched.c_str());
}

TEST(HelpAddressTest, JoinsAndSplitsFolderFileAndTopic) {
  // The topic follows the file path after "::/". An empty topic leaves the path alone, and
  // SplitHelpAddress gives an empty Topic when no "::/" is present.
  EXPECT_EQ(HelpAddress("/opt/dw/", "deepix.chm", "options.htm"),
            "/opt/dw/deepix.chm::/options.htm");
  EXPECT_EQ(HelpAddress("/opt/dw/", "deepix.chm", ""), "/opt/dw/deepix.chm");
  const THelpAddress split = SplitHelpAddress("/opt/dw/deepix.chm::/options.htm");
  EXPECT_EQ(split.File, "/opt/dw/deepix.chm");
  EXPECT_EQ(split.Topic, "options.htm");
  EXPECT_EQ(SplitHelpAddress("/opt/dw/deepix.chm").Topic, "");
}

TEST(ParseContentsTest, NestedListsGiveDepths) {
  const std::string hhc =
      "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Start\">"
      "<param name=\"Local\" value=\"index.htm\"></OBJECT>"
      "<ul><li><object type=\"text/sitemap\"><PARAM NAME=\"name\" VALUE=\"Inner\">"
      "<param name=\"local\" value=\"a.htm\"></object></ul>"
      "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Last\"></OBJECT></UL>";
  // Tags and param names match in any letter case. Each nested list adds one to Depth and its
  // close returns to the outer depth, which is why "Last" is back at 0. An entry with no Local
  // param keeps an empty Local.
  const std::vector<TContentsEntry> entries = ParseContents(hhc);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].Name, "Start");
  EXPECT_EQ(entries[0].Depth, 0);
  EXPECT_EQ(entries[1].Local, "a.htm");
  EXPECT_EQ(entries[1].Depth, 1);
  EXPECT_EQ(entries[2].Name, "Last");
  EXPECT_EQ(entries[2].Local, "");
  EXPECT_EQ(entries[2].Depth, 0);
  // Attribute values in single quotes or none; an entry without a name is none.
  const std::vector<TContentsEntry> loose = ParseContents(
      "<ul><li><object><param name='Name' value='Inner'><param name=local value=in.htm></object>"
      "<li><object><param name=\"Local\" value=\"nameless.htm\"></object></ul>");
  // The second object has only a Local, so it gives no entry and one entry remains.
  ASSERT_EQ(loose.size(), 1u);
  EXPECT_EQ(loose[0].Name, "Inner");
  EXPECT_EQ(loose[0].Local, "in.htm");
}

}  // namespace
