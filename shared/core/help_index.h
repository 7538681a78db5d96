#pragma once
// help_index: the search over the topics of a help file and its index of keywords, built from the
// pages themselves: each page's title, its text and its "keywords" meta line
// (<meta name="keywords" content="a, b">). Window-free; the help window shows both.
#include <map>
#include <string>
#include <vector>

class TChmFile;

struct THelpTopic {
  std::string Page;   // "printing.htm"
  std::string Title;  // the page's <title>
  std::string Text;   // the words of the page, tags removed, in lower case
  std::vector<std::string> Keywords;
};

// The text of an HTML page without its tags, entities decoded, blanks folded.
std::string HelpPageText(const std::string& html);
// Lower case of ASCII letters and of the upper-case letters of Latin-1 written in UTF-8.
std::string HelpLowerCase(const std::string& text);

class THelpIndex {
 public:
  THelpIndex() = default;
  // Reads every .htm page of the file (a closed file gives an empty index).
  explicit THelpIndex(const TChmFile& file);
  // Adds one page (any bytes: a damaged page gives what text it has).
  void AddPage(const std::string& page, const std::string& html);

  // Topics holding every word of `query` as the start of one of their words (without regard to
  // case); the most hits first, a hit in the title counting more. An empty query finds nothing.
  std::vector<const THelpTopic*> Search(const std::string& query) const;
  // Each keyword (as first written) with the pages that name it, sorted without regard to case.
  const std::map<std::string, std::vector<std::string>>& Keywords() const { return keywords_; }
  const std::vector<THelpTopic>& Topics() const { return topics_; }

 private:
  std::vector<THelpTopic> topics_;
  std::map<std::string, std::vector<std::string>> keywords_;
  std::map<std::string, std::string> spelling_;  // lower case -> the spelling met first
};
