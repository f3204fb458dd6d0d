/*
 * Turns a character-set label, as a server or page writes it, into the name iconv is opened with.
 * The label is trimmed of ASCII white space and lowered. It is then looked up in a fixed table of
 * groups, which maps browser aliases to one iconv name, often a wider superset. A label outside
 * the table is passed on only if it looks like a plain name and iconv can open a converter for it.
 * Otherwise the result is empty.
 */
#include "text/charset_label.h"

#include <algorithm>

#include "text/charset_decoder.h"
#include "text/text_operations.h"

namespace yj {
namespace {

// One target iconv name and every lower-case label that maps to it; the labels are compared whole,
// after trimming and lowering.
struct LabelGroup {
  const char* charset;
  std::initializer_list<std::string_view> labels;
};

// Labels that iconv spells otherwise or that browsers widen to a superset.
const LabelGroup kLabelGroups[] = {
    {kUtf8Charset,
     {"utf-8", "utf8", "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "x-unicode20utf8"}},
    {kGb18030Charset,
     {"gbk", "gb2312", "gb18030", "x-gbk", "cp936", "windows-936", "ms936", "csgb2312", "chinese",
      "csiso58gb231280", "gb_2312", "gb_2312-80", "iso-ir-58", "euc-cn", "x-euc-cn"}},
    {"BIG5-HKSCS", {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"}},
    {"WINDOWS-1252",
     {"iso-8859-1", "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "latin1", "l1",
      "ascii", "us-ascii", "ansi_x3.4-1968", "cp819", "ibm819", "csisolatin1", "iso-ir-100",
      "cp1252", "windows-1252", "x-cp1252"}},
    {"CP932",
     {"shift_jis", "shift-jis", "sjis", "ms_kanji", "x-sjis", "csshiftjis", "windows-31j",
      "ms932"}},
    {"CP949",
     {"euc-kr", "ks_c_5601-1987", "ks_c_5601-1989", "ksc5601", "ksc_5601", "windows-949", "cseuckr",
      "korean", "iso-ir-149"}},
    {"UTF-16LE", {"utf-16", "utf-16le", "unicode", "ucs-2", "csunicode"}},
    {"UTF-16BE", {"utf-16be", "unicodefffe"}},
};

// The five ASCII white-space bytes stripped from both ends of a label; any other byte ends the
// trimming.
bool IsLabelSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Only letters, digits and . _ - : reach iconv: a label is never a path, nor
// carries iconv's "//" suffixes.
bool IsPlainName(std::string_view name) {
  // An empty name or one over 40 bytes is refused before any character is checked.
  if (name.empty() || name.size() > 40) return false;
  // Runs after lowering, so only lower-case ASCII letters need to be accepted here.
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-' ||
           c == ':';
  });
}

}  // namespace

// Example: " GBK\t" is trimmed to "GBK", lowered to "gbk", and found in the GB group, giving
// "GB18030". A label missing from the table is upper-cased and returned only if iconv opens it.
std::string CharsetForLabel(std::string_view label) {
  while (!label.empty() && IsLabelSpace(label.front())) label.remove_prefix(1);
  while (!label.empty() && IsLabelSpace(label.back())) label.remove_suffix(1);
  const std::string lower = LowerAscii(label);
  for (const LabelGroup& group : kLabelGroups) {
    for (const std::string_view known : group.labels) {
      if (lower == known) return group.charset;
    }
  }
  if (!IsPlainName(lower)) return {};
  std::string name = lower;
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // Any other set iconv can decode is taken as it is named.
  return CharsetToUtf8({}, name) ? name : std::string();
}

// Compares exact iconv names, so it expects CharsetForLabel's output; a raw label such as "utf-16"
// gives false here.
bool IsUtf16Charset(std::string_view charset) {
  return charset == "UTF-16LE" || charset == "UTF-16BE";
}

}  // namespace yj
