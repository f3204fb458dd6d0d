#include "text/page_charset.h"

#include "text/charset_decoder.h"
#include "text/charset_label.h"
#include "text/codepage.h"
#include "text/meta_charset.h"
#include "text/text_operations.h"
#include "text/utf8_check.h"

namespace yj {
namespace {

// Pages that declare nothing are taken for UTF-8 when "utf-8" starts this early.
constexpr size_t kUtf8AnnouncementBytes = 499;

struct ByteOrderMark {
  std::string_view bytes;
  const char* charset;
};

constexpr ByteOrderMark kByteOrderMarks[] = {
    {"\xEF\xBB\xBF", kUtf8Charset},
    {"\xFF\xFE", "UTF-16LE"},
    {"\xFE\xFF", "UTF-16BE"},
};

const ByteOrderMark* MarkOf(std::string_view body) {
  for (const ByteOrderMark& mark : kByteOrderMarks) {
    if (body.substr(0, mark.bytes.size()) == mark.bytes) return &mark;
  }
  return nullptr;
}

std::string_view TrimHeaderSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The charset parameter of one Content-Type value ("text/html; charset=gbk"),
// quoted or not; empty without one.
std::string CharsetParameter(std::string_view value) {
  size_t at = value.find(';');
  while (at != std::string_view::npos) {
    const size_t next = value.find(';', at + 1);
    const std::string_view parameter = TrimHeaderSpaces(value.substr(at + 1, next - at - 1));
    at = next;
    const size_t equals = parameter.find('=');
    if (equals == std::string_view::npos ||
        !EqualsIgnoringCase(TrimHeaderSpaces(parameter.substr(0, equals)), "charset")) {
      continue;
    }
    std::string_view label = TrimHeaderSpaces(parameter.substr(equals + 1));
    if (!label.empty() && label.front() == '"') {
      label.remove_prefix(1);
      label = label.substr(0, label.find('"'));
    }
    return std::string(label);
  }
  return {};
}

// The label of the last Content-Type field of the header block.
std::string HeaderCharsetLabel(std::string_view headerBlock) {
  std::string label;
  size_t begin = 0;
  while (begin < headerBlock.size()) {
    size_t end = headerBlock.find('\n', begin);
    if (end == std::string_view::npos) end = headerBlock.size();
    const std::string_view line = headerBlock.substr(begin, end - begin);
    begin = end + 1;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (EqualsIgnoringCase(TrimHeaderSpaces(line.substr(0, colon)), "content-type")) {
      label = CharsetParameter(line.substr(colon + 1));
    }
  }
  return label;
}

// The decoder of the first usable label the page's own meta elements name. A
// page read this far as ASCII is no UTF-16, whatever it says: it is UTF-8.
std::string MetaCharset(std::string_view body) {
  for (const std::string& label : MetaCharsetLabels(body.substr(0, kMetaScanBytes))) {
    const std::string charset = CharsetForLabel(label);
    if (IsUtf16Charset(charset)) return kUtf8Charset;
    if (!charset.empty()) return charset;
  }
  return {};
}

// UTF-8 with each malformed sequence replaced by one U+FFFD, as browsers do.
std::string ValidUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  return Utf16UnitsToUtf8(Utf8ToUtf16Units(text));
}

std::string DecodeAs(std::string_view bytes, const std::string& charset) {
  if (charset == kUtf8Charset) return ValidUtf8(bytes);
  if (charset == kGb18030Charset) return DecodeGb18030(bytes);
  const std::optional<std::string> decoded = CharsetToUtf8(bytes, charset);
  if (!decoded) return DecodeGb18030(bytes);
  // iconv writes valid UTF-8; the check keeps that a promise whatever the set.
  return ValidUtf8(*decoded);
}

}  // namespace

std::string DeclaredCharset(std::string_view body, std::string_view headerBlock) {
  const std::string headerLabel = HeaderCharsetLabel(headerBlock);
  if (!CharsetForLabel(headerLabel).empty()) return headerLabel;
  for (const std::string& label : MetaCharsetLabels(body.substr(0, kMetaScanBytes))) {
    if (!CharsetForLabel(label).empty()) return label;
  }
  return {};
}

std::string PageCharset(std::string_view body, std::string_view headerBlock) {
  if (const ByteOrderMark* mark = MarkOf(body)) return mark->charset;
  std::string charset = CharsetForLabel(HeaderCharsetLabel(headerBlock));
  if (charset.empty()) charset = MetaCharset(body);
  if (!charset.empty()) return charset;
  const size_t announced = body.find("utf-8");
  if (announced != std::string_view::npos && announced < kUtf8AnnouncementBytes) {
    return kUtf8Charset;
  }
  return ContainsText(headerBlock, "utf-8", true) ? kUtf8Charset : kGb18030Charset;
}

std::string DecodePage(std::string_view body, std::string_view headerBlock) {
  const std::string charset = PageCharset(body, headerBlock);
  if (const ByteOrderMark* mark = MarkOf(body); mark != nullptr && mark->charset == charset) {
    body.remove_prefix(mark->bytes.size());
  }
  return DecodeAs(body, charset);
}

std::string DecodeGb18030(std::string_view bytes) {
  const auto euroForLone80 = [](unsigned char byte) -> std::string_view {
    return byte == 0x80 ? "\xE2\x82\xAC" : "";
  };
  std::optional<std::string> decoded = CharsetToUtf8(bytes, kGb18030Charset, euroForLone80);
  return decoded ? std::move(*decoded) : ValidUtf8(bytes);
}

}  // namespace yj
