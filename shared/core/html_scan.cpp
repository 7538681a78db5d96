/*
 * Splits a page into tokens with a cursor, at_, that only moves forward. Next first finishes the
 * contents of a raw element opened by the previous tag, then tries TagAt at a "<", and otherwise
 * returns text up to the next "<" that TagAt accepts. Searches for ">", "-->" and end tags go
 * through Find, whose memo slots keep one answer per needle so that later searches from rising
 * starts can reuse it.
 */
#include "shared/core/html_scan.h"

#include <algorithm>
#include <cctype>

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool Letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

std::string LowerCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), Lower);
  return out;
}

// Elements whose contents are not markup.
bool RawElement(const std::string& name) {
  return name == "script" || name == "style" || name == "title";
}

}  // namespace

THtmlScanner::THtmlScanner(std::string_view html) : html_(html) {}

std::size_t THtmlScanner::Find(std::string_view needle, std::size_t from) {
  TMemo* memo = std::find_if(std::begin(memo_), std::end(memo_),
                             [&](const TMemo& m) { return m.Needle == needle; });
  if (memo == std::end(memo_)) {
    // Least used slot: the needles of one page are few, a miss only costs a search.
    memo = std::min_element(std::begin(memo_), std::end(memo_),
                            [](const TMemo& a, const TMemo& b) { return a.From < b.From; });
    *memo = {std::string(needle), 0, 0};
    memo->Found = std::string_view::npos;
    memo->From = html_.size() + 1;  // nothing known yet
  }
  // An answer found from an earlier start still holds when it lies at or after `from`; a failed
  // search fails from every later start too.
  if (from >= memo->From && (memo->Found == std::string_view::npos || memo->Found >= from))
    return memo->Found;
  // Only the page's bytes are lowered, so needles must be lower case. On "a>b>c", Find(">", 0)
  // searches and finds 1, Find(">", 1) returns 1 from the memo, and Find(">", 2) searches again
  // and finds 3.
  const auto hit =
      std::search(html_.begin() + std::min(from, html_.size()), html_.end(), needle.begin(),
                  needle.end(), [](char a, char b) { return Lower(a) == b; });
  memo->From = from;
  memo->Found = hit == html_.end() ? std::string_view::npos : std::size_t(hit - html_.begin());
  return memo->Found;
}

// The tag or comment starting at `at` (a "<"), its end stored in `token.Source`; false when none
// starts there.
bool THtmlScanner::TagAt(std::size_t at, THtmlToken& token) {
  const std::size_t size = html_.size();
  // A "<" at the page's last byte starts no tag.
  if (at + 1 >= size) return false;
  const char next = html_[at + 1];
  token = {};
  if (next == '!' || next == '?') {
    std::size_t end = std::string_view::npos;
    if (html_.substr(at, 4) == "<!--") {
      // An unterminated "<!--" falls back to the first ">", so "<!-- a > b" gives the comment
      // "<!-- a >".
      end = Find("-->", at + 4);
      if (end != std::string_view::npos) end += 3;
    }
    if (end == std::string_view::npos) {
      end = Find(">", at + 1);
      if (end == std::string_view::npos) return false;
      ++end;
    }
    token.Kind = THtmlToken::TKind::Comment;
    token.Source = html_.substr(at, end - at);
    return true;
  }
  const bool closing = next == '/';
  const std::size_t nameAt = at + (closing ? 2 : 1);
  // A "<" followed by a non-letter, such as "< 3" or "</>", is left for the text path.
  if (nameAt >= size || !Letter(html_[nameAt])) return false;
  const std::size_t end = Find(">", nameAt);
  if (end == std::string_view::npos) return false;
  std::size_t nameEnd = nameAt;
  while (nameEnd < end && !Blank(html_[nameEnd]) && html_[nameEnd] != '/') ++nameEnd;
  token.Kind = THtmlToken::TKind::Tag;
  token.Source = html_.substr(at, end + 1 - at);
  token.Name = LowerCase(html_.substr(nameAt, nameEnd - nameAt));
  token.Closing = closing;
  token.Attributes = html_.substr(nameEnd, end - nameEnd);
  return true;
}

bool THtmlScanner::Next(THtmlToken& token) {
  const std::size_t size = html_.size();
  if (!raw_.empty()) {
    // raw_ is emptied first so the contents come out once; empty contents ("<title></title>") give
    // no Raw token, and scanning goes on with the end tag.
    const std::string element = std::move(raw_);
    raw_.clear();
    std::size_t end = Find("</" + element, at_);
    if (end == std::string_view::npos && element == "title") end = html_.find_first_of("<\n", at_);
    end = std::min(end, size);
    if (end > at_) {
      token = {};
      token.Kind = THtmlToken::TKind::Raw;
      token.Source = html_.substr(at_, end - at_);
      token.Name = element;
      at_ = end;
      return true;
    }
  }
  if (at_ >= size) return false;
  if (html_[at_] == '<' && TagAt(at_, token)) {
    at_ += token.Source.size();
    // A self-closing "<script/>" has Attributes ending in "/" and opens no raw contents.
    if (token.Kind == THtmlToken::TKind::Tag && !token.Closing && RawElement(token.Name) &&
        !token.Attributes.ends_with('/'))
      raw_ = token.Name;
    return true;
  }
  // Text up to the next "<" that starts a tag.
  std::size_t end = at_ + 1;
  // Each "<" that starts no tag is stepped over and the search resumes after it; the text runs to
  // the page's end when none does.
  for (THtmlToken probe; (end = html_.find('<', end)) != std::string_view::npos; ++end)
    if (TagAt(end, probe)) break;
  end = std::min(end, size);
  token = {};
  token.Kind = THtmlToken::TKind::Text;
  token.Source = html_.substr(at_, end - at_);
  at_ = end;
  return true;
}

std::optional<std::string> HtmlAttribute(std::string_view attributes, std::string_view name) {
  const std::size_t size = attributes.size();
  for (std::size_t i = 0; i < size;) {
    if (Blank(attributes[i]) || attributes[i] == '/') {
      ++i;
      continue;
    }
    const std::size_t keyAt = i;
    while (i < size && !Blank(attributes[i]) && attributes[i] != '=' && attributes[i] != '/') ++i;
    if (i == keyAt) ++i;  // a lone "=": no name
    const std::string key = LowerCase(attributes.substr(keyAt, i - keyAt));
    std::size_t j = i;
    while (j < size && Blank(attributes[j])) ++j;
    std::string_view value;
    // Only a named key can take a value; a key without "=" keeps the value empty, so "checked"
    // gives "" and i stays at the key's end.
    if (j < size && attributes[j] == '=' && i > keyAt) {
      ++j;
      while (j < size && Blank(attributes[j])) ++j;
      if (j < size && (attributes[j] == '"' || attributes[j] == '\'')) {
        // An unclosed quote runs to the end of the attributes; j then passes size and ends the
        // loop.
        const std::size_t close = std::min(attributes.find(attributes[j], j + 1), size);
        value = attributes.substr(j + 1, close - j - 1);
        j = close + 1;
      } else {
        const std::size_t valueAt = j;
        while (j < size && !Blank(attributes[j])) ++j;
        value = attributes.substr(valueAt, j - valueAt);
      }
      i = j;
    }
    // The first attribute of that name wins; key is in lower case, so name must be too.
    if (key == name) return std::string(value);
  }
  return std::nullopt;
}
