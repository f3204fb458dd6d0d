#include "net/download/web_address.h"

#include <optional>

#include "net/download/address_authority.h"
#include "net/download/address_pieces.h"
#include "text/text_operations.h"

namespace yj {
namespace {

constexpr int kHttpPort = 80;
constexpr int kHttpsPort = 443;

// What a browser does to an address before it reads it: blanks and control
// characters at either end go, line breaks and tabs anywhere (a pasted address
// may be wrapped), and a "\" before the query is taken as "/".
std::string CleanAddress(std::string_view address) {
  const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!address.empty() && isBlank(address.front())) address.remove_prefix(1);
  while (!address.empty() && isBlank(address.back())) address.remove_suffix(1);
  const size_t queryOrFragment = address.find_first_of("?#");
  std::string clean;
  clean.reserve(address.size());
  for (size_t i = 0; i < address.size(); ++i) {
    const char c = address[i];
    if (c == '\t' || c == '\r' || c == '\n') continue;
    clean += c == '\\' && i < queryOrFragment ? '/' : c;
  }
  return clean;
}

// Bytes outside printable ASCII, the space and the signs browsers encode in a
// path or query, as "%XX" of their UTF-8 bytes; everything else, "%" included,
// stays as it is.
std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  static constexpr std::string_view kEncodedSigns = "\"<>`{}";
  std::string encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F || kEncodedSigns.find(c) != std::string_view::npos) {
      encoded += {'%', kHex[byte >> 4], kHex[byte & 0x0F]};
    } else {
      encoded += c;
    }
  }
  return encoded;
}

// "localhost:8080/x" is a host and port; "mailto:x" or "ftp://x" name a scheme.
bool NamesOtherScheme(std::string_view address) {
  const size_t colon = address.find(':');
  if (colon == std::string_view::npos) return false;
  const AddressPieces pieces = SplitAddress(address);
  const bool portFollows =
      colon + 1 < address.size() && address[colon + 1] >= '0' && address[colon + 1] <= '9';
  return pieces.scheme.has_value() && !portFollows;
}

// Pieces of an absolute http or https address in their final form; empty when
// they make none.
std::string FinishAddress(AddressPieces pieces) {
  if (!pieces.scheme || !pieces.authority) return {};
  const std::string scheme = LowerAscii(*pieces.scheme);
  if (scheme != "http" && scheme != "https") return {};
  const std::optional<std::string> authority =
      NormalizeAuthority(*pieces.authority, scheme == "https" ? kHttpsPort : kHttpPort);
  if (!authority) return {};
  pieces.scheme = scheme;
  pieces.authority = *authority;
  pieces.path = RemoveDotSegments(PercentEncode(pieces.path));
  if (pieces.path.empty()) pieces.path = "/";
  if (pieces.query) pieces.query = PercentEncode(*pieces.query);
  return JoinAddress(pieces);
}

}  // namespace

std::string EncodeAddress(std::string_view address) {
  std::string text = CleanAddress(address);
  const std::string start = LowerAscii(std::string_view(text).substr(0, 8));
  if (!start.starts_with("http://") && !start.starts_with("https://")) {
    if (text.starts_with("//")) {
      text.insert(0, "http:");
    } else if (NamesOtherScheme(text)) {
      return {};
    } else {
      text.insert(0, "http://");
    }
  }
  return FinishAddress(SplitAddress(text));
}

std::string ResolveAddress(std::string_view base, std::string_view reference) {
  const std::string baseAddress = EncodeAddress(base);
  if (baseAddress.empty()) return {};
  const AddressPieces referencePieces = SplitAddress(CleanAddress(reference));
  // "http:p.jpg" and other scheme-only forms are refused rather than guessed at.
  if (referencePieces.scheme && !referencePieces.authority) return {};
  return FinishAddress(ResolvePieces(SplitAddress(baseAddress), referencePieces));
}

}  // namespace yj
