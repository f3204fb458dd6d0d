#include "net/download/image_signature.h"

namespace yj {
namespace {

struct Signature {
  size_t offset;
  std::string_view bytes;
};

// Fixed byte runs at fixed places; a picture matches every run of one entry.
struct Format {
  Signature first;
  Signature second;  // empty bytes: none
};

constexpr Format kFormats[] = {
    {{0, "\xFF\xD8\xFF"}, {}},       // JPEG
    {{0, "\x89PNG\r\n\x1A\n"}, {}},  // PNG
    {{0, "GIF87a"}, {}},             // GIF
    {{0, "GIF89a"}, {}},             // GIF
    {{0, "RIFF"}, {8, "WEBP"}},      // WebP
    {{0, "BM"}, {}},                 // BMP
    {{4, "ftypavif"}, {}},           // AVIF
    {{4, "ftypavis"}, {}},           // AVIF sequence
    {{4, "ftypheic"}, {}},           // HEIF
    {{4, "ftypheix"}, {}},           // HEIF
    {{4, "ftyphevc"}, {}},           // HEIF sequence
    {{4, "ftypmif1"}, {}},           // HEIF
    {{4, "ftypmsf1"}, {}},           // HEIF sequence
};

enum class Match { kYes, kNo, kUnknown };

Match MatchSignature(std::string_view data, const Signature& signature) {
  if (signature.bytes.empty()) return Match::kYes;
  for (size_t i = 0; i < signature.bytes.size(); ++i) {
    const size_t at = signature.offset + i;
    if (at >= data.size()) return Match::kUnknown;
    if (data[at] != signature.bytes[i]) return Match::kNo;
  }
  return Match::kYes;
}

}  // namespace

ImageCheck CheckImageSignature(std::string_view firstBytes, bool atEnd) {
  bool undecided = false;
  for (const Format& format : kFormats) {
    const Match first = MatchSignature(firstBytes, format.first);
    if (first == Match::kNo) continue;
    const Match second = MatchSignature(firstBytes, format.second);
    if (second == Match::kNo) continue;
    if (first == Match::kYes && second == Match::kYes) return ImageCheck::kImage;
    undecided = true;
  }
  return undecided && !atEnd ? ImageCheck::kNeedMore : ImageCheck::kNotImage;
}

}  // namespace yj
