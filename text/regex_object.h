// Regular-expression searches over GBK texts, for picking values out of pages.
//
// Patterns and subjects cross to the engine (PCRE2, 16-bit code units, JIT) as
// UTF-16, so a Chinese character is one character for "." and the quantifiers,
// and match positions reported by the engine count UTF-16 units. The dialect:
// "." matches any character but LF (CR included), "[\s\S]" anything, greedy and
// lazy quantifiers, groups numbered from 1, multiline anchors, ASCII and Unicode
// letters folded when case is ignored, and global search collecting every
// non-overlapping match left to right (an empty match advances by one unit).
//
// A rejected pattern makes Search return false; a match that runs into the
// engine's match or depth limit ends the search as if nothing more matched, so a
// hostile page can cost time up to those limits but never crash the program.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "text/gbk_text.h"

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
  Text GetPattern() const;
  Text ReplaceMatches(std::string_view replacement) const;
  int MatchCount() const;
  // Match and group indexes count from 1. `position` receives the 0-based byte
  // offset in the searched text (found from the engine's UTF-16 index).
  Text MatchText(int matchIndex, long* position = nullptr) const;
  Text SubMatchText(int matchIndex, int groupIndex, long* position = nullptr) const;
  int SubMatchCount() const;

 private:
  struct Engine;
  struct Match;
  long BytePosition(const Text& value, size_t firstIndex) const;

  std::shared_ptr<const Engine> engine_;
  std::shared_ptr<const std::vector<Match>> matches_;
  Text subjectCopy_;
};

}  // namespace yj
