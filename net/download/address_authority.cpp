#include "net/download/address_authority.h"

#include <idn2.h>

#include <cstdlib>

#include "text/text_operations.h"

namespace yj {
namespace {

constexpr long kHighestPort = 65535;

bool IsHostNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

bool HasNonAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// A host name with characters beyond ASCII in its ASCII form, mapped as
// browsers map it (full-width dots and letters, upper case); nothing when a
// label cannot be converted.
std::optional<std::string> IdnaHost(const std::string& host) {
  char* converted = nullptr;
  int status = idn2_to_ascii_8z(host.c_str(), &converted, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
  // Names valid only under the older, transitional rules (with "ß" and the
  // like) are still looked up by those rules.
  if (status == IDN2_DISALLOWED) {
    status = idn2_to_ascii_8z(host.c_str(), &converted, IDN2_NFC_INPUT | IDN2_TRANSITIONAL);
  }
  if (status != IDN2_OK) return std::nullopt;
  std::string ascii(converted);
  idn2_free(converted);
  return ascii;
}

std::optional<std::string> NormalizeHost(std::string_view host) {
  std::string normal;
  if (HasNonAscii(host)) {
    std::optional<std::string> ascii = IdnaHost(std::string(host));
    if (!ascii) return std::nullopt;
    normal = LowerAscii(*ascii);
  } else {
    normal = LowerAscii(host);
  }
  if (normal.empty()) return std::nullopt;
  for (const char c : normal) {
    if (!IsHostNameCharacter(c)) return std::nullopt;
  }
  return normal;
}

// "[2001:db8::1]" kept as written, hex digits lower-cased; no zone, nothing else.
std::optional<std::string> NormalizeBracketedHost(std::string_view host) {
  if (host.size() < 3 || host.back() != ']') return std::nullopt;
  const std::string normal = LowerAscii(host);
  for (const char c : std::string_view(normal).substr(1, normal.size() - 2)) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    if (!hex && c != ':' && c != '.') return std::nullopt;
  }
  return normal;
}

// "" when the port is the default or not given, ":" and the number otherwise.
std::optional<std::string> NormalizePort(std::string_view digits, int defaultPort) {
  if (digits.empty()) return std::string();
  long port = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + (c - '0');
    if (port > kHighestPort) return std::nullopt;
  }
  if (port == defaultPort) return std::string();
  return ":" + std::to_string(port);
}

// Percent-encodes the user information's bytes outside printable ASCII.
std::string EncodeUserInfo(std::string_view userInfo) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : userInfo) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F) {
      encoded += c;
    } else {
      encoded += {'%', kHex[byte >> 4], kHex[byte & 0x0F]};
    }
  }
  return encoded;
}

}  // namespace

std::optional<std::string> NormalizeAuthority(std::string_view authority, int defaultPort) {
  std::string normal;
  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    normal = EncodeUserInfo(authority.substr(0, at)) + "@";
    authority.remove_prefix(at + 1);
  }
  const bool bracketed = authority.starts_with('[');
  const size_t hostEnd =
      bracketed ? authority.find(']') + 1 : std::min(authority.find(':'), authority.size());
  if (bracketed && hostEnd == 0) return std::nullopt;
  const std::string_view hostText = authority.substr(0, hostEnd);
  const std::string_view rest = authority.substr(hostEnd);
  if (!rest.empty() && rest.front() != ':') return std::nullopt;
  const std::optional<std::string> host =
      bracketed ? NormalizeBracketedHost(hostText) : NormalizeHost(hostText);
  const std::optional<std::string> port =
      NormalizePort(rest.empty() ? rest : rest.substr(1), defaultPort);
  if (!host || !port) return std::nullopt;
  return normal + *host + *port;
}

}  // namespace yj
