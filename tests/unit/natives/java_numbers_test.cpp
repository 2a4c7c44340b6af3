// Java's number texts, parses and formats against what HotSpot 17 printed for the same values:
// the files in java_numbers/ were written by java_numbers/Golden.java (it says how to run it).
// Each file is a table, one case a line, tab-separated; a failure names the line.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "natives/java_format.h"
#include "natives/java_math.h"
#include "natives/java_numbers.h"

namespace {

using natives::FormatArg;

// Reads one golden file into rows of fields, still escaped as in the file. The checks here are
// EXPECTs, so a file that can't be opened fails the test but still returns an empty table, and the
// caller's loop then runs no cases. Callers index the fields without checking how many a row has.
std::vector<std::vector<std::string>> Table(const std::string& name) {
  const auto path =
      std::filesystem::path(ZORVIK_TEST_DATA) / "unit" / "natives" / "java_numbers" / name;
  // Binary mode keeps the bytes as they are: only '\n' ends a row, and a '\r' before it would stay
  // in the last field.
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    size_t start = 0;
    // Empty fields are kept so that columns hold their places: "a", tab, tab, "b" gives "a", ""
    // and "b". What follows the last tab, even nothing, is pushed after the loop.
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    rows.push_back(std::move(fields));
  }
  EXPECT_FALSE(rows.empty()) << path;
  return rows;
}

// The files write a tab, a line end and a backslash with a backslash before them.
std::string Unescape(const std::string& s) {
  // One pass from left to right, so an escaped backslash followed by a t gives a backslash and a
  // t, not a tab. A lone backslash at the end is kept as it is.
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char n = s[++i];
      out += n == 't' ? '\t' : n == 'n' ? '\n' : n;
    } else {
      out += s[i];
    }
  }
  return out;
}
// The reverse of Unescape, put on results so that they can be compared with an expected column
// that is still escaped.
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

// Puts a value or a failure into one string, as the tables do, with "!" before an exception.
// Callers build the value's text before Ok() is looked at; on a failure it is dropped.
template <typename T>
std::string Outcome(const natives::JavaParsed<T>& parsed, const std::string& value) {
  return parsed.Ok() ? value : "!" + parsed.ExceptionText();
}
// 16 digits and the terminator fill the 17 bytes. There are no leading zeros, so zero is "0".
std::string Hex(uint64_t v) {
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(v));
  return buffer;
}

TEST(JavaNumbers, DoubleToStringIsHotSpots) {
  for (const auto& row : Table("doubles.txt")) {
    // The input is given as bits in hex, so no decimal parse can disturb it: 3ff0000000000000 is
    // 1.0.
    const double value = std::bit_cast<double>(std::stoull(row[0], nullptr, 16));
    EXPECT_EQ(natives::JavaDoubleToString(value), row[1]) << row[0];
  }
}

TEST(JavaNumbers, FloatToStringIsHotSpots) {
  for (const auto& row : Table("floats.txt")) {
    // unsigned long may be 64 bits wide, and bit_cast needs both sizes equal, hence the narrowing
    // first.
    const float value =
        std::bit_cast<float>(static_cast<uint32_t>(std::stoul(row[0], nullptr, 16)));
    EXPECT_EQ(natives::JavaFloatToString(value), row[1]) << row[0];
  }
}

TEST(JavaNumbers, SpecialValuesAndLayoutBoundaries) {
  // Plain digits run from 0.001 up to, but not including, 1e7; the neighbours 9.999e-4 and 1e7
  // take an exponent.
  const std::pair<double, const char*> doubles[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0 / 0.0, "Infinity"},
      {-1.0 / 0.0, "-Infinity"},
      {0.0 / 0.0, "NaN"},
      {1e-3, "0.001"},
      {9.999e-4, "9.999E-4"},
      {1e7, "1.0E7"},
      {9999999.0, "9999999.0"},
      {100.0, "100.0"},
      {4.9e-324, "4.9E-324"},
      {1.7976931348623157e308, "1.7976931348623157E308"},
  };
  for (const auto& [value, text] : doubles)
    EXPECT_EQ(natives::JavaDoubleToString(value), text);
  EXPECT_EQ(natives::JavaFloatToString(1.0f / 3.0f), "0.33333334");
  EXPECT_EQ(natives::JavaFloatToString(2.0f), "2.0");
  EXPECT_EQ(natives::JavaFloatToString(-0.0f), "-0.0");
  EXPECT_EQ(natives::JavaFloatToString(1.4e-45f), "1.4E-45");
}

TEST(JavaNumbers, IntegerTextsAreHotSpots) {
  for (const auto& row : Table("integer_texts.txt")) {
    const int64_t value = std::stoll(row[1]);
    const int32_t radix = std::stoi(row[2]);
    const std::string line = row[0] + " " + row[1] + " radix " + row[2];
    if (row[0] == "int") {
      // Narrowed before the unsigned texts are made: -1 is eight f's in hex as an int but sixteen
      // as a long.
      const auto v = static_cast<int32_t>(value);
      EXPECT_EQ(natives::JavaIntToString(v, radix), row[3]) << line;
      EXPECT_EQ(natives::JavaIntToHexString(v), row[4]) << line;
      EXPECT_EQ(natives::JavaIntToOctalString(v), row[5]) << line;
      EXPECT_EQ(natives::JavaIntToBinaryString(v), row[6]) << line;
    } else {
      EXPECT_EQ(natives::JavaLongToString(value, radix), row[3]) << line;
      EXPECT_EQ(natives::JavaLongToHexString(value), row[4]) << line;
      EXPECT_EQ(natives::JavaLongToOctalString(value), row[5]) << line;
      EXPECT_EQ(natives::JavaLongToBinaryString(value), row[6]) << line;
    }
  }
}

TEST(JavaNumbers, IntegerParsesAreHotSpots) {
  for (const auto& row : Table("integers.txt")) {
    // The radix follows the last space, since the text to parse may hold spaces itself or be
    // empty.
    const size_t space = row[0].rfind(' ');
    const std::string text = Unescape(row[0].substr(0, space));
    const int32_t radix = std::stoi(row[0].substr(space + 1));
    const auto as_int = natives::JavaParseInt(text, radix);
    const auto as_long = natives::JavaParseLong(text, radix);
    // Each type has its own column because outcomes differ: 2147483648 in radix 10 is out of range
    // for an int and fine for a long.
    EXPECT_EQ(Outcome(as_int, std::to_string(as_int.value)), row[1]) << row[0];
    EXPECT_EQ(Outcome(as_long, std::to_string(as_long.value)), row[2]) << row[0];
  }
}

TEST(JavaNumbers, FloatingParsesAreHotSpots) {
  for (const auto& row : Table("parse.txt")) {
    const std::string text = Unescape(row[0]);
    const auto as_double = natives::JavaParseDouble(text);
    const auto as_float = natives::JavaParseFloat(text);
    // Comparing bits tells -0.0 from 0.0, shows an error in the last place and lets NaN match
    // itself.
    EXPECT_EQ(Outcome(as_double, Hex(std::bit_cast<uint64_t>(as_double.value))), row[1]) << row[0];
    EXPECT_EQ(Outcome(as_float, Hex(std::bit_cast<uint32_t>(as_float.value))), row[2]) << row[0];
  }
}

TEST(JavaNumbers, FormatsAreHotSpots) {
  for (const auto& row : Table("format.txt")) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Splits the format from its arguments before any unescaping, so a bar separates even after a
    // backslash.
    for (size_t bar; (bar = row[0].find('|', start)) != std::string::npos; start = bar + 1)
      parts.push_back(row[0].substr(start, bar - start));
    parts.push_back(row[0].substr(start));
    std::vector<FormatArg> args;
    for (size_t i = 1; i < parts.size(); ++i) {
      const std::string& a = parts[i];
      // An empty part adds no argument. Otherwise the first character picks the type, the second
      // is skipped and the rest is the value, so "i:42" is the int 42.
      if (a.empty()) continue;
      const std::string v = a.size() > 2 ? a.substr(2) : "";
      switch (a[0]) {
        case 'i':
          args.push_back(FormatArg::Int(std::stoi(v)));
          break;
        case 'l':
          args.push_back(FormatArg::Long(std::stoll(v)));
          break;
        case 'f':
          args.push_back(FormatArg::Float(natives::JavaParseFloat(v).value));
          break;
        case 'd':
          args.push_back(FormatArg::Double(natives::JavaParseDouble(v).value));
          break;
        case 'c':
          // Without the cast a byte above 127 could turn negative where char is signed.
          args.push_back(FormatArg::Char(static_cast<unsigned char>(v[0])));
          break;
        case 'b':
          args.push_back(FormatArg::Boolean(v == "true"));
          break;
        case 's':
          args.push_back(FormatArg::Text(v));
          break;
        default:
          args.push_back(FormatArg::Null());
          break;
      }
    }
    const std::string format = Unescape(parts[0]);
    const auto result = natives::JavaFormat(format, args);
    // The brackets keep a result that begins with "!" apart from a failure.
    EXPECT_EQ(Escape(result.Ok() ? "[" + result.value + "]" : "!" + result.ExceptionText()), row[1])
        << row[0];
    // The same an argument at a time, as the format natives give it, where the format takes
    // its arguments in turn.
    if (format.find('$') != std::string::npos || format.find('<') != std::string::npos) continue;
    std::string joined;
    std::string failure;
    // One step more than there are arguments: with two, steps 0 and 1 pass them and step 2 passes
    // null to end the format. With none, step 0 is already the end. The first failure stops the
    // loop and replaces the text joined so far.
    for (int32_t k = 0; k <= static_cast<int32_t>(args.size()) && failure.empty(); ++k) {
      const bool end = k == static_cast<int32_t>(args.size());
      const auto step =
          natives::JavaFormatStep(format, k, end ? nullptr : &args[static_cast<size_t>(k)]);
      if (step.Ok())
        joined += step.value;
      else
        failure = "!" + step.ExceptionText();
    }
    EXPECT_EQ(Escape(failure.empty() ? "[" + joined + "]" : failure), row[1])
        << "by steps: " << row[0];
  }
}

// What is left out says so rather than printing something else.
TEST(JavaNumbers, UnsupportedConversionsAreRefused) {
  for (const char* format : {"%a", "%tY", "%TH"}) {
    const FormatArg arg = FormatArg::Double(1.0);
    const auto result = natives::JavaFormat(format, {&arg, 1});
    EXPECT_EQ(result.exception, "java.lang.UnsupportedOperationException") << format;
    EXPECT_NE(result.message.find(format), std::string::npos) << result.message;
  }
  // %<d reuses the argument before it, %n and %% take none, and %2$s doesn't move the ordinary
  // count, so the last %s is argument 2 as well.
  EXPECT_EQ(natives::JavaFormatArgumentCount("%d %<d %2$s %n%% %s").value, 2);
}

// The Math functions whose result Java defines exactly.
TEST(JavaMath, RoundingSignsAndSpecialCases) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Halves go up, so -1.5 gives -1. Adding 0.5 and taking the floor would fail on
  // 0.49999999999999994, whose sum rounds to 1.0, and on 4503599627370497, whose sum rounds to the
  // even neighbour ending in 8. NaN gives 0, and values out of range stop at the nearest limit.
  const std::pair<double, int64_t> rounds[] = {
      {0.5, 1},
      {-0.5, 0},
      {1.5, 2},
      {-1.5, -1},
      {2.5, 3},
      {0.49999999999999994, 0},
      {-2.5000000000000004, -3},
      {nan, 0},
      {1e300, INT64_MAX},
      {-inf, INT64_MIN},
      {4503599627370497.0, 4503599627370497},
  };
  for (const auto& [x, r] : rounds)
    EXPECT_EQ(natives::JavaRound(x), r) << x;
  EXPECT_EQ(natives::JavaRound(0.49999997f), 0);
  EXPECT_EQ(natives::JavaRound(-0.5f), 0);
  // The float overload stops at the int limits, not the long ones.
  EXPECT_EQ(natives::JavaRound(3e9f), INT32_MAX);
  EXPECT_EQ(natives::JavaRound(std::numeric_limits<float>::quiet_NaN()), 0);

  // C's pow returns 1 for both of these, where Java wants NaN.
  EXPECT_TRUE(std::isnan(natives::JavaPow(1.0, nan)));
  EXPECT_TRUE(std::isnan(natives::JavaPow(-1.0, inf)));
  EXPECT_EQ(natives::JavaPow(nan, 0.0), 1.0);
  EXPECT_EQ(natives::JavaPow(2.0, 10.0), 1024.0);

  // 0.0 and -0.0 compare equal, so only the sign bit shows which one came back.
  EXPECT_TRUE(std::signbit(natives::JavaMin(0.0, -0.0)));
  EXPECT_FALSE(std::signbit(natives::JavaMax(-0.0, 0.0)));
  EXPECT_TRUE(std::isnan(natives::JavaMin(nan, 1.0)));
  EXPECT_TRUE(std::isnan(natives::JavaMax(1.0f, std::numeric_limits<float>::quiet_NaN())));
  EXPECT_TRUE(std::signbit(natives::JavaSignum(-0.0)));
  EXPECT_EQ(natives::JavaSignum(-3.0f), -1.0f);
  EXPECT_EQ(natives::JavaToDegrees(natives::JavaToRadians(180.0)), 180.0);
}

}  // namespace
