#pragma once
// html_scan: one pass over an HTML page, token by token, in time linear in the page's length and
// with no recursion, so that a page of any size and any damage is read without trouble. Every
// reader of help pages (page text, titles, keywords, contents files, links) walks pages with it.
//
// Rules, close to what a browser does but never worse than linear:
// - A tag is "<name ...>" or "</name ...>" (name starting with a letter) up to the first ">"; a "<"
//   that starts no tag, or that no ">" follows, is text.
// - "<!-- ... -->" is a comment; "<!...>" and "<?...>" are skipped like comments.
// - The contents of <script> and <style> are raw text up to their end tag (to the page's end when
//   none follows); the contents of <title> too, but an unclosed <title> ends at the next "<" or
//   line break, so that the page's text stays text.
#include <optional>
#include <string>
#include <string_view>

struct THtmlToken {
  enum class TKind { Text, Tag, Raw, Comment };
  TKind Kind = TKind::Text;
  std::string_view Source;      // the token's bytes in the page
  std::string Name;             // Tag and Raw: the element's name in lower case ("title")
  bool Closing = false;         // Tag: "</name>"
  std::string_view Attributes;  // Tag: what follows the name, up to the ">"
};

class THtmlScanner {
 public:
  // `html` must outlive the scanner and its tokens.
  explicit THtmlScanner(std::string_view html);
  // The next token; false at the page's end.
  bool Next(THtmlToken& token);

 private:
  // The first place at or after `from` where `needle` (lower case) starts, without regard to
  // case; npos when none. Remembers its last answer so that repeated searches stay linear.
  std::size_t Find(std::string_view needle, std::size_t from);
  bool TagAt(std::size_t at, THtmlToken& token);

  std::string_view html_;
  std::string lower_;  // the page with ASCII letters in lower case, for searches
  std::size_t at_ = 0;
  std::string raw_;  // after a <script>, <style> or <title>: the element whose contents follow
  struct TMemo {
    std::string Needle;
    std::size_t From = 0, Found = 0;
  };
  TMemo memo_[6];  // one per needle: ">", "-->" and the three end tags
};

// The value of the attribute `name` (lower case) in a tag's attributes: name="v", name='v' or
// name=v; "" for a name without value; nullopt when the tag has no such attribute.
std::optional<std::string> HtmlAttribute(std::string_view attributes, std::string_view name);
