// Pages decoded once to UTF-8 by the character set they declare.
#include "text/page_charset.h"

#include <gtest/gtest.h>

#include <string>

#include "text/meta_charset.h"

namespace yj {
namespace {

using namespace std::string_literals;

// The same character in UTF-8 and in GBK. A row states which bytes the body holds and expects the
// UTF-8 form after decoding.
const std::string kZhongUtf8 = "\xE4\xB8\xAD";  // 中
const std::string kZhongGbk = "\xD6\xD0";
// Header blocks with a status line and CR LF ends, declaring the character set in the Content-Type
// field.
const std::string kHeaderGbk = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=gbk\r\n";
const std::string kHeaderUtf8 = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n";

// The body and headerBlock of a row go to both PageCharset and DecodePage. An empty headerBlock
// leaves the choice to the body or to the default.
struct PageCase {
  const char* name;
  std::string body;
  std::string headerBlock;
  std::string charset;  // what PageCharset chooses
  std::string decoded;  // what DecodePage gives
};

// The rows set an order of precedence. A UTF-8 or UTF-16 byte order mark wins over everything and
// is dropped from the output. Next comes the last Content-Type field with a known label, then a
// meta tag within kMetaScanBytes that is outside comments and attribute values. After that, a bare
// "utf-8" counts if it is in the header block or near the start of the body (494 leading bytes
// still count, 499 do not). Failing all of these, the page is read as GB18030.
TEST(PageCharsetTest, DecodesByTheDeclarationThatCounts) {
  // Labels are mapped to names: gbk and gb2312 give GB18030, big5 gives BIG5-HKSCS, iso-8859-1
  // gives WINDOWS-1252, and a utf-16 meta gives UTF-8. Other labels that iconv knows pass through
  // in upper case. A label holding a path such as //IGNORE is unknown, so that row's UTF-8 comes
  // from the bare mention in the body.
  const PageCase cases[] = {
      {"HeaderWinsOverMeta", "<meta charset=utf-8>" + kZhongGbk, kHeaderGbk, "GB18030",
       "<meta charset=utf-8>" + kZhongUtf8},
      {"QuotedHeaderParameterAnyCase", kZhongGbk,
       "HTTP/1.1 200 OK\r\ncontent-type: text/html;CHARSET=\"GB2312\"\r\n", "GB18030", kZhongUtf8},
      {"LastContentTypeField", kZhongUtf8,
       "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=gbk\r\nContent-Type: text/html; "
       "charset=utf-8\r\n",
       "UTF-8", kZhongUtf8},
      {"UnknownHeaderLabelLeavesTheMeta", "<meta charset=gbk>" + kZhongGbk,
       "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=nonsense\r\n", "GB18030",
       "<meta charset=gbk>" + kZhongUtf8},
      {"MetaCharset", "<html><head><META CharSet='GB2312'>" + kZhongGbk, "", "GB18030",
       "<html><head><META CharSet='GB2312'>" + kZhongUtf8},
      {"MetaHttpEquivAttributesInAnyOrder",
       "<meta content=\"text/html; charset=gbk\" http-equiv=\"Content-Type\">" + kZhongGbk, "",
       "GB18030",
       "<meta content=\"text/html; charset=gbk\" http-equiv=\"Content-Type\">" + kZhongUtf8},
      {"MetaContentWithoutHttpEquivCountsNot",
       "<meta name=x content=\"charset=big5\"><p>utf-8" + kZhongUtf8, "", "UTF-8",
       "<meta name=x content=\"charset=big5\"><p>utf-8" + kZhongUtf8},
      {"MetaInsideACommentCountsNot", "<!-- <meta charset=big5> -->" + kZhongGbk, "", "GB18030",
       "<!-- <meta charset=big5> -->" + kZhongUtf8},
      {"MetaInsideAnAttributeValueCountsNot", "<a title='<meta charset=big5>'>" + kZhongGbk, "",
       "GB18030", "<a title='<meta charset=big5>'>" + kZhongUtf8},
      {"MetaUtf16IsUtf8", "<meta charset=utf-16>" + kZhongUtf8, "", "UTF-8",
       "<meta charset=utf-16>" + kZhongUtf8},
      {"MetaBeyondTheScanCountsNot",
       std::string(kMetaScanBytes, ' ') + "<meta charset=utf-8>" + kZhongGbk, "", "GB18030",
       std::string(kMetaScanBytes, ' ') + "<meta charset=utf-8>" + kZhongUtf8},
      {"Utf8ByteOrderMarkWinsAndGoes", "\xEF\xBB\xBF" + kZhongUtf8, kHeaderGbk, "UTF-8",
       kZhongUtf8},
      {"Utf16ByteOrderMark", "\xFF\xFE\x2D\x4E", "", "UTF-16LE", kZhongUtf8},
      {"Gb18030FourByteSequence", "\x95\x32\x82\x36", kHeaderGbk, "GB18030", "\xF0\xA0\x80\x80"},
      {"LoneEightyIsTheEuro",
       "a\x80"
       "b",
       kHeaderGbk, "GB18030",
       "a\xE2\x82\xAC"
       "b"},
      {"Big5", "\xA4\xA4\xA4\xE5", "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=big5\r\n",
       "BIG5-HKSCS", "\xE4\xB8\xAD\xE6\x96\x87"},
      {"Latin1ReadsAsWindows1252",
       "<meta charset=iso-8859-1>\x93"
       "a\xE9",
       "", "WINDOWS-1252",
       "<meta charset=iso-8859-1>\xE2\x80\x9C"
       "a\xC3\xA9"},
      {"OtherLabelIconvKnows", "\xCA\xC0",
       "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=koi8-r\r\n", "KOI8-R",
       "\xD0\xB9\xD1\x8E"},
      {"LabelThatIsAPathIsUnknown", "utf-8" + kZhongUtf8,
       "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8//IGNORE\r\n", "UTF-8",
       "utf-8" + kZhongUtf8},
      {"UndeclaredUtf8AnnouncedEarly", std::string(494, 'a') + "utf-8" + kZhongUtf8, "", "UTF-8",
       std::string(494, 'a') + "utf-8" + kZhongUtf8},
      {"UndeclaredUtf8AnnouncedTooLate", std::string(499, 'a') + "utf-8" + kZhongGbk, "", "GB18030",
       std::string(499, 'a') + "utf-8" + kZhongUtf8},
      {"UndeclaredUtf8InTheHeaderBlockAnyCase", kZhongUtf8, "HTTP/1.1 200 OK\r\nX-Set: UTF-8\r\n",
       "UTF-8", kZhongUtf8},
      {"UndeclaredIsGbk", "plain " + kZhongGbk, "", "GB18030", "plain " + kZhongUtf8},
      {"FiveThousandSpacesDeclareNothing", kZhongGbk, std::string(5000, ' '), "GB18030",
       kZhongUtf8},
      {"MalformedUtf8BecomesReplacement",
       "a\xE4\xB8"
       "b\xFF",
       kHeaderUtf8, "UTF-8",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
      {"MalformedGbkBecomesReplacement",
       "a\xFF"
       "b\x81",
       kHeaderGbk, "GB18030",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
      {"ZeroBytesPassUtf8", "a\0"s + kZhongUtf8, kHeaderUtf8, "UTF-8", "a\0"s + kZhongUtf8},
      {"ZeroBytesPassGbk", "a\0"s + kZhongGbk, kHeaderGbk, "GB18030", "a\0"s + kZhongUtf8},
      {"Empty", "", "", "GB18030", ""},
  };
  // Both functions run on every row, so the chosen name and the decoding must agree. Malformed
  // bytes become U+FFFD and zero bytes pass in either character set.
  for (const PageCase& c : cases) {
    EXPECT_EQ(PageCharset(c.body, c.headerBlock), c.charset) << c.name;
    EXPECT_EQ(DecodePage(c.body, c.headerBlock), c.decoded) << c.name;
  }
}

// DeclaredCharset gives the lower-cased label of the declaration that counts. The header wins over
// a meta tag, and a later meta with a known label wins over an earlier unknown one. A bare mention
// gives an empty label.
TEST(PageCharsetTest, NamesTheDeclaredLabel) {
  const struct {
    std::string body, headerBlock, label;
  } cases[] = {
      {"<meta charset=gbk>", kHeaderUtf8, "utf-8"},
      {"<meta charset=x-nothing><meta charset=Big5>", "", "big5"},
      {"utf-8", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeclaredCharset(c.body, c.headerBlock), c.label) << c.body;
  }
}

// CharsetInContent reads the charset parameter of a meta content value. The name may be in any
// case, spaces may surround the equals sign, and quotes are stripped. A following parameter is
// ignored and a parameter that merely starts with "charset" is skipped. The result is empty when a
// quote is left open or no charset is given.
TEST(MetaCharsetTest, ReadsTheCharsetOfAContentAttribute) {
  const struct {
    const char* content;
    const char* label;
  } cases[] = {
      {"text/html; charset=gbk", "gbk"},         {"text/html;charset = \"big5\" ", "big5"},
      {"text/html; CHARSET='utf-8';x", "utf-8"}, {"text/html; charsetx; charset=gbk", "gbk"},
      {"text/html; charset=\"unclosed", ""},     {"text/html", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CharsetInContent(c.content), c.label) << c.content;
}

}  // namespace
}  // namespace yj
