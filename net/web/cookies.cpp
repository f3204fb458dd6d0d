/*
 * Merges cookie strings as plain text: items are split at ";", named by CookieName, and compared
 * by name for replacement and by whole text for duplicates.
 */
#include "net/web/cookies.h"

namespace yj {

std::string MergeCookies(std::string& cookies, std::string& returnedCookies) {
  // Spaces go first, so "a=1; b=2" and "a=1;b=2" split into the same items.
  cookies = RemoveSpaces(cookies);
  returnedCookies = RemoveSpaces(returnedCookies);
  const std::vector<std::string> oldItems = SplitText(cookies, ";");
  std::vector<std::string> newItems = SplitText(returnedCookies, ";");
  // The list grows while it is searched: of several old items with one name only
  // the first is taken over.
  for (const std::string& item : oldItems) {
    if (!HasCookieName(newItems, CookieName(item))) newItems.push_back(item);
  }
  std::string merged;
  for (const std::string& item : newItems) {
    if (item.ends_with("=deleted")) continue;
    merged += item;
    merged += "; ";
  }
  // Drops the final "; ". For example, cookies "a=1; b=2" and answer "b=3" merge to "b=3; a=1".
  merged.resize(merged.size() >= 2 ? merged.size() - 2 : 0);
  merged = UniqueJoin(merged, "; ");
  cookies = merged;
  return merged;
}

std::string CookieName(std::string_view item) {
  const long equals = FindText(item, "=");
  if (equals == -1) return TrimSpaces(item);
  // equals - 1 characters are those before the "=", as FindText counts from 1 here.
  return TrimSpaces(item.substr(0, static_cast<size_t>(equals - 1)));
}

bool HasCookieName(const std::vector<std::string>& items, std::string_view name) {
  for (const std::string& item : items) {
    if (CookieName(item) == name) return true;
  }
  return false;
}

std::string UniqueJoin(std::string_view text, std::string_view separator) {
  std::vector<std::string> seen;
  std::string result;
  for (std::string& item : SplitText(text, separator)) {
    // IndexOfText is 1-based, so only -1 means unseen.
    if (IndexOfText(seen, item) != -1) continue;
    result += item;
    result += separator;
    seen.push_back(std::move(item));
  }
  result.resize(result.size() >= separator.size() ? result.size() - separator.size() : 0);
  return result;
}

long IndexOfText(const std::vector<std::string>& list, std::string_view text) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == text) return static_cast<long>(i) + 1;
  }
  return -1;
}

}  // namespace yj
