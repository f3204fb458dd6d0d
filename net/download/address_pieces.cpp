/*
 * Cuts addresses into scheme, authority, path and query, writes them back, and resolves a relative
 * reference against a base: a reference's own scheme or authority wins, an empty path keeps the
 * base's, and otherwise the paths merge and lose their dot segments.
 */
#include "net/download/address_pieces.h"

#include <algorithm>

namespace yj {
namespace {

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSchemeName(std::string_view text) {
  if (text.empty() || !IsLetter(text.front())) return false;
  for (const char c : text) {
    const bool digit = c >= '0' && c <= '9';
    if (!IsLetter(c) && !digit && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// Drops the last segment of `output` together with the "/" before it.
void DropLastSegment(std::string& output) {
  const size_t slash = output.rfind('/');
  // With no slash left the whole output is cleared, so a ".." can never climb above the start.
  output.erase(slash == std::string::npos ? 0 : slash);
}

// The base path up to its last "/", followed by the relative path.
std::string MergePaths(const AddressPieces& base, const std::string& relative) {
  if (base.authority && base.path.empty()) return "/" + relative;
  const size_t slash = base.path.rfind('/');
  // E.g. base path "/a/b.html" and "c.jpg" give "/a/c.jpg"; a base path without any slash leaves
  // only the relative path.
  return (slash == std::string::npos ? std::string() : base.path.substr(0, slash + 1)) + relative;
}

}  // namespace

AddressPieces SplitAddress(std::string_view address) {
  AddressPieces pieces;
  // The fragment is cut first, so a ":" or "?" inside it is never taken as a scheme or a query.
  address = address.substr(0, address.find('#'));
  const size_t colon = address.find_first_of(":/?");
  if (colon != std::string_view::npos && address[colon] == ':' &&
      IsSchemeName(address.substr(0, colon))) {
    pieces.scheme = std::string(address.substr(0, colon));
    address.remove_prefix(colon + 1);
  }
  if (address.starts_with("//")) {
    address.remove_prefix(2);
    const size_t end = std::min(address.find_first_of("/?"), address.size());
    pieces.authority = std::string(address.substr(0, end));
    address.remove_prefix(end);
  }
  const size_t question = address.find('?');
  pieces.path = std::string(address.substr(0, question));
  if (question != std::string_view::npos) pieces.query = std::string(address.substr(question + 1));
  return pieces;
}

std::string JoinAddress(const AddressPieces& pieces) {
  std::string address;
  if (pieces.scheme) address += *pieces.scheme + ":";
  if (pieces.authority) address += "//" + *pieces.authority;
  address += pieces.path;
  if (pieces.query) address += "?" + *pieces.query;
  return address;
}

std::string RemoveDotSegments(std::string_view path) {
  std::string output;
  while (!path.empty()) {
    if (path.starts_with("../")) {
      path.remove_prefix(3);
    } else if (path.starts_with("./") || path.starts_with("/./")) {
      path.remove_prefix(2);
    } else if (path == "/.") {
      path = "/";
    } else if (path.starts_with("/../")) {
      // Three bytes off "/../x" leave "/x" and the last written segment goes; for "/a/b/../c",
      // "/a" and "/b" are written, "/b" is dropped, "/c" is added, giving "/a/c".
      path.remove_prefix(3);
      DropLastSegment(output);
    } else if (path == "/..") {
      path = "/";
      DropLastSegment(output);
    } else if (path == "." || path == "..") {
      path = {};
    } else {
      // An ordinary segment is copied with its leading "/" up to, but not including, the next "/".
      const size_t next = std::min(path.find('/', 1), path.size());
      output += path.substr(0, next);
      path.remove_prefix(next);
    }
  }
  return output;
}

AddressPieces ResolvePieces(const AddressPieces& base, const AddressPieces& reference) {
  if (reference.scheme) {
    AddressPieces target = reference;
    target.path = RemoveDotSegments(reference.path);
    return target;
  }
  AddressPieces target;
  target.scheme = base.scheme;
  if (reference.authority) {
    target.authority = reference.authority;
    target.path = RemoveDotSegments(reference.path);
    target.query = reference.query;
    return target;
  }
  target.authority = base.authority;
  if (reference.path.empty()) {
    target.path = base.path;
    // A reference of only "?q" keeps the base path with the new query; an empty reference keeps
    // the base query as well.
    target.query = reference.query ? reference.query : base.query;
    return target;
  }
  target.path = RemoveDotSegments(
      reference.path.starts_with('/') ? reference.path : MergePaths(base, reference.path));
  target.query = reference.query;
  return target;
}

}  // namespace yj
