// Regular-expression searches over the program's texts, for picking values out of pages.
//
// Patterns and subjects cross to the engine (PCRE2, 16-bit code units, JIT) as
// UTF-16, so a Chinese character is one character for "." and the quantifiers,
// and match positions reported by the engine count UTF-16 units. The dialect:
// "." matches any character but LF (CR included), "[\s\S]" anything, greedy and
// lazy quantifiers, groups numbered from 1, multiline anchors, ASCII and Unicode
// letters folded when case is ignored, and global search collecting every
// non-overlapping match left to right (after an empty match the next attempt
// starts one character further on).
//
// A rejected pattern makes Search return false. A match that runs into one of
// the engine's limits (work, backtracking depth and memory, JIT stack) ends the
// search with the matches found so far, so a hostile page costs bounded time
// and memory and never crashes the program; LimitHit then tells the caller that
// the list may be shorter than the page. Texts end at their first zero byte.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "text/text_operations.h"

namespace yj {

class RegexObject {
 public:
  RegexObject();
  ~RegexObject();
  // A copy shares the compiled engine and the matches (read-only), and copies the subject.
  RegexObject(const RegexObject& other);
  RegexObject& operator=(const RegexObject& other);

  // The explicit form of the copy constructor.
  RegexObject Copy() const { return *this; }

  bool Search(std::string_view pattern, std::string_view subject, bool caseSensitive = false,
              bool multiline = true, bool global = true, bool quotePlaceholder = false);
  // The pattern of the last search after the placeholder step, kept also when the
  // engine rejected it; empty before the first search.
  std::string GetPattern() const;
  // The subject of the last search with its matches replaced; "$1" and "${1}"
  // stand for a group, "$$" for a dollar sign. Empty without a usable search.
  std::string ReplaceMatches(std::string_view replacement) const;
  int MatchCount() const;
  // Match and group indexes count from 1. `position` receives the 0-based byte
  // offset in the searched text, looked up from the engine's UTF-16 index of the
  // whole match (-2 when the value is not found there).
  std::string MatchText(int matchIndex, long* position = nullptr) const;
  std::string SubMatchText(int matchIndex, int groupIndex, long* position = nullptr) const;
  int SubMatchCount() const;
  // True when the last Search stopped early because the engine ran into one of
  // its limits (or out of memory): the page may hold matches beyond the ones
  // found. False before the first search and after a rejected pattern.
  bool LimitHit() const;

  // False: the searches that follow run on the interpreter alone, as on a system
  // where the JIT compiler is unavailable. For tests.
  static void SetJitAllowed(bool allowed);

 private:
  struct Engine;
  struct MatchList;
  long BytePosition(const std::string& value, size_t firstIndex) const;

  std::shared_ptr<const Engine> engine_;
  std::shared_ptr<const MatchList> matches_;
  std::string subjectCopy_;
};

}  // namespace yj
