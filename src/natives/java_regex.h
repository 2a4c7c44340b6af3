// Java's regular expressions (java.util.regex) for String.split, matches, replaceAll and
// replaceFirst, on 8-bit (Latin-1) texts: literals and escapes, the classes [abc], [^a-z] with
// nested unions, \d \s \w \h \v and their negations, the POSIX \p{...} classes, '.', '^', '$',
// \b \B \A \z \Z, greedy and lazy ? * + {n,m}, alternation, capturing and (?:...) groups, \Q...\E.
// Matching backtracks in the order Java's does, so the leftmost match and the text each group
// takes are Java's. Back references, look-around, atomic groups, possessive quantifiers, named
// groups, inline flags, intersections and Unicode properties are not supported: the pattern is
// refused as such, apart from patterns Java itself refuses, which get Java's exact message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "natives/java_numbers.h"

namespace natives {

// Why a pattern cannot be used: a syntax error Java reports the same way, or a construct this
// matcher leaves out. `index` is Java's position for the message (-1: none).
struct RegexProblem {
  enum class Kind : uint8_t { kNone, kSyntax, kUnsupported };
  Kind kind = Kind::kNone;
  std::string description;
  int index = -1;

  // Java's exception line: "java.util.regex.PatternSyntaxException: DESC near index I", the
  // pattern and a caret under the place on the lines after.
  std::string ExceptionText(std::string_view pattern) const;
};

class JavaRegex {
 public:
  explicit JavaRegex(std::string_view pattern);

  bool Ok() const { return problem_.kind == RegexProblem::Kind::kNone; }
  const RegexProblem& Problem() const { return problem_; }
  int GroupCount() const { return groups_; }

  // What a search gives: group g spans [spans[2g], spans[2g+1]), -1 for a group that took no
  // part; group 0 is the whole match.
  enum class Outcome : uint8_t { kMatch, kNoMatch, kTooComplex };
  // The leftmost match starting at or after `from`.
  Outcome Find(std::string_view text, size_t from, std::vector<int>& spans) const;
  // Whether the whole text matches.
  Outcome Matches(std::string_view text) const;

  // One instruction of the compiled program (public for the compiler's helpers).
  struct Insn {
    uint8_t op;
    uint8_t arg8 = 0;
    int32_t x = 0;
    int32_t y = 0;
  };
  // A counted loop: its bounds, whether it is lazy, and its registers.
  struct Loop {
    int32_t min;
    int32_t max;
    bool lazy;
    int32_t count;  // the rounds taken
    int32_t begin;  // where the current round began
  };

 private:
  Outcome Run(std::string_view text, size_t start, bool whole, std::vector<int>& regs,
              std::vector<bool>& visited, std::vector<std::vector<bool>>& tried,
              uint64_t& steps) const;

  RegexProblem problem_;
  std::vector<Insn> program_;
  std::vector<std::vector<bool>> sets_;  // 256 entries each
  std::vector<Loop> loops_;
  int groups_ = 0;
  int registers_ = 0;  // captures (two per group, group 0 included), then the loops'
  bool memo_ = false;  // no counted loops: the matcher may skip choices it has tried
};

// String.split(regex, limit): the pieces as [begin, end) spans of the text, Java's rules for a
// zero-width match at the start, the limit and trailing empty pieces.
JavaParsed<std::vector<std::pair<size_t, size_t>>> JavaSplit(const JavaRegex& regex,
                                                             std::string_view text, int32_t limit);

// replaceAll (all) or replaceFirst: the replacement's $n takes group n and a backslash quotes the
// next character; a bad reference gives Java's exception, as Java gives it at the first match.
JavaParsed<std::string> JavaReplace(const JavaRegex& regex, std::string_view text,
                                    std::string_view replacement, bool all);

// The problem of a pattern that cannot be used, for messages and checks by the converter.
RegexProblem JavaRegexProblem(std::string_view pattern);

}  // namespace natives
