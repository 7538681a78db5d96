/*
 * Turns help pages into searchable topics. The constructor reads each HTML page of a TChmFile in
 * name order and passes it to AddPage. AddPage takes the title and keyword list with ReadHead and
 * the lower-case text with HelpPageText and HelpLowerCase, then files each keyword under one
 * spelling. Search splits the query and each topic's text into words and ranks topics by prefix
 * hits.
 */
#include "shared/core/help_index.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "shared/core/chm_file.h"
#include "shared/core/html_scan.h"

namespace {

// Bytes from 0x80 up count as word bytes, so a UTF-8 letter outside ASCII never splits a word.
bool WordByte(unsigned char c) { return std::isalnum(c) || c >= 0x80; }

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (WordByte(static_cast<unsigned char>(c))) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

constexpr std::size_t kLongestTitle = 256;  // bytes

// The page's title (its first <title>, as text) and its "keywords" meta line.
void ReadHead(const std::string& html, std::string& title, std::string& keywords) {
  bool haveTitle = false, haveKeywords = false;
  THtmlScanner scanner(html);
  for (THtmlToken token; scanner.Next(token) && !(haveTitle && haveKeywords);) {
    if (token.Kind == THtmlToken::TKind::Raw && token.Name == "title" && !haveTitle) {
      title = Trimmed(HelpPageText(std::string(token.Source)));
      // A title runs on one line of a list: a damaged page's title is cut (at a character).
      if (title.size() > kLongestTitle) {
        // Backs up over UTF-8 continuation bytes to the lead byte of the character crossing the
        // limit: if a two-byte character starts at byte 255, byte 256 is its continuation, cut
        // becomes 255 and the whole character goes.
        std::size_t cut = kLongestTitle;
        while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80) --cut;
        title.resize(cut);
      }
      haveTitle = true;
    } else if (token.Kind == THtmlToken::TKind::Tag && token.Name == "meta" && !haveKeywords) {
      const auto name = HtmlAttribute(token.Attributes, "name");
      if (!name || HelpLowerCase(*name) != "keywords") continue;
      // A keywords meta without content still counts as found, with an empty list.
      keywords = HtmlAttribute(token.Attributes, "content").value_or("");
      haveKeywords = true;
    }
  }
}

// Counts the words of `words` that start with `prefix`.
int Hits(const std::vector<std::string>& words, const std::string& prefix) {
  return static_cast<int>(std::count_if(words.begin(), words.end(), [&](const std::string& w) {
    // A word shorter than the prefix never compares equal, so "print" hits "printing" but not
    // "pri".
    return w.compare(0, prefix.size(), prefix) == 0;
  }));
}

}  // namespace

std::string HelpLowerCase(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // UTF-8 of U+00C0..U+00DE (but U+00D7): 0xC3 0x80..0x9E; lower case is 0x20 higher.
    if (c == 0xC3 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      // The 0xC3 pair is copied as a unit so its second byte never reaches tolower: "É" (0xC3
      // 0x89) becomes "é" (0xC3 0xA9).
      out += static_cast<char>(c);
      out += static_cast<char>(next >= 0x80 && next <= 0x9E && next != 0x97 ? next + 0x20 : next);
      ++i;
      continue;
    }
    out += static_cast<char>(std::tolower(c));
  }
  return out;
}

std::string HelpPageText(const std::string& html) {
  // The head's words are held back until the head ends; a head that never ends (no </head>, no
  // <body>) hid nothing.
  std::string text, head;
  // Words met after <head> go to head and are dropped when the head ends, so the title of a
  // well-formed page does not reach the text.
  bool inHead = false;
  THtmlScanner scanner(html);
  for (THtmlToken token; scanner.Next(token);) {
    using TKind = THtmlToken::TKind;
    const bool headEnds = token.Kind == TKind::Tag &&
                          (token.Name == "body" || (token.Name == "head" && token.Closing));
    if (inHead && headEnds) {
      inHead = false;
      head.clear();
    } else if (token.Kind == TKind::Tag && token.Name == "head" && !token.Closing) {
      inHead = true;
    }
    std::string& out = inHead ? head : text;
    // Script and style contents add nothing, not even a separator.
    if (token.Kind == TKind::Text || (token.Kind == TKind::Raw && token.Name == "title"))
      out += token.Source;
    else if (token.Kind != TKind::Raw)
      out += ' ';  // a tag or comment separates words
  }
  text += head;
  // One pass: entities decoded, blanks folded (replacing in place would cost the page's length
  // for every entity).
  static const std::pair<std::string_view, char> kEntities[] = {{"&nbsp;", ' '}, {"&lt;", '<'},
                                                                {"&gt;", '>'},   {"&quot;", '"'},
                                                                {"&#39;", '\''}, {"&amp;", '&'}};
  std::string folded;
  folded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // The entity is matched in the original text and i skips past it, so decoded output is never
    // scanned again: "&amp;lt;" gives "&lt;", not "<".
    if (c == '&') {
      const std::string_view rest = std::string_view(text).substr(i);
      for (const auto& [entity, plain] : kEntities)
        if (rest.starts_with(entity)) {
          c = plain;
          i += entity.size() - 1;
          break;
        }
    }
    const bool blank = std::isspace(static_cast<unsigned char>(c));
    // A blank after a blank or at the start is dropped, so runs of blanks, decoded &nbsp;
    // included, become one space.
    if (blank && (folded.empty() || folded.back() == ' ')) continue;
    folded += blank ? ' ' : c;
  }
  return Trimmed(folded);
}

THelpIndex::THelpIndex(const TChmFile& file) {
  std::vector<std::string> pages = file.Pages();
  // Sorting fixes the order of topics_, which Search keeps for equal scores; the suffix test is
  // exact in case, and pages Read cannot return are skipped.
  std::sort(pages.begin(), pages.end());
  for (const std::string& page : pages) {
    if (!page.ends_with(".htm") && !page.ends_with(".html")) continue;
    if (const std::optional<std::string> html = file.Read(page)) AddPage(page, *html);
  }
}

void THelpIndex::AddPage(const std::string& page, const std::string& html) {
  THelpTopic topic;
  topic.Page = page;
  std::string list;
  ReadHead(html, topic.Title, list);
  topic.Text = HelpLowerCase(HelpPageText(html));
  // Runs through start == list.size() so the piece after the last comma counts; empty pieces drop
  // out: "a, b,,c" gives "a", "b", "c".
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string word = Trimmed(list.substr(start, comma - start));
    if (!word.empty()) topic.Keywords.push_back(word);
    start = comma + 1;
  }
  // One entry per keyword without regard to case, under the spelling met first.
  for (const std::string& word : topic.Keywords) {
    // emplace keeps an existing entry, so "print" after "Print" files the page under "Print".
    const std::string& shown = spelling_.emplace(HelpLowerCase(word), word).first->second;
    std::vector<std::string>& naming = keywords_[shown];
    if (std::find(naming.begin(), naming.end(), page) == naming.end()) naming.push_back(page);
  }
  topics_.push_back(std::move(topic));
}

// The pointers point into topics_, whose elements a later AddPage can move when the vector grows.
std::vector<const THelpTopic*> THelpIndex::Search(const std::string& query) const {
  const std::vector<std::string> wanted = Words(HelpLowerCase(query));
  std::vector<std::pair<int, const THelpTopic*>> found;
  if (wanted.empty()) return {};
  for (const THelpTopic& topic : topics_) {
    const std::vector<std::string> words = Words(topic.Text);
    const std::vector<std::string> titleWords = Words(HelpLowerCase(topic.Title));
    int score = 0;
    bool all = true;
    for (const std::string& word : wanted) {
      const int hits = Hits(words, word);
      all = all && hits > 0;
      // Each body hit adds 1 and each title hit 10: "print set" on a page whose text has
      // "printing" twice and "settings" once, titled "Printing", scores 2 + 10 + 1 = 13;
      // stable_sort then keeps page order among equal scores.
      score += hits + 10 * Hits(titleWords, word);
    }
    if (all) found.emplace_back(score, &topic);
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<const THelpTopic*> topics;
  for (const auto& [score, topic] : found) topics.push_back(topic);
  return topics;
}
