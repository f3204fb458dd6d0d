#include "text/codepage.h"

#include "text/charset_decoder.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace yj {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Length (1 or 2) of the GBK character at `index`: a lead byte 0x81..0xFE and a
// trail byte after it make one; every other byte is one of its own.
size_t GbkCharLengthAt(std::string_view gbk, size_t index) {
  const auto lead = static_cast<unsigned char>(gbk[index]);
  if (lead < 0x81 || lead > 0xFE || index + 1 >= gbk.size()) return 1;
  const auto trail = static_cast<unsigned char>(gbk[index + 1]);
  return trail >= 0x40 && trail <= 0xFE && trail != 0x7F ? 2 : 1;
}

// One iconv descriptor per thread and direction, opened on first use.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (valid()) iconv_close(cd_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    return cd_;
  }

 private:
  iconv_t cd_;
};

IconvHandle& GbkFromUtf16() {
  thread_local IconvHandle handle("CP936", "UTF-16LE");
  return handle;
}

IconvHandle& Utf16FromGbk() {
  thread_local IconvHandle handle("UTF-16LE", "CP936");
  return handle;
}

// Runs `cd` over `input`, appending to `output`. On an input sequence the target
// cannot take (or a malformed one), `onBad` appends a substitute and returns how
// many input bytes to skip. Output bytes are produced in chunks.
template <typename OnBad>
void Convert(iconv_t cd, const char* input, size_t inputLength, std::string& output, OnBad onBad) {
  char chunk[16384];
  char* in = const_cast<char*>(input);
  size_t inLeft = inputLength;
  while (inLeft > 0) {
    char* out = chunk;
    size_t outLeft = sizeof chunk;
    const size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
    const int error = errno;  // before the append, whose allocation may change errno
    output.append(chunk, static_cast<size_t>(out - chunk));
    if (rc != static_cast<size_t>(-1)) continue;
    if (error == E2BIG) continue;
    // EILSEQ or EINVAL (incomplete sequence at the end): substitute and go on.
    errno = error;  // for `onBad`, which may tell the two apart
    const size_t skip = onBad(in, inLeft, output);
    in += skip;
    inLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
}

struct Composition {
  char16_t base;
  char16_t mark;
  char16_t composed;
};

// Precomposed Latin letters that code page 936 holds (the pinyin set).
constexpr Composition kCompositions[] = {
    {u'a', 0x0304, 0x0101},   {u'a', 0x0301, 0x00E1},   {u'a', 0x030C, 0x01CE},
    {u'a', 0x0300, 0x00E0},   {u'e', 0x0304, 0x0113},   {u'e', 0x0301, 0x00E9},
    {u'e', 0x030C, 0x011B},   {u'e', 0x0300, 0x00E8},   {u'e', 0x0302, 0x00EA},
    {u'i', 0x0304, 0x012B},   {u'i', 0x0301, 0x00ED},   {u'i', 0x030C, 0x01D0},
    {u'i', 0x0300, 0x00EC},   {u'o', 0x0304, 0x014D},   {u'o', 0x0301, 0x00F3},
    {u'o', 0x030C, 0x01D2},   {u'o', 0x0300, 0x00F2},   {u'u', 0x0304, 0x016B},
    {u'u', 0x0301, 0x00FA},   {u'u', 0x030C, 0x01D4},   {u'u', 0x0300, 0x00F9},
    {u'u', 0x0308, 0x00FC},   {0x00FC, 0x0304, 0x01D6}, {0x00FC, 0x0301, 0x01D8},
    {0x00FC, 0x030C, 0x01DA}, {0x00FC, 0x0300, 0x01DC}, {u'n', 0x0301, 0x0144},
    {u'n', 0x030C, 0x0148},
};

char16_t Compose(char16_t base, char16_t mark) {
  for (const auto& entry : kCompositions) {
    if (entry.base == base && entry.mark == mark) return entry.composed;
  }
  return 0;
}

bool IsCombiningMark(char16_t unit) {
  return unit >= 0x0300 && unit <= 0x036F;
}

std::u16string PrecomposeForGbk(std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size());
  for (char16_t unit : text) {
    if (IsCombiningMark(unit) && !result.empty()) {
      // A mark may follow a letter that an earlier mark already composed (u, diaeresis, tone).
      if (const char16_t composed = Compose(result.back(), unit)) {
        result.back() = composed;
        continue;
      }
    }
    result.push_back(unit);
  }
  return result;
}

bool HasCombiningMark(std::u16string_view text) {
  for (char16_t unit : text) {
    if (IsCombiningMark(unit)) return true;
  }
  return false;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::optional<std::string> CharsetToUtf8(std::string_view bytes, const std::string& charset,
                                         MalformedByte malformedByte) {
  // Opened per call: a page is decoded once, and its character set is the page's own.
  IconvHandle handle("UTF-8", charset.c_str());
  if (!handle.valid()) return std::nullopt;
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  Convert(handle.get(), bytes.data(), bytes.size(), out,
          [malformedByte](const char* in, size_t left, std::string& output) -> size_t {
            // EINVAL leaves only a cut sequence at the end: one character for all of it.
            if (errno == EINVAL) {
              output += "\xEF\xBF\xBD";
              return left;
            }
            const std::string_view substitute = malformedByte != nullptr
                                                    ? malformedByte(static_cast<unsigned char>(*in))
                                                    : std::string_view();
            output += substitute.empty() ? std::string_view("\xEF\xBF\xBD") : substitute;
            return 1;
          });
  return out;
}

std::u16string Utf8ToUtf16Units(std::string_view utf8) {
  // A malformed sequence is replaced per maximal ill-formed subpart (one U+FFFD
  // for the longest prefix of a valid sequence, then scanning goes on).
  std::u16string out;
  out.reserve(utf8.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t size = utf8.size();
  size_t i = 0;
  while (i < size) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    int need;
    char32_t cp;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      need = 1;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      need = 2;
      cp = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      need = 3;
      cp = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < need; ++k, ++j) {
      const unsigned char lo = k == 0 ? low : 0x80;
      const unsigned char hi = k == 0 ? high : 0xBF;
      if (j >= size || bytes[j] < lo || bytes[j] > hi) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (bytes[j] & 0x3F);
    }
    if (!ok) {
      out.push_back(kReplacement);
      i = j;  // the valid prefix is consumed by one replacement character
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i = j;
  }
  return out;
}

std::string Utf16UnitsToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 3);
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

namespace {

std::string Utf16UnitsToGbk(std::u16string_view utf16) {
  std::u16string composed;
  if (HasCombiningMark(utf16)) {
    composed = PrecomposeForGbk(utf16);
    utf16 = composed;
  }
  std::string out;
  out.reserve(utf16.size() * 2);
  IconvHandle& handle = GbkFromUtf16();
  if (!handle.valid()) {
    for (char16_t unit : utf16) out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    return out;
  }
  Convert(handle.get(), reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2, out,
          [](const char* in, size_t left, std::string& output) -> size_t {
            output.push_back('?');
            if (left < 2) return left;
            char16_t unit;
            std::memcpy(&unit, in, 2);
            // A whole surrogate pair is one character and gets one "?".
            if (unit >= 0xD800 && unit <= 0xDBFF && left >= 4) {
              char16_t next;
              std::memcpy(&next, in + 2, 2);
              if (next >= 0xDC00 && next <= 0xDFFF) return 4;
            }
            return 2;
          });
  return out;
}

std::u16string GbkToUtf16Units(std::string_view gbk) {
  std::u16string out;
  out.reserve(gbk.size());
  IconvHandle& handle = Utf16FromGbk();
  std::string converted;  // UTF-16 bytes, low byte first, of one run of other characters
  size_t index = 0;
  while (index < gbk.size()) {
    // ASCII stands for itself; only runs of other characters (double-byte ones,
    // the euro sign 0x80 and stray high bytes) go through the converter. A run
    // is walked by whole characters, so it ends on a character boundary.
    while (index < gbk.size() && static_cast<unsigned char>(gbk[index]) < 0x80) {
      out.push_back(static_cast<char16_t>(gbk[index++]));
    }
    const size_t begin = index;
    while (index < gbk.size() && static_cast<unsigned char>(gbk[index]) >= 0x80) {
      index += GbkCharLengthAt(gbk, index);
    }
    if (index == begin) continue;
    if (!handle.valid()) {
      out.append(index - begin, kReplacement);
      continue;
    }
    converted.clear();
    Convert(handle.get(), gbk.data() + begin, index - begin, converted,
            [](const char* in, size_t left, std::string& output) -> size_t {
              output.append("\xFD\xFF", 2);  // U+FFFD
              // One substitute per character as the text operations step over
              // it: a lead and trail byte pair that the code page leaves
              // unassigned is one broken character, any other byte one of its own.
              return GbkCharLengthAt(std::string_view(in, left), 0);
            });
    const size_t units = converted.size() / 2;
    const size_t at = out.size();
    out.resize(at + units);
    std::memcpy(out.data() + at, converted.data(), units * 2);
  }
  return out;
}

}  // namespace

std::string ToUtf8(const GbkBytes& gbk) {
  return Utf16UnitsToUtf8(GbkToUtf16Units(gbk.bytes));
}

GbkBytes ToGbk(std::string_view utf8) {
  return {Utf16UnitsToGbk(Utf8ToUtf16Units(utf8))};
}

}  // namespace yj
