// Java's regular expressions: Java's messages for the patterns it refuses, the constructs left
// out, split's rules and repetitions that must not take exponential time. What programs see is
// checked against the JVM by the differential programs (tests/java/split_regex).
#include "natives/java_regex.h"

#include <gtest/gtest.h>

#include <string>

namespace natives {
namespace {

using Kind = RegexProblem::Kind;

TEST(JavaRegex, PatternsJavaRefusesGetJavasMessageAndIndex) {
  const struct {
    const char* pattern;
    const char* description;
    int index;
  } cases[] = {
      {"*a", "Dangling meta character '*'", 0},
      {"a**", "Dangling meta character '*'", 2},
      {"[abc", "Unclosed character class", 3},
      {"(ab", "Unclosed group", 3},
      {"ab)", "Unmatched closing ')'", 1},
      {"a{x}", "Illegal repetition", 2},
      {"a{2,x}", "Unclosed counted closure", 4},
      {"a{3,1}", "Illegal repetition range", 5},
      {"a{99999999999}", "Illegal repetition range", 11},
      {"a\\", "Unexpected internal error", 2},
      {"[z-a]", "Illegal character range", 3},
      {"[a-\\d]", "Illegal character range", 4},
      {"\\q", "Illegal/unsupported escape sequence", 1},
      {"[\\b]", "Illegal/unsupported escape sequence", 2},
      {"\\x4", "Illegal hexadecimal escape sequence", 3},
      {"\\u12", "Illegal Unicode escape sequence", 4},
      {"(?z)", "Unknown inline modifier", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    const RegexProblem problem = JavaRegexProblem(c.pattern);
    EXPECT_EQ(problem.kind, Kind::kSyntax);
    EXPECT_EQ(problem.description, c.description);
    EXPECT_EQ(problem.index, c.index);
  }
  // The caret stands under the index on the message's last line, as Java prints it.
  EXPECT_EQ(JavaRegexProblem("a**").ExceptionText("a**"),
            "java.util.regex.PatternSyntaxException: Dangling meta character '*' near index 2\n"
            "a**\n"
            "  ^");
}

TEST(JavaRegex, ConstructsLeftOutAreToldApartFromErrors) {
  for (const char* pattern : {"(?=a)", "(?<!a)b", "(?<n>a)", "(?>a)", "(?i)a", "a*+", "(a)\\1",
                              "[a&&b]", "\\p{L}", "\\R", "\\b{g}"}) {
    SCOPED_TRACE(pattern);
    EXPECT_EQ(JavaRegexProblem(pattern).kind, Kind::kUnsupported);
  }
  for (const char* pattern : {"[]a]", "}", "a{1}{2}", "^*", "\\Q(*\\E", "[\\Q]\\E]", "\\b{2}",
                              "[%--]", "x{0,300}", "(?:a|)*", "\\x{41}\\0101\\cA"}) {
    SCOPED_TRACE(pattern);
    EXPECT_TRUE(JavaRegex(pattern).Ok());
  }
}

std::string Pieces(const char* pattern, const std::string& text, int32_t limit) {
  const auto pieces = JavaSplit(JavaRegex(pattern), text, limit);
  std::string out;
  for (const auto& [begin, end] : pieces.value)
    out += "[" + text.substr(begin, end - begin) + "]";
  return out;
}

TEST(JavaRegex, SplitKeepsJavasEmptyPieces) {
  const struct {
    const char* pattern;
    const char* text;
    int32_t limit;
    const char* pieces;
  } cases[] =
      {
          {",", ",a,,b,,", 0, "[][a][][b]"},       // trailing empty pieces go, a leading one stays
          {",", ",a,,b,,", -1, "[][a][][b][][]"},  // a negative limit keeps them
          {",", ",a,,b,,", 2, "[][a,,b,,]"},
          {"", "abc", 0, "[a][b][c]"},  // no leading piece for a zero-width match at the start
          {"\\d*", "a1b22c", 0, "[a][][b][][c]"},
          {",", "", 0, "[]"},
          {"x", "abc", 0, "[abc]"},
      };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(Pieces(c.pattern, c.text, c.limit), c.pieces);
  }
}

TEST(JavaRegex, NestedRepetitionsFinishWhereJavasDo) {
  // Java skips a loop round that failed from the same place before: (a*)*b over a row of a's
  // ends at once instead of trying every way to cut the row.
  const std::string row(1000, 'a');
  std::vector<int> spans;
  EXPECT_EQ(JavaRegex("(a*)*b").Find(row + "c", 0, spans), JavaRegex::Outcome::kNoMatch);
  EXPECT_EQ(JavaRegex("(a|aa)+b").Matches(row), JavaRegex::Outcome::kNoMatch);
  // A pattern whose backtracking has no end in sight stops instead of running on.
  EXPECT_EQ(JavaRegex("((a*)*?)*?b").Matches(std::string(40, 'a')),
            JavaRegex::Outcome::kTooComplex);
}

}  // namespace
}  // namespace natives
