// The one scanner every help-page reader uses: its tokens on small pages that show each rule, and
// whole help pages of a megabyte in the shapes that used to overflow the stack.
#include "shared/core/html_scan.h"

#include <gtest/gtest.h>

#include <string>

#include "shared/core/chm_file.h"
#include "shared/core/help_index.h"

namespace {

// Tokens written one after another: text as is, tags as <name|attrs>, raw contents as
// {name:contents}, comments as (!).
std::string Tokens(const std::string& html) {
  std::string out;
  THtmlScanner scanner(html);
  for (THtmlToken token; scanner.Next(token);) {
    switch (token.Kind) {
      case THtmlToken::TKind::Text:
        out += token.Source;
        break;
      case THtmlToken::TKind::Tag:
        out.append(token.Closing ? "</" : "<").append(token.Name).append("|");
        out.append(token.Attributes).append(">");
        break;
      case THtmlToken::TKind::Raw:
        out.append("{").append(token.Name).append(":").append(token.Source).append("}");
        break;
      case THtmlToken::TKind::Comment:
        out += "(!)";
        break;
    }
  }
  return out;
}

TEST(HtmlScanTest, TokensOfSmallPages) {
  const struct {
    const char* Html;
    const char* Tokens;
  } kCases[] = {
      {"<P Class=x>Hi</p>", "<p| Class=x>Hi</p|>"},
      {"a < b and 3<4", "a < b and 3<4"},    // '<' that starts no tag
      {"x<y and no end", "x<y and no end"},  // a tag that never ends
      {"<b>x</b", "<b|>x</b"},
      {"<br/><img src=a.png />", "<br|/><img| src=a.png />"},
      {"<!-- a > b -->x<!DOCTYPE html>", "(!)x(!)"},
      {"<!-- open > x", "(!) x"},  // no "-->": ends at the '>'
      {"<SCRIPT>if (a<b) s='</p>';</Script>z", "<script|>{script:if (a<b) s='</p>';}</script|>z"},
      {"<style>p{}", "<style|>{style:p{}}"},              // runs to the end
      {"<script src=x.js />y", "<script| src=x.js />y"},  // no contents
      {"<title>A &amp; B</title>", "<title|>{title:A &amp; B}</title|>"},
      {"<title>Lost\n<p>text", "<title|>{title:Lost}\n<p|>text"},
      {"<title>Lost<p>text", "<title|>{title:Lost}<p|>text"},
      {"<title></title>", "<title|></title|>"},
      {"", ""},
      {"<", "<"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Tokens(c.Html), c.Tokens) << c.Html;
}

TEST(HtmlScanTest, AttributeValues) {
  const struct {
    const char* Attributes;
    const char* Name;
    std::optional<std::string> Value;
  } kCases[] = {
      {R"( name="keywords" content="a, b")", "content", "a, b"},
      {R"( NAME = 'Keywords')", "name", "Keywords"},
      {R"( value=plain other="x")", "value", "plain"},
      {R"( checked value="v")", "checked", ""},
      {R"( data-value="x")", "value", std::nullopt},
      {R"( value="never closed)", "value", "never closed"},
      {R"( = "x" value=y)", "value", "y"},
      {"", "value", std::nullopt},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(HtmlAttribute(c.Attributes, c.Name), c.Value) << c.Attributes << " / " << c.Name;
}

std::string Repeated(const std::string& piece, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + piece.size());
  while (out.size() < bytes) out += piece;
  return out;
}

constexpr std::size_t kMegabyte = 1 << 20;

// Pages of a megabyte in every shape that overflowed the stack of a backtracking reader. Each has
// a word in its body that the search must find and, where the shape hides text, a word that it
// must not.
TEST(HtmlScanTest, HostileMegabytePagesAreIndexedSanely) {
  const std::string body = "<body><p>Findable words here.</p></body></html>";
  const struct {
    const char* Shape;
    std::string Html;
    const char* Title;
    const char* Hidden;  // a word the search must not find ("" for none)
  } kCases[] = {
      {"huge head",
       "<html><head><title>Big head</title><meta name=\"keywords\" content=\"alpha, beta\">" +
           Repeated("<meta name=\"x\" content=\"headword\"> headword ", kMegabyte) + "</head>" +
           body,
       "Big head", "headword"},
      {"huge style",
       "<html><head><title>Styled</title><meta name=keywords content='alpha,beta'><style>" +
           Repeated("p > a { colour: red } /* < */ ", kMegabyte) + "</style></head>" + body,
       "Styled", "colour"},
      {"huge script in the body",
       "<html><head><title>Scripted</title><meta name=\"keywords\" content=\"alpha, beta\">"
       "</head><body><script>" +
           Repeated("if (a<b) { s = '<p>' + \"</div>\"; } ", kMegabyte) + "</script>" + body,
       "Scripted", "div"},
      {"unclosed script",
       "<html><head><title>Never ends</title><meta name=\"keywords\" content=\"alpha, beta\">"
       "</head><body><p>Findable words here.</p><script>" +
           Repeated("var hiddenword = 1; ", kMegabyte),
       "Never ends", "hiddenword"},
      {"unclosed title",
       "<html><head><meta name=\"keywords\" content=\"alpha, beta\"><title>Lost title\n" +
           Repeated("still head ", 4096) + "</head>" + "<body><p>Findable words here. " +
           Repeated("filler text ", kMegabyte) + "</p></body></html>",
       "Lost title", "still"},
      {"unclosed title, no line break",
       "<meta name=\"keywords\" content=\"alpha, beta\"><title>" +
           Repeated("Findable words here ", kMegabyte),
       nullptr, ""},
      {"stray '<' before the text",
       "<html><head><title>Less than</title><meta name=\"keywords\" content=\"alpha, beta\">"
       "</head><body><p>1 < 2 and a <b" +
           Repeated(" filler text", kMegabyte) + " Findable words here.",
       "Less than", ""},
      {"many '<' and no '>'",
       "<meta name=\"keywords\" content=\"alpha, beta\"><title>Tags</title><p>Findable words here" +
           Repeated("<a <!-- <script <title ", kMegabyte),
       "Tags", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Shape);
    ASSERT_GE(c.Html.size(), kMegabyte);
    THelpIndex index;
    index.AddPage("hostile.htm", c.Html);
    ASSERT_EQ(index.Topics().size(), 1u);
    const THelpTopic& topic = index.Topics()[0];
    if (c.Title) {
      EXPECT_EQ(topic.Title, c.Title);
    } else {
      EXPECT_LE(topic.Title.size(), 256u);
      EXPECT_TRUE(topic.Title.starts_with("Findable words here"));
    }
    EXPECT_EQ(topic.Keywords, (std::vector<std::string>{"alpha", "beta"}))
        << (topic.Keywords.empty() ? "" : topic.Keywords[0]);
    EXPECT_EQ(index.Search("findable words").size(), 1u);
    if (*c.Hidden) {
      EXPECT_TRUE(index.Search(c.Hidden).empty());
    }
  }
}

}  // namespace
