#include "shared/core/help_index.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <regex>

#include "shared/core/chm_file.h"

namespace {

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

std::string Between(const std::string& html, const std::regex& pattern) {
  std::smatch m;
  return std::regex_search(html, m, pattern) ? m[1].str() : std::string();
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Counts the words of `words` that start with `prefix`.
int Hits(const std::vector<std::string>& words, const std::string& prefix) {
  return static_cast<int>(std::count_if(words.begin(), words.end(), [&](const std::string& w) {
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
  static const std::regex hidden("<(head|script|style)[^>]*>[\\s\\S]*?</\\1>", std::regex::icase);
  static const std::regex tag("<[^>]*>");
  std::string text = std::regex_replace(html, hidden, " ");
  text = std::regex_replace(text, tag, " ");
  for (const auto& [entity, plain] :
       {std::pair{"&nbsp;", " "}, std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"},
        std::pair{"&quot;", "\""}, std::pair{"&#39;", "'"}, std::pair{"&amp;", "&"}}) {
    for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos;) {
      text.replace(at, std::strlen(entity), plain);
      at += std::strlen(plain);
    }
  }
  std::string folded;
  for (const char c : text) {
    const bool blank = std::isspace(static_cast<unsigned char>(c));
    if (blank && (folded.empty() || folded.back() == ' ')) continue;
    folded += blank ? ' ' : c;
  }
  return Trimmed(folded);
}

THelpIndex::THelpIndex(const TChmFile& file) {
  static const std::regex title("<title>([\\s\\S]*?)</title>", std::regex::icase);
  static const std::regex keywords(
      "<meta\\s+name=\"keywords\"\\s+content=\"([^\"]*)\"", std::regex::icase);
  std::vector<std::string> pages = file.Pages();
  std::sort(pages.begin(), pages.end());
  for (const std::string& page : pages) {
    if (!page.ends_with(".htm") && !page.ends_with(".html")) continue;
    const std::optional<std::string> html = file.Read(page);
    if (!html) continue;
    THelpTopic topic;
    topic.Page = page;
    topic.Title = Trimmed(HelpPageText(Between(*html, title)));
    topic.Text = HelpLowerCase(HelpPageText(*html));
    std::string list = Between(*html, keywords);
    for (std::size_t start = 0; start <= list.size();) {
      const std::size_t comma = std::min(list.find(',', start), list.size());
      const std::string word = Trimmed(list.substr(start, comma - start));
      if (!word.empty()) topic.Keywords.push_back(word);
      start = comma + 1;
    }
    topics_.push_back(std::move(topic));
  }
  // One entry per keyword without regard to case, under the spelling met first.
  std::map<std::string, std::string> spelling;
  for (const THelpTopic& topic : topics_)
    for (const std::string& word : topic.Keywords) {
      const std::string key = HelpLowerCase(word);
      const std::string& shown = spelling.emplace(key, word).first->second;
      std::vector<std::string>& list = keywords_[shown];
      if (std::find(list.begin(), list.end(), topic.Page) == list.end()) list.push_back(topic.Page);
    }
}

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
