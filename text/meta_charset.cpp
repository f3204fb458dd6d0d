/*
 * Finds the character-set labels that a page's meta elements declare, by a quick scan of the
 * page's start in the manner of a browser's pre-scan. MetaCharsetLabels walks the text with one
 * TagScanner. It skips comments, declarations and processing instructions whole, and reads through
 * the attributes of other tags so that a quoted value cannot pose as a tag. At each "<meta"
 * followed by a space or "/", LabelOfMeta reads the attributes through the same scanner and keeps
 * the label they name. The scanner's position is the only shared state, so each helper leaves it
 * where the next step begins.
 */
#include "text/meta_charset.h"

#include <optional>

#include "text/text_operations.h"

namespace yj {
namespace {

bool IsMarkupSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char LowerChar(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

struct Attribute {
  std::string name;
  std::string value;
};

// Walks the page's start one tag at a time. Every step stops at the end of the
// text, so a page cut off inside a tag simply ends the scan.
class TagScanner {
 public:
  explicit TagScanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return at_ >= text_.size(); }
  bool StartsWith(std::string_view part) const { return text_.substr(at_, part.size()) == part; }
  bool StartsWithIgnoringCase(std::string_view part) const {
    return EqualsIgnoringCase(text_.substr(at_, part.size()), part);
  }
  // Past the end this gives '\0', so lookahead such as At(5) stays in bounds; a real zero byte
  // reads the same.
  char At(size_t offset = 0) const {
    return at_ + offset < text_.size() ? text_[at_ + offset] : '\0';
  }
  void Advance(size_t count = 1) { at_ = std::min(text_.size(), at_ + count); }
  // The search begins `from` bytes past the current position; when the part is not found, the scan
  // moves to the end of the text.
  void SkipPast(std::string_view part, size_t from) {
    const size_t found = text_.find(part, at_ + from);
    at_ = found == std::string_view::npos ? text_.size() : found + part.size();
  }
  void SkipSpaces() {
    while (!AtEnd() && IsMarkupSpace(text_[at_])) ++at_;
  }

  // The next attribute of the tag being read, names and values lower-cased;
  // none at the tag's ">" (left unread) or the text's end.
  std::optional<Attribute> NextAttribute() {
    while (!AtEnd() && (IsMarkupSpace(At()) || At() == '/')) Advance();
    if (AtEnd() || At() == '>') return std::nullopt;
    Attribute attribute;
    while (!AtEnd()) {
      const char c = At();
      // A leading "=" has no name to end, so it becomes part of the name.
      if (c == '=' && !attribute.name.empty()) break;
      if (IsMarkupSpace(c)) {
        SkipSpaces();
        // A name followed by spaces but no "=" is an attribute without a value, such as "async";
        // its value stays empty.
        if (At() != '=') return attribute;
        break;
      }
      if (c == '/' || c == '>') return attribute;
      attribute.name += LowerChar(c);
      Advance();
    }
    // A name cut off by the text's end yields no attribute.
    if (AtEnd()) return std::nullopt;
    Advance();  // the "="
    SkipSpaces();
    attribute.value = ReadValue();
    return attribute;
  }

 private:
  std::string ReadValue() {
    std::string value;
    const char quote = At();
    if (quote == '"' || quote == '\'') {
      Advance();
      while (!AtEnd() && At() != quote) value += LowerChar(text_[at_++]);
      // This steps past the closing quote, or stays clamped at the end when the quote is unclosed.
      Advance();
      return value;
    }
    while (!AtEnd() && !IsMarkupSpace(At()) && At() != '>') value += LowerChar(text_[at_++]);
    return value;
  }

  std::string_view text_;
  size_t at_ = 0;
};

// The label one meta element declares, by its attributes; the first of two
// attributes with the same name counts.
std::string LabelOfMeta(TagScanner& scanner) {
  bool seenHttpEquiv = false, seenContent = false, seenCharset = false;
  bool isContentType = false;
  std::string fromContent, fromCharset;
  while (const std::optional<Attribute> attribute = scanner.NextAttribute()) {
    if (attribute->name == "http-equiv" && !seenHttpEquiv) {
      seenHttpEquiv = true;
      isContentType = attribute->value == "content-type";
    } else if (attribute->name == "content" && !seenContent) {
      seenContent = true;
      fromContent = CharsetInContent(attribute->value);
    } else if (attribute->name == "charset" && !seenCharset) {
      seenCharset = true;
      fromCharset = attribute->value;
    }
  }
  // A charset attribute wins even when it stands after the content attribute, and an empty
  // charset="" yields no label at all.
  if (seenCharset) return fromCharset;
  return isContentType ? fromContent : std::string();
}

// Passes over the rest of a tag that is no meta element: its name, then its
// attributes, whose quoted values may hold ">" or "<meta".
void SkipTag(TagScanner& scanner) {
  while (!scanner.AtEnd() && !IsMarkupSpace(scanner.At()) && scanner.At() != '>') {
    scanner.Advance();
  }
  while (scanner.NextAttribute()) {
  }
}

}  // namespace

std::vector<std::string> MetaCharsetLabels(std::string_view head) {
  std::vector<std::string> labels;
  TagScanner scanner(head);
  while (!scanner.AtEnd()) {
    if (scanner.StartsWith("<!--")) {
      scanner.SkipPast("-->", 2);  // "<!-->" is a whole comment
    } else if (scanner.StartsWithIgnoringCase("<meta") &&
               (IsMarkupSpace(scanner.At(5)) || scanner.At(5) == '/')) {
      // This passes "<meta" and the space or "/" after it.
      scanner.Advance(6);
      std::string label = LabelOfMeta(scanner);
      if (!label.empty()) labels.push_back(std::move(label));
    } else if (scanner.At() == '<' && (IsAsciiLetter(scanner.At(1)) ||
                                       (scanner.At(1) == '/' && IsAsciiLetter(scanner.At(2))))) {
      // Skips "<" or "</", so SkipTag starts at the tag's name.
      scanner.Advance(scanner.At(1) == '/' ? 2 : 1);
      SkipTag(scanner);
    } else if (scanner.StartsWith("<!") || scanner.StartsWith("</") || scanner.StartsWith("<?")) {
      // Markup such as "<!DOCTYPE" or "</3" ends at the next ">", and quotes are not honoured.
      scanner.SkipPast(">", 0);
    } else {
      scanner.Advance();
    }
  }
  return labels;
}

std::string CharsetInContent(std::string_view content) {
  // Searching the lowered copy while reading `content` at the same indices returns the label in
  // its original case.
  const std::string lower = LowerAscii(content);
  size_t at = 0;
  while (true) {
    const size_t found = lower.find("charset", at);
    if (found == std::string::npos) return {};
    // The 7 is the length of "charset".
    at = found + 7;
    while (at < content.size() && IsMarkupSpace(content[at])) ++at;
    // A "charset" not followed by "=" resumes the search after it: "charset; charset=gbk" gives
    // "gbk".
    if (at >= content.size() || content[at] != '=') continue;
    ++at;
    while (at < content.size() && IsMarkupSpace(content[at])) ++at;
    if (at >= content.size()) return {};
    const char quote = content[at];
    if (quote == '"' || quote == '\'') {
      const size_t end = content.find(quote, at + 1);
      // An unclosed quote gives no label.
      if (end == std::string_view::npos) return {};
      return std::string(content.substr(at + 1, end - at - 1));
    }
    size_t end = at;
    while (end < content.size() && !IsMarkupSpace(content[end]) && content[end] != ';') ++end;
    return std::string(content.substr(at, end - at));
  }
}

}  // namespace yj
