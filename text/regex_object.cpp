#define PCRE2_CODE_UNIT_WIDTH 16
#include "text/regex_object.h"

#include <pcre2.h>

#include <algorithm>
#include <atomic>
#include <optional>

#include "text/codepage.h"
#include "text/text_helpers.h"

namespace yj {
namespace {

// Bounds on the engine's work. A page crafted to make a pattern backtrack
// explosively runs into one of them, and the search then ends as if nothing more
// matched. The match limit caps the work at one start position; the depth and
// heap limits cap the interpreter's backtracking memory; the JIT code runs on a
// stack of its own that grows on demand up to its maximum.
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kDepthLimit = 100'000;
constexpr uint32_t kHeapLimitKiB = 64 * 1024;
constexpr size_t kJitStackStart = 32 * 1024;
constexpr size_t kJitStackMax = 4 * 1024 * 1024;
// The interpreter renews the match limit at every start position, so a page
// with many start positions that each fail just under it could keep it busy for
// a very long time. Where the interpreter runs, the pattern is compiled with a
// callout before every item and the callouts of one whole operation are
// counted: about one per subject character on an ordinary page, some 50 million
// a second.
constexpr uint64_t kInterpreterStepBudget = 100'000'000;
constexpr int kBudgetSpent = -1000;  // a callout result that abandons the match

std::atomic<bool> jitAllowed{true};

// UTF mode makes a surrogate pair one character and turns on Unicode case
// folding for caseless matching. The rest keeps the pattern language close to
// the ECMAScript family: "$" without multiline only at the very end, \uHHHH
// escapes, "[]" and "[^]" allowed, a back reference to an unset group matching
// the empty text. \C (one code unit) could split a surrogate pair and is refused.
constexpr uint32_t kBaseCompileOptions = PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_BSUX |
                                         PCRE2_ALLOW_EMPTY_CLASS | PCRE2_MATCH_UNSET_BACKREF |
                                         PCRE2_NEVER_BACKSLASH_C;

PCRE2_SPTR Units(std::u16string_view text) {
  return reinterpret_cast<PCRE2_SPTR>(text.data());
}

int CountStep(pcre2_callout_block*, void* data) {
  auto& remaining = *static_cast<uint64_t*>(data);
  if (remaining == 0) return kBudgetSpent;
  --remaining;
  return 0;
}

// A match context with the limits and a JIT stack, made for one operation so
// that objects sharing a compiled pattern never share a stack or a budget.
class MatchSetup {
 public:
  explicit MatchSetup(bool jit)
      : context_(pcre2_match_context_create(nullptr)),
        jitStack_(jit ? pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr) : nullptr) {
    if (context_ == nullptr) return;
    pcre2_set_match_limit(context_, kMatchLimit);
    pcre2_set_depth_limit(context_, kDepthLimit);
    pcre2_set_heap_limit(context_, kHeapLimitKiB);
    // Without a stack of its own the JIT code would use 32 KiB of the machine stack.
    if (jitStack_ != nullptr) pcre2_jit_stack_assign(context_, nullptr, jitStack_);
    if (!jit) pcre2_set_callout(context_, CountStep, &stepsLeft_);
  }
  ~MatchSetup() {
    pcre2_jit_stack_free(jitStack_);
    pcre2_match_context_free(context_);
  }
  MatchSetup(const MatchSetup&) = delete;
  MatchSetup& operator=(const MatchSetup&) = delete;

  bool valid() const { return context_ != nullptr; }
  pcre2_match_context* get() const { return context_; }

 private:
  pcre2_match_context* context_;
  pcre2_jit_stack* jitStack_;
  uint64_t stepsLeft_ = kInterpreterStepBudget;
};

// Index of the character after the one that begins at `index`.
size_t NextCharacter(std::u16string_view subject, size_t index) {
  if (index + 1 < subject.size() && subject[index] >= 0xD800 && subject[index] <= 0xDBFF &&
      subject[index + 1] >= 0xDC00 && subject[index + 1] <= 0xDFFF) {
    return index + 2;
  }
  return index + 1;
}

// Compiles `pattern` for the JIT where that works. Otherwise the interpreter runs
// it, and it is compiled again with the counting callouts. Null when rejected.
pcre2_code* Compile(std::u16string_view pattern, uint32_t options, bool* jit) {
  *jit = false;
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  if (context == nullptr) return nullptr;
  // Only LF ends a line: "." matches CR, and the multiline anchors sit at LF.
  pcre2_set_newline(context, PCRE2_NEWLINE_LF);
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code =
      pcre2_compile(Units(pattern), pattern.size(), options, &errorCode, &errorOffset, context);
  if (code != nullptr && jitAllowed.load() && pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0) {
    // A pattern may switch the JIT off itself ("(*NO_JIT)"): then no JIT code exists.
    size_t jitSize = 0;
    *jit = pcre2_pattern_info(code, PCRE2_INFO_JITSIZE, &jitSize) == 0 && jitSize > 0;
  }
  if (code != nullptr && !*jit) {
    pcre2_code_free(code);
    code = pcre2_compile(Units(pattern), pattern.size(), options | PCRE2_AUTO_CALLOUT, &errorCode,
                         &errorOffset, context);
  }
  pcre2_compile_context_free(context);
  return code;
}

}  // namespace

struct RegexObject::Engine {
  std::u16string pattern;  // as the engine holds it, after the placeholder step
  bool ignoreCase = true;
  bool multiline = true;
  bool global = true;
  pcre2_code* code = nullptr;  // null when the pattern was rejected
  bool jit = false;            // compiled for the JIT; else for the interpreter, with callouts

  Engine() = default;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine() { pcre2_code_free(code); }
};

// The matches of one search over the UTF-16 form of its subject. Each match
// keeps the start and end of the whole match and of every group, in UTF-16
// units; a group that took no part holds PCRE2_UNSET.
struct RegexObject::MatchList {
  std::u16string subject;
  size_t groupCount = 0;
  std::vector<PCRE2_SIZE> offsets;
  bool stoppedEarly = false;  // a limit or a failed allocation ended the search

  size_t PairsPerMatch() const { return groupCount + 1; }
  size_t Count() const { return offsets.size() / (2 * PairsPerMatch()); }

  // Start of match `match` (0-based), or nothing when it does not exist.
  std::optional<size_t> FirstIndex(size_t match) const {
    if (match >= Count()) return std::nullopt;
    return offsets[match * 2 * PairsPerMatch()];
  }

  // Units of pair `pair` (0: the whole match) of match `match`, both 0-based.
  std::u16string_view PairUnits(size_t match, size_t pair) const {
    if (match >= Count() || pair >= PairsPerMatch()) return {};
    const size_t at = (match * PairsPerMatch() + pair) * 2;
    const PCRE2_SIZE start = offsets[at];
    const PCRE2_SIZE end = offsets[at + 1];
    if (start == PCRE2_UNSET || end == PCRE2_UNSET || end <= start || end > subject.size()) {
      return {};
    }
    return std::u16string_view(subject).substr(start, end - start);
  }
  std::string PairText(size_t match, size_t pair) const {
    return Utf16UnitsToUtf8(PairUnits(match, pair));
  }
};

RegexObject::RegexObject() = default;
RegexObject::~RegexObject() = default;
RegexObject::RegexObject(const RegexObject& other) = default;
RegexObject& RegexObject::operator=(const RegexObject& other) = default;

bool RegexObject::Search(std::string_view pattern, std::string_view subject, bool caseSensitive,
                         bool multiline, bool global, bool quotePlaceholder) {
  engine_.reset();
  matches_.reset();

  auto engine = std::make_shared<Engine>();
  engine->ignoreCase = !caseSensitive;
  engine->multiline = multiline;
  engine->global = global;
  const std::string resolved =
      quotePlaceholder ? ResolveQuotePlaceholder(TextFromBytes(pattern)) : TextFromBytes(pattern);
  engine->pattern = Utf8ToUtf16Units(resolved);

  // Taken before anything is stored: `subject` may view this object's own copy.
  std::string subjectText = TextFromBytes(subject);

  uint32_t options = kBaseCompileOptions;
  if (engine->ignoreCase) options |= PCRE2_CASELESS;
  if (engine->multiline) options |= PCRE2_MULTILINE;
  engine->code = Compile(engine->pattern, options, &engine->jit);
  engine_ = engine;
  subjectCopy_ = std::move(subjectText);
  if (engine->code == nullptr) return false;

  auto list = std::make_shared<MatchList>();
  list->subject = Utf8ToUtf16Units(subjectCopy_);
  uint32_t captureCount = 0;
  pcre2_pattern_info(engine->code, PCRE2_INFO_CAPTURECOUNT, &captureCount);
  list->groupCount = captureCount;

  MatchSetup setup(engine->jit);
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(engine->code, nullptr);
  if (setup.valid() && data != nullptr) {
    const std::u16string_view units = list->subject;
    const size_t pairs = list->PairsPerMatch();
    // The subject is checked for valid UTF-16 by the first attempt only; the
    // later attempts of a global search would otherwise check it all again.
    uint32_t matchOptions = 0;
    size_t from = 0;
    while (from <= units.size()) {
      const int rc = pcre2_match(engine->code, Units(units), units.size(), from, matchOptions, data,
                                 setup.get());
      // No match: the search is complete. A limit reached (match, depth, heap,
      // JIT stack, the interpreter's budget) also ends it, early.
      if (rc <= 0) {
        list->stoppedEarly = rc != PCRE2_ERROR_NOMATCH;
        break;
      }
      matchOptions = PCRE2_NO_UTF_CHECK;
      const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data);
      list->offsets.insert(list->offsets.end(), vector, vector + 2 * pairs);
      if (!engine->global) break;
      const size_t start = vector[0];
      const size_t end = vector[1];
      // An empty match moves the next attempt on by one character.
      from = end > start ? end : NextCharacter(units, std::max(start, end));
      if (from <= start) break;  // never stand still
    }
  } else {
    list->stoppedEarly = true;
  }
  pcre2_match_data_free(data);
  matches_ = std::move(list);
  return true;
}

std::string RegexObject::GetPattern() const {
  return engine_ ? Utf16UnitsToUtf8(engine_->pattern) : std::string();
}

std::string RegexObject::ReplaceMatches(std::string_view replacement) const {
  if (!engine_ || engine_->code == nullptr) return {};
  const std::u16string ownSubject = matches_ ? std::u16string() : Utf8ToUtf16Units(subjectCopy_);
  const std::u16string_view subject = matches_ ? matches_->subject : ownSubject;
  const std::u16string with = Utf8ToUtf16Units(TextFromBytes(replacement));

  MatchSetup setup(engine_->jit);
  if (!setup.valid()) return {};
  // A group that took no part, or that the pattern does not have, stands for the empty text.
  uint32_t options = PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_SUBSTITUTE_UNSET_EMPTY |
                     PCRE2_SUBSTITUTE_UNKNOWN_UNSET;
  if (engine_->global) options |= PCRE2_SUBSTITUTE_GLOBAL;

  std::u16string output(subject.size() + with.size() + 64, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    PCRE2_SIZE length = output.size();
    const int rc = pcre2_substitute(engine_->code, Units(subject), subject.size(), 0, options,
                                    nullptr, setup.get(), Units(with), with.size(),
                                    reinterpret_cast<PCRE2_UCHAR*>(output.data()), &length);
    if (rc >= 0) {
      output.resize(length);
      return Utf16UnitsToUtf8(output);
    }
    // Too small a buffer reports the length needed (with room for a closing zero).
    if (rc != PCRE2_ERROR_NOMEMORY || length <= output.size()) return {};
    output.assign(length, u'\0');
  }
  return {};
}

bool RegexObject::LimitHit() const {
  return matches_ && matches_->stoppedEarly;
}

void RegexObject::SetJitAllowed(bool allowed) {
  jitAllowed.store(allowed);
}

int RegexObject::MatchCount() const {
  return matches_ ? static_cast<int>(matches_->Count()) : 0;
}

std::string RegexObject::MatchText(int matchIndex, long* position) const {
  std::string value;
  size_t firstIndex = 0;
  if (matches_ && matchIndex >= 1) {
    const auto match = static_cast<size_t>(matchIndex - 1);
    value = matches_->PairText(match, 0);
    firstIndex = matches_->FirstIndex(match).value_or(0);
  }
  if (position != nullptr) *position = BytePosition(value, firstIndex);
  return value;
}

std::string RegexObject::SubMatchText(int matchIndex, int groupIndex, long* position) const {
  std::string value;
  size_t firstIndex = 0;
  if (matches_ && matchIndex >= 1) {
    const auto match = static_cast<size_t>(matchIndex - 1);
    if (groupIndex >= 1) value = matches_->PairText(match, static_cast<size_t>(groupIndex));
    // The position is looked up from the start of the whole match, not of the group.
    firstIndex = matches_->FirstIndex(match).value_or(0);
  }
  if (position != nullptr) *position = BytePosition(value, firstIndex);
  return value;
}

int RegexObject::SubMatchCount() const {
  if (!matches_ || matches_->Count() == 0) return 0;
  return static_cast<int>(matches_->groupCount);
}

// Turns the engine's UTF-16 start index into a byte offset in the searched
// text: the value is looked for from byte position `firstIndex` (1-based, so
// one byte before the match in ASCII text), since the index never exceeds the
// match's true byte offset. The lookup folds ASCII case only when the search
// itself was case-sensitive, and compares exactly otherwise. Gives the 0-based
// offset, or -2 when the value is not found.
long RegexObject::BytePosition(const std::string& value, size_t firstIndex) const {
  const bool foldCase = engine_ && !engine_->ignoreCase;
  return FindText(subjectCopy_, value, static_cast<long>(firstIndex), foldCase) - 1;
}

}  // namespace yj
