// RegexObject on hostile input: the article's own patterns over fuzzed pages
// (any bytes, malformed UTF-8 included), and fuzzed patterns with fuzzed
// options over a fixed article page. Every match, group, position and
// replacement is read; each search ends within the engine's limits; every value
// read back is well-formed UTF-8 and lies in the searched text.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz/fuzz_check.h"
#include "text/regex_object.h"
#include "text/utf8_check.h"

namespace {

using std::string;

// The harvest's patterns, as it runs them over an article page.
const char kTitlePattern[] = "<title>(.+)</title>\r";
const char kPicturePattern[] =
    "style=\"display:none\" photo='(.+?jpg)'.+?[\\s\\S]*?class=\"articleContent-text text "
    "text-font\" style=.+?>(.+)</div>";

// A small article page, the subject for fuzzed patterns.
const std::string& FixedPage() {
  static const std::string page =
      "<html><head>\r\n<title>西湖 € 游记</title>\r\n</head><body>\r\n"
      "<span class=\"juxauthor\">云游</span>\r\n"
      "<img style=\"display:none\" photo='http://127.0.0.1/p/1.jpg' src=\"x\"/>\r\n"
      "<div class=\"articleContent-text text text-font\" style=\"a\">断桥<br>残雪</div>\r\n"
      "<img style=\"display:none\" photo='http://127.0.0.1/p/2.jpg' src=\"x\"/>\r\n"
      "<div class=\"articleContent-text text text-font\" style=\"a\">Ａ1 aA</div>\r\n"
      "</body></html>\r\n";
  return page;
}

// Reads everything the last search offers; checks what must hold for a subject
// `searched` (the text up to its first zero byte).
void ReadAll(const yj::RegexObject& regex, const std::string& searched) {
  const int count = regex.MatchCount();
  FUZZ_CHECK(count >= 0);
  const int groups = regex.SubMatchCount();
  FUZZ_CHECK(groups >= 0);
  if (count == 0) FUZZ_CHECK(groups == 0);
  for (int match = 0; match <= count + 1 && match <= 200; ++match) {
    long position = 0;
    const std::string value = regex.MatchText(match, &position);
    if (match < 1 || match > count) FUZZ_CHECK(value.empty());
    FUZZ_CHECK(yj::IsValidUtf8(value));
    FUZZ_CHECK(position == -2 ||
               (position >= 0 && static_cast<size_t>(position) + value.size() <= searched.size()));
    if (!value.empty() && value.find(yj::kReplacementCharacter) == std::string::npos) {
      // A match without a replacement character was taken from well-formed
      // bytes of the subject: it is found there (the lookup may fold the ASCII
      // letters) at the byte position reported.
      FUZZ_CHECK(position >= 0);
      FUZZ_CHECK(yj::EqualsIgnoringCase(
          std::string_view(searched).substr(static_cast<size_t>(position), value.size()), value));
    }
    for (int group = 0; group <= groups + 1; ++group) {
      const std::string text = regex.SubMatchText(match, group, &position);
      if (group < 1 || group > groups) FUZZ_CHECK(text.empty());
      FUZZ_CHECK(yj::IsValidUtf8(text));
      // At worst every byte is malformed and reads back as a three-byte U+FFFD.
      FUZZ_CHECK(text.size() <= searched.size() * 3);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const uint8_t mode = input.ConsumeIntegral<uint8_t>();
  yj::RegexObject regex;
  if (mode % 2 == 0) {
    // A fuzzed page under the article's patterns.
    const std::string page = input.ConsumeRemainingBytesAsString();
    const std::string searched = yj::TextFromBytes(page);
    for (const char* pattern : {kTitlePattern, kPicturePattern}) {
      FUZZ_CHECK(regex.Search(pattern, page));
      ReadAll(regex, searched);
      FUZZ_CHECK(yj::IsValidUtf8(regex.ReplaceMatches("[$1]")));
    }
    return 0;
  }
  // A fuzzed pattern, options and replacement over the fixed page.
  const bool caseSensitive = input.ConsumeBool();
  const bool multiline = input.ConsumeBool();
  const bool global = input.ConsumeBool();
  const bool quotePlaceholder = input.ConsumeBool();
  const std::string replacement = input.ConsumeRandomLengthString(32);
  const std::string pattern = input.ConsumeRemainingBytesAsString();
  const bool accepted =
      regex.Search(pattern, FixedPage(), caseSensitive, multiline, global, quotePlaceholder);
  if (!accepted) {
    FUZZ_CHECK(regex.MatchCount() == 0 && !regex.LimitHit());
    FUZZ_CHECK(regex.ReplaceMatches(replacement).empty());
  }
  ReadAll(regex, FixedPage());
  FUZZ_CHECK(yj::IsValidUtf8(regex.GetPattern()));
  FUZZ_CHECK(yj::IsValidUtf8(regex.ReplaceMatches(replacement)));
  const yj::RegexObject copy = regex.Copy();
  FUZZ_CHECK(copy.MatchCount() == regex.MatchCount());
  FUZZ_CHECK(copy.LimitHit() == regex.LimitHit());
  return 0;
}
