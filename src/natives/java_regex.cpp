// Java's regular expressions for the string methods: a parser that follows java.util.regex's
// grammar and error messages, a compiler to a small program of instructions, and a backtracking
// matcher that tries alternatives in Java's order (see java_regex.h).
#include "natives/java_regex.h"

#include <array>
#include <limits>

namespace natives {
namespace {

enum Op : uint8_t {
  kChar,      // the character x
  kAny,       // '.': any character but a line terminator
  kSet,       // a character of set x
  kNever,     // a character no text holds (outside Latin-1)
  kSplit,     // go on at pc + x; on failure at pc + y
  kJump,      // go on at pc + x
  kSave,      // register x := position
  kLoopInit,  // counted loop x (its body y words long): count := 0, then as the tail decides
  kLoopTail,  // after a round: another round (count + 1) or what follows, in the loop's order
  kLoopMore,  // the lazy loop's other choice: another round
  kAssert,    // the zero-width test arg8
  kMatch,
};

enum Assertion : uint8_t { kBegin, kDollar, kEnd, kWordBoundary, kNotWordBoundary };

using Program = std::vector<JavaRegex::Insn>;
using Set = std::vector<bool>;

constexpr int kMaxProgram = 20000;  // instructions
constexpr int kMaxWrittenOut = 400;
constexpr int32_t kNoBound =
    std::numeric_limits<int32_t>::max();  // a loop's max for * and +  // instructions a repetition
                                          // may be written out as
constexpr uint64_t kStepBudget = 100'000'000;  // steps of one search, all its starts together
constexpr size_t kMaxBacktrack = 1 << 22;
constexpr size_t kMaxVisited = size_t{1} << 26;  // bits of the tried-choices memo

bool IsLineTerminator(unsigned c) {
  return c == '\n' || c == '\r' || c == 0x85;
}

bool IsDigit(unsigned c) {
  return c >= '0' && c <= '9';
}
bool IsAsciiLetter(unsigned c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsHexDigit(unsigned c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int HexValue(unsigned c) {
  return IsDigit(c) ? static_cast<int>(c - '0') : static_cast<int>((c | 0x20) - 'a' + 10);
}

// Character.isLetterOrDigit or '_', for the characters of 8-bit texts: \b's idea of a word.
bool IsBoundaryWord(unsigned c) {
  if (IsDigit(c) || IsAsciiLetter(c) || c == '_') return true;
  return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c <= 0xFF);
}

Set MakeSet(bool (*member)(unsigned)) {
  Set s(256);
  for (unsigned c = 0; c < 256; ++c)
    s[c] = member(c);
  return s;
}

// The predefined classes, as Java has them without the Unicode flag.
bool InDigit(unsigned c) {
  return IsDigit(c);
}
bool InSpace(unsigned c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
bool InWord(unsigned c) {
  return IsDigit(c) || IsAsciiLetter(c) || c == '_';
}
bool InHorizontal(unsigned c) {
  return c == ' ' || c == '\t' || c == 0xA0;
}
bool InVertical(unsigned c) {
  return (c >= '\n' && c <= '\r') || c == 0x85;
}
bool InPunct(unsigned c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
         (c >= '{' && c <= '~');
}

struct Posix {
  std::string_view name;
  bool (*member)(unsigned);
};
const Posix kPosix[] = {
    {"Lower", [](unsigned c) { return c >= 'a' && c <= 'z'; }},
    {"Upper", [](unsigned c) { return c >= 'A' && c <= 'Z'; }},
    {"ASCII", [](unsigned c) { return c < 0x80; }},
    {"Alpha", [](unsigned c) { return IsAsciiLetter(c); }},
    {"Digit", InDigit},
    {"Alnum", [](unsigned c) { return IsAsciiLetter(c) || IsDigit(c); }},
    {"Punct", InPunct},
    {"Graph", [](unsigned c) { return IsAsciiLetter(c) || IsDigit(c) || InPunct(c); }},
    {"Print", [](unsigned c) { return c == ' ' || IsAsciiLetter(c) || IsDigit(c) || InPunct(c); }},
    {"Blank", [](unsigned c) { return c == ' ' || c == '\t'; }},
    {"Cntrl", [](unsigned c) { return c < 0x20 || c == 0x7F; }},
    {"XDigit", [](unsigned c) { return IsHexDigit(c); }},
    {"Space", InSpace},
};

// A parsed escape: one character, a class of them, a zero-width test, or a quoted run.
struct Escape {
  enum class Kind : uint8_t { kChar, kSet, kAssert, kQuote } kind = Kind::kChar;
  unsigned c = 0;
  Set set;
  Assertion assertion = kBegin;
  std::string quoted;
};

struct ParseStop {};  // the problem is recorded; parsing ends

class Parser {
 public:
  Parser(std::string_view pattern, RegexProblem& problem, std::vector<Set>& sets,
         std::vector<JavaRegex::Loop>& loops)
      : p_(pattern), problem_(problem), sets_(sets), loops_(loops) {}

  Program Parse(int& groups, int& marks) {
    Program body = Expression();
    if (i_ < p_.size()) {
      // Only a ')' without its '(' stops an expression at the top.
      if (p_[i_] == ')') Syntax("Unmatched closing ')'", static_cast<int>(i_) - 1);
      Syntax("Unexpected internal error", static_cast<int>(i_));
    }
    groups = groups_;
    marks = marks_;
    return body;
  }

 private:
  unsigned At(size_t k) const { return k < p_.size() ? static_cast<unsigned char>(p_[k]) : 0; }
  bool AtEnd() const { return i_ >= p_.size(); }

  [[noreturn]] void Syntax(std::string description, int index) {
    problem_ = {RegexProblem::Kind::kSyntax, std::move(description), index};
    throw ParseStop{};
  }
  [[noreturn]] void Unsupported(std::string what, int index) {
    problem_ = {RegexProblem::Kind::kUnsupported, std::move(what), index};
    throw ParseStop{};
  }

  // Alternatives separated by '|', tried from the left.
  Program Expression() {
    std::vector<Program> alternatives{Sequence()};
    while (!AtEnd() && p_[i_] == '|') {
      ++i_;
      alternatives.push_back(Sequence());
    }
    if (alternatives.size() == 1) return std::move(alternatives[0]);
    Program out;
    for (size_t k = 0; k < alternatives.size(); ++k) {
      const Program& a = alternatives[k];
      const bool last = k + 1 == alternatives.size();
      if (!last) out.push_back({kSplit, 0, 1, static_cast<int32_t>(a.size()) + 2});
      out.insert(out.end(), a.begin(), a.end());
      if (!last) {
        // To the end of the whole alternation: past the alternatives still to come.
        size_t rest = 0;
        for (size_t j = k + 1; j < alternatives.size(); ++j)
          rest += alternatives[j].size() + (j + 1 == alternatives.size() ? 0 : 2);
        out.push_back({kJump, 0, static_cast<int32_t>(rest) + 1});
      }
    }
    Check(out);
    return out;
  }

  Program Sequence() {
    Program out;
    for (;;) {
      if (AtEnd()) return out;
      const unsigned ch = At(i_);
      Program atom;
      switch (ch) {
        case '|':
        case ')':
          return out;
        case '?':
        case '*':
        case '+':
          Syntax(std::string("Dangling meta character '") + static_cast<char>(ch) + "'",
                 static_cast<int>(i_));
        case '(':
          atom = Group();
          break;
        case '[':
          ++i_;
          atom = {SetInsn(Class())};
          break;
        case '^':
          ++i_;
          atom = {{kAssert, kBegin}};
          break;
        case '$':
          ++i_;
          atom = {{kAssert, kDollar}};
          break;
        case '.':
          ++i_;
          atom = {{kAny}};
          break;
        case '{':
          break;  // repeats the empty atom, as Java reads it
        case '\\': {
          Escape e = ReadEscape(/*in_class=*/false);
          if (e.kind == Escape::Kind::kQuote) {
            // A quoted run is a row of literals; a quantifier after it takes the last one.
            if (e.quoted.empty()) continue;
            for (size_t k = 0; k + 1 < e.quoted.size(); ++k)
              out.push_back(CharInsn(static_cast<unsigned char>(e.quoted[k])));
            atom = {CharInsn(static_cast<unsigned char>(e.quoted.back()))};
          } else if (e.kind == Escape::Kind::kSet) {
            atom = {SetInsn(e.set)};
          } else if (e.kind == Escape::Kind::kAssert) {
            atom = {{kAssert, e.assertion}};
          } else {
            atom = {CharInsn(e.c)};
          }
          break;
        }
        default:
          ++i_;
          atom = {CharInsn(ch)};
          break;
      }
      atom = Closure(std::move(atom));
      out.insert(out.end(), atom.begin(), atom.end());
      Check(out);
    }
  }

  static JavaRegex::Insn CharInsn(unsigned c) {
    if (c > 0xFF) return {kNever};
    return {kChar, 0, static_cast<int32_t>(c)};
  }

  JavaRegex::Insn SetInsn(Set set) {
    sets_.push_back(std::move(set));
    return {kSet, 0, static_cast<int32_t>(sets_.size() - 1)};
  }

  void Check(const Program& program) {
    if (program.size() > kMaxProgram) Unsupported("the pattern is too large", -1);
  }

  // '(' at i_: a capturing group, or (?:...).
  Program Group() {
    const size_t open = i_++;
    int group = -1;
    if (At(i_) == '?') {
      ++i_;
      const unsigned kind = At(i_++);
      if (kind == ':') {
        // non-capturing
      } else if (kind == '=' || kind == '!') {
        Unsupported("look-ahead groups are not supported", static_cast<int>(open));
      } else if (kind == '<') {
        const unsigned next = At(i_);
        Unsupported(next == '=' || next == '!' ? "look-behind groups are not supported"
                                               : "named groups are not supported",
                    static_cast<int>(open));
      } else if (kind == '>') {
        Unsupported("atomic groups are not supported", static_cast<int>(open));
      } else if (kind != 0 && std::string_view("idmsuxU-").find(static_cast<char>(kind)) !=
                                  std::string_view::npos) {
        Unsupported("inline flags are not supported", static_cast<int>(open));
      } else {
        Syntax("Unknown inline modifier", static_cast<int>(i_) - 1);
      }
    } else {
      group = ++groups_;
    }
    Program inner = Expression();
    if (At(i_) != ')' || AtEnd()) Syntax("Unclosed group", static_cast<int>(i_));
    ++i_;
    if (group < 0) return inner;
    Program out;
    out.push_back({kSave, 0, 2 * group});
    out.insert(out.end(), inner.begin(), inner.end());
    out.push_back({kSave, 0, 2 * group + 1});
    return out;
  }

  // A quantifier after an atom, if any: the atom's program repeated.
  Program Closure(Program atom) {
    const unsigned ch = At(i_);
    int min = 0, max = 0;
    if (AtEnd()) return atom;
    if (ch == '?') {
      ++i_;
      min = 0, max = 1;
    } else if (ch == '*') {
      ++i_;
      min = 0, max = -1;
    } else if (ch == '+') {
      ++i_;
      min = 1, max = -1;
    } else if (ch == '{') {
      if (!IsDigit(At(i_ + 1))) Syntax("Illegal repetition", static_cast<int>(i_) + 1);
      ++i_;
      min = Count();
      max = min;
      if (At(i_) == ',') {
        ++i_;
        max = -1;
        if (At(i_) != '}' && IsDigit(At(i_))) max = Count();
      }
      if (At(i_) != '}' || AtEnd()) Syntax("Unclosed counted closure", static_cast<int>(i_));
      if (max != -1 && max < min) Syntax("Illegal repetition range", static_cast<int>(i_));
      ++i_;
    } else {
      return atom;
    }
    bool lazy = false;
    if (At(i_) == '?' && !AtEnd()) {
      ++i_;
      lazy = true;
    } else if (At(i_) == '+' && !AtEnd()) {
      Unsupported("possessive quantifiers are not supported", static_cast<int>(i_));
    }
    return Repeat(atom, min, max, lazy);
  }

  // Digits of a counted repetition; beyond an int, Java's range error at the digit.
  int Count() {
    int64_t value = 0;
    while (IsDigit(At(i_)) && !AtEnd()) {
      value = value * 10 + (At(i_) - '0');
      if (value > std::numeric_limits<int32_t>::max()) {
        Syntax("Illegal repetition range", static_cast<int>(i_));
      }
      ++i_;
    }
    return static_cast<int>(value);
  }

  // atom{min,max} (max -1: no bound). A small repetition of an atom that always takes a
  // character is written out: min copies, then a loop or the optional copies nested. Any other
  // is a counted loop that, as Java's, ends after a round that took nothing.
  Program Repeat(const Program& atom, int min, int max, bool lazy) {
    const auto size = static_cast<int32_t>(atom.size());
    const int64_t copies = static_cast<int64_t>(min) + (max < 0 ? 1 : max - min);
    const bool once = min == 0 && max == 1;  // Java's '?' takes no such care
    if (!once && (Nullable(atom) || copies * (size + 1) > kMaxWrittenOut)) {
      return CountedLoop(atom, min, max, lazy);
    }
    Program out;
    for (int k = 0; k < min; ++k)
      out.insert(out.end(), atom.begin(), atom.end());
    const auto split = [&](int32_t body) -> JavaRegex::Insn {
      // The greedy form tries the atom first, the lazy one what follows.
      return lazy ? JavaRegex::Insn{kSplit, 0, body + 1, 1}
                  : JavaRegex::Insn{kSplit, 0, 1, body + 1};
    };
    if (max < 0) {
      // L: split atom, out; atom; jump L.
      out.push_back(split(size + 1));
      out.insert(out.end(), atom.begin(), atom.end());
      out.push_back({kJump, 0, -(size + 1)});
      return out;
    }
    // (atom (atom (atom)?)?)? for the optional copies: each split skips all that follow.
    const int optional = max - min;
    for (int k = 0; k < optional; ++k) {
      const int32_t rest = (optional - k) * (size + 1) - 1;
      out.push_back(split(rest));
      out.insert(out.end(), atom.begin(), atom.end());
    }
    return out;
  }

  // init; body: begin := position; atom; tail; more; next. Two registers per loop: the round
  // count and where the round began.
  Program CountedLoop(const Program& atom, int min, int max, bool lazy) {
    loops_.push_back(
        {min, max < 0 ? std::numeric_limits<int32_t>::max() : max, lazy, marks_, marks_ + 1});
    marks_ += 2;
    const auto loop = static_cast<int32_t>(loops_.size() - 1);
    const auto body = static_cast<int32_t>(atom.size()) + 1;
    Program out;
    out.push_back({kLoopInit, 0, loop, body});
    out.push_back({kSave, 1, loops_.back().begin});  // arg8 1: numbered after the captures
    out.insert(out.end(), atom.begin(), atom.end());
    out.push_back({kLoopTail, 0, loop, body});
    out.push_back({kLoopMore, 0, loop, body});
    return out;
  }

  // Whether the program can reach its end without taking a character.
  static bool Nullable(const Program& program) {
    std::vector<bool> seen(program.size() + 1);
    std::vector<int32_t> todo{0};
    while (!todo.empty()) {
      const int32_t k = todo.back();
      todo.pop_back();
      if (k < 0 || k > static_cast<int32_t>(program.size()) || seen[static_cast<size_t>(k)]) {
        continue;
      }
      seen[static_cast<size_t>(k)] = true;
      if (k == static_cast<int32_t>(program.size())) return true;
      const JavaRegex::Insn& insn = program[static_cast<size_t>(k)];
      switch (insn.op) {
        case kChar:
        case kAny:
        case kSet:
        case kNever:
          break;
        case kSplit:
          todo.push_back(k + insn.x);
          todo.push_back(k + insn.y);
          break;
        case kJump:
          todo.push_back(k + insn.x);
          break;
        case kLoopInit:  // a loop that may take no round
          todo.push_back(k + insn.y + 3);
          todo.push_back(k + 1);
          break;
        case kLoopTail:
          todo.push_back(k + 2);
          break;
        case kLoopMore:
          break;
        default:
          todo.push_back(k + 1);
          break;
      }
    }
    return false;
  }

  // A character class after its '['; the index is past its ']' when it returns.
  Set Class() {
    Set set(256);
    bool negate = false;
    if (At(i_) == '^' && !AtEnd()) {
      negate = true;
      ++i_;
    }
    bool any = false;
    for (;;) {
      if (AtEnd()) Syntax("Unclosed character class", static_cast<int>(p_.size()) - 1);
      const unsigned ch = At(i_);
      if (ch == ']' && any) {
        ++i_;
        break;
      }
      any = true;
      if (ch == '[') {
        ++i_;
        const Set inner = Class();
        for (unsigned c = 0; c < 256; ++c)
          set[c] = set[c] || inner[c];
        continue;
      }
      if (ch == '&' && At(i_ + 1) == '&') {
        Unsupported("class intersections (&&) are not supported", static_cast<int>(i_));
      }
      unsigned first = 0;
      if (ch == '\\') {
        Escape e = ReadEscape(/*in_class=*/true);
        if (e.kind == Escape::Kind::kSet) {
          for (unsigned c = 0; c < 256; ++c)
            set[c] = set[c] || e.set[c];
          continue;
        }
        if (e.kind == Escape::Kind::kQuote) {
          for (const char q : e.quoted)
            set[static_cast<unsigned char>(q)] = true;
          continue;
        }
        first = e.c;
      } else {
        first = ch;
        ++i_;
      }
      unsigned last = first;
      if (At(i_) == '-' && !AtEnd() && At(i_ + 1) != ']' && At(i_ + 1) != '[' &&
          i_ + 1 < p_.size()) {
        ++i_;
        if (At(i_) == '\\') {
          Escape e = ReadEscape(/*in_class=*/true);
          if (e.kind != Escape::Kind::kChar) {
            Syntax("Illegal character range", static_cast<int>(i_) - 1);
          }
          last = e.c;
        } else {
          last = At(i_++);
        }
        if (last < first) Syntax("Illegal character range", static_cast<int>(i_) - 1);
      }
      for (unsigned c = first; c <= last && c < 256; ++c)
        set[c] = true;
    }
    if (negate) set.flip();
    return set;
  }

  // '\\' at i_: what it stands for; the index is past it when it returns.
  Escape ReadEscape(bool in_class) {
    const size_t backslash = i_;
    ++i_;
    if (AtEnd()) Syntax("Unexpected internal error", static_cast<int>(i_));
    const unsigned c = At(i_++);
    const int here = static_cast<int>(i_) - 1;  // the escape's letter
    Escape e;
    const auto set = [&](bool (*member)(unsigned), bool negated) {
      e.kind = Escape::Kind::kSet;
      e.set = MakeSet(member);
      if (negated) e.set.flip();
      return e;
    };
    const auto assertion = [&](Assertion a) {
      if (in_class) Syntax("Illegal/unsupported escape sequence", here);
      e.kind = Escape::Kind::kAssert;
      e.assertion = a;
      return e;
    };
    const auto character = [&](unsigned v) {
      e.c = v;
      return e;
    };
    switch (c) {
      case '0':
        return character(Octal());
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
        if (in_class) Syntax("Illegal/unsupported escape sequence", here);
        Unsupported("back references are not supported", static_cast<int>(backslash));
      case 'a':
        return character(7);
      case 'e':
        return character(27);
      case 'f':
        return character('\f');
      case 'n':
        return character('\n');
      case 'r':
        return character('\r');
      case 't':
        return character('\t');
      case 'c':
        if (AtEnd()) Syntax("Illegal control escape sequence", here);
        return character(At(i_++) ^ 64);
      case 'x':
        return character(Hex());
      case 'u':
        return character(Unicode());
      case 'd':
        return set(InDigit, false);
      case 'D':
        return set(InDigit, true);
      case 's':
        return set(InSpace, false);
      case 'S':
        return set(InSpace, true);
      case 'w':
        return set(InWord, false);
      case 'W':
        return set(InWord, true);
      case 'h':
        return set(InHorizontal, false);
      case 'H':
        return set(InHorizontal, true);
      case 'v':
        return set(InVertical, false);
      case 'V':
        return set(InVertical, true);
      case 'p':
      case 'P':
        return Property(c == 'P', static_cast<int>(backslash));
      case 'b':
        if (!in_class && At(i_) == '{' && At(i_ + 1) == 'g') {
          Unsupported("\\b{g} is not supported", static_cast<int>(backslash));
        }
        return assertion(kWordBoundary);
      case 'B':
        return assertion(kNotWordBoundary);
      case 'A':
        return assertion(kBegin);
      case 'z':
        return assertion(kEnd);
      case 'Z':
        return assertion(kDollar);
      case 'Q': {
        e.kind = Escape::Kind::kQuote;
        const size_t end = p_.find("\\E", i_);
        const size_t stop = end == std::string_view::npos ? p_.size() : end;
        e.quoted = std::string(p_.substr(i_, stop - i_));
        i_ = end == std::string_view::npos ? p_.size() : end + 2;
        return e;
      }
      case 'G':
      case 'R':
      case 'X':
      case 'N':
      case 'k':
        if (in_class && c != 'N') Syntax("Illegal/unsupported escape sequence", here);
        Unsupported(std::string("\\") + static_cast<char>(c) + " is not supported",
                    static_cast<int>(backslash));
      default:
        if (IsAsciiLetter(c)) Syntax("Illegal/unsupported escape sequence", here);
        return character(c);  // any other character stands for itself
    }
  }

  // \0n, \0nn, \0mnn (m at most 3).
  unsigned Octal() {
    const auto octal = [](unsigned c) { return c >= '0' && c <= '7'; };
    const unsigned n = At(i_++);
    if (!octal(n) || i_ > p_.size())
      Syntax("Illegal octal escape sequence", static_cast<int>(i_) - 1);
    unsigned value = n - '0';
    if (octal(At(i_)) && i_ < p_.size()) {
      const unsigned m = At(i_);
      if (octal(At(i_ + 1)) && n <= '3' && i_ + 1 < p_.size()) {
        value = value * 64 + (m - '0') * 8 + (At(i_ + 1) - '0');
        i_ += 2;
      } else {
        value = value * 8 + (m - '0');
        ++i_;
      }
    }
    return value;
  }

  // \xhh or \x{h...}.
  unsigned Hex() {
    const unsigned n = At(i_++);
    if (IsHexDigit(n) && i_ <= p_.size()) {
      const unsigned m = At(i_++);
      if (IsHexDigit(m) && i_ <= p_.size())
        return static_cast<unsigned>(HexValue(n) * 16 + HexValue(m));
    } else if (n == '{' && IsHexDigit(At(i_))) {
      unsigned value = 0;
      while (IsHexDigit(At(i_)) && i_ < p_.size()) {
        value = value * 16 + static_cast<unsigned>(HexValue(At(i_++)));
        if (value > 0x10FFFF) Syntax("Hexadecimal codepoint is too big", static_cast<int>(i_) - 1);
      }
      if (At(i_++) != '}') Syntax("Unclosed hexadecimal escape sequence", static_cast<int>(i_) - 1);
      return value;
    }
    Syntax("Illegal hexadecimal escape sequence", static_cast<int>(i_) - 1);
  }

  // \uhhhh.
  unsigned Unicode() {
    unsigned value = 0;
    for (int k = 0; k < 4; ++k) {
      const unsigned n = At(i_++);
      if (!IsHexDigit(n) || i_ > p_.size()) {
        Syntax("Illegal Unicode escape sequence", static_cast<int>(i_) - 1);
      }
      value = value * 16 + static_cast<unsigned>(HexValue(n));
    }
    return value;
  }

  // \p{Name} or \pL, the POSIX classes only.
  Escape Property(bool negated, int backslash) {
    std::string name;
    if (At(i_) == '{') {
      const size_t close = p_.find('}', i_);
      if (close == std::string_view::npos) Unsupported("\\p without its '}'", backslash);
      name = std::string(p_.substr(i_ + 1, close - i_ - 1));
      i_ = close + 1;
    } else {
      name = std::string(1, static_cast<char>(At(i_++)));
    }
    std::string_view bare = name;
    if (bare.rfind("Is", 0) == 0) bare.remove_prefix(2);
    for (const Posix& posix : kPosix) {
      if (posix.name == bare) {
        Escape e;
        e.kind = Escape::Kind::kSet;
        e.set = MakeSet(posix.member);
        if (negated) e.set.flip();
        return e;
      }
    }
    Unsupported("the property \\p{" + name + "} is not supported", backslash);
  }

  std::string_view p_;
  size_t i_ = 0;
  RegexProblem& problem_;
  std::vector<Set>& sets_;
  std::vector<JavaRegex::Loop>& loops_;
  int groups_ = 0;
  int marks_ = 0;
};

}  // namespace

std::string RegexProblem::ExceptionText(std::string_view pattern) const {
  std::string text = "java.util.regex.PatternSyntaxException: " + description;
  if (index >= 0) text += " near index " + std::to_string(index);
  text += "\n";
  text += pattern;
  if (index >= 0 && static_cast<size_t>(index) < pattern.size()) {
    text += "\n" + std::string(static_cast<size_t>(index), ' ') + "^";
  }
  return text;
}

JavaRegex::JavaRegex(std::string_view pattern) {
  int marks = 0;
  try {
    Parser parser(pattern, problem_, sets_, loops_);
    Program body = parser.Parse(groups_, marks);
    program_.push_back({kSave, 0, 0});
    program_.insert(program_.end(), body.begin(), body.end());
    program_.push_back({kSave, 0, 1});
    program_.push_back({kMatch});
  } catch (const ParseStop&) {
    program_.clear();
    return;
  }
  // Loop marks follow the captures.
  const int captures = 2 * (groups_ + 1);
  for (Insn& insn : program_) {
    if (insn.op == kSave && insn.arg8 == 1) insn.x += captures;
  }
  for (Loop& loop : loops_) {
    loop.count += captures;
    loop.begin += captures;
  }
  registers_ = captures + marks;
  memo_ = marks == 0;
}

JavaRegex::Outcome JavaRegex::Run(std::string_view text, size_t start, bool whole,
                                  std::vector<int>& regs, std::vector<bool>& visited,
                                  std::vector<std::vector<bool>>& tried, uint64_t& steps) const {
  // A backtrack entry is a place to go on from, (pc -1) a register to set back, or (pc -2) a
  // place where a round of loop b failed.
  struct Entry {
    int32_t pc;
    int32_t a;  // the position, or the register
    int32_t b;  // the register's old value
  };
  std::vector<Entry> stack;
  const auto n = static_cast<int32_t>(text.size());
  // Without loops that may take nothing, what follows a place depends only on the instruction
  // and the position: a choice tried there once and failed fails again (from another start
  // too), so each is tried once, which keeps nested repetitions from taking exponential time.
  const size_t width = text.size() + 1;
  if (memo_ && visited.size() != program_.size() * width &&
      program_.size() * width <= kMaxVisited) {
    visited.assign(program_.size() * width, false);
  }
  const bool use_visited = memo_ && visited.size() == program_.size() * width;
  const auto at = [&](int32_t k) {
    return static_cast<unsigned char>(text[static_cast<size_t>(k)]);
  };
  int32_t pc = 0;
  auto pos = static_cast<int32_t>(start);
  for (;;) {
    if (++steps > kStepBudget || stack.size() > kMaxBacktrack) return Outcome::kTooComplex;
    const Insn& insn = program_[static_cast<size_t>(pc)];
    bool ok = true;
    switch (insn.op) {
      case kChar:
        ok = pos < n && at(pos) == static_cast<unsigned>(insn.x);
        if (ok) ++pos, ++pc;
        break;
      case kAny:
        ok = pos < n && !IsLineTerminator(at(pos));
        if (ok) ++pos, ++pc;
        break;
      case kSet:
        ok = pos < n && sets_[static_cast<size_t>(insn.x)][at(pos)];
        if (ok) ++pos, ++pc;
        break;
      case kNever:
        ok = false;
        break;
      case kSplit:
        if (use_visited) {
          const size_t bit = static_cast<size_t>(pc) * width + static_cast<size_t>(pos);
          if (visited[bit]) {
            ok = false;
            break;
          }
          visited[bit] = true;
        }
        stack.push_back({pc + insn.y, pos, 0});
        pc += insn.x;
        break;
      case kJump:
        pc += insn.x;
        break;
      case kSave:
        stack.push_back({-1, insn.x, regs[static_cast<size_t>(insn.x)]});
        regs[static_cast<size_t>(insn.x)] = pos;
        ++pc;
        break;
      case kLoopInit:
      case kLoopTail: {
        const Loop& loop = loops_[static_cast<size_t>(insn.x)];
        const int32_t body = insn.op == kLoopInit ? pc + 1 : pc - insn.y;
        const int32_t next = insn.op == kLoopInit ? pc + insn.y + 3 : pc + 2;
        const auto count = static_cast<size_t>(loop.count);
        if (insn.op == kLoopInit) {
          stack.push_back({-1, loop.count, regs[count]});
          regs[count] = 0;
        } else if (pos <= regs[static_cast<size_t>(loop.begin)]) {
          pc = next;  // the round took nothing: no more rounds
          break;
        }
        const int32_t done = regs[count];
        if (done < loop.min) {
          stack.push_back({-1, loop.count, done});
          regs[count] = done + 1;
          pc = body;
        } else if (done < loop.max && !loop.lazy) {
          // A loop without a bound skips a round from a place where one failed before in this
          // search, as Java's does (the check that keeps (a*)*b from taking exponential time).
          std::vector<bool>* failed = loop.max == kNoBound && insn.op == kLoopTail
                                          ? &tried[static_cast<size_t>(insn.x)]
                                          : nullptr;
          if (failed && failed->size() != text.size() + 1) failed->assign(text.size() + 1, false);
          if (failed && (*failed)[static_cast<size_t>(pos)]) {
            pc = next;
            break;
          }
          stack.push_back({next, pos, 0});
          if (failed) stack.push_back({-2, pos, insn.x});
          stack.push_back({-1, loop.count, done});
          regs[count] = done + 1;
          pc = body;
        } else {
          if (done < loop.max)
            stack.push_back({pc + (insn.op == kLoopInit ? insn.y + 2 : 1), pos, 0});
          pc = next;
        }
        break;
      }
      case kLoopMore: {
        const Loop& loop = loops_[static_cast<size_t>(insn.x)];
        const auto count = static_cast<size_t>(loop.count);
        stack.push_back({-1, loop.count, regs[count]});
        ++regs[count];
        pc -= insn.y + 1;
        break;
      }
      case kAssert:
        switch (insn.arg8) {
          case kBegin:
            ok = pos == 0;
            break;
          case kEnd:
            ok = pos == n;
            break;
          case kDollar:
            // The end, or before a line terminator that ends the text (\r\n counts as one).
            if (pos < n - 2) {
              ok = false;
            } else if (pos == n - 2) {
              ok = at(pos) == '\r' && at(pos + 1) == '\n';
            } else if (pos == n - 1) {
              ok =
                  IsLineTerminator(at(pos)) && !(at(pos) == '\n' && pos > 0 && at(pos - 1) == '\r');
            }
            break;
          default: {
            const bool left = pos > 0 && IsBoundaryWord(at(pos - 1));
            const bool right = pos < n && IsBoundaryWord(at(pos));
            ok = (left != right) == (insn.arg8 == kWordBoundary);
            break;
          }
        }
        if (ok) ++pc;
        break;
      case kMatch:
        if (!whole || pos == n) return Outcome::kMatch;
        ok = false;
        break;
    }
    if (ok) continue;
    // Back to the latest choice, setting back the registers changed since.
    for (;;) {
      if (stack.empty()) return Outcome::kNoMatch;
      const Entry e = stack.back();
      stack.pop_back();
      if (e.pc == -2) {
        tried[static_cast<size_t>(e.b)][static_cast<size_t>(e.a)] = true;
        continue;
      }
      if (e.pc < 0) {
        regs[static_cast<size_t>(e.a)] = e.b;
        continue;
      }
      pc = e.pc;
      pos = e.a;
      break;
    }
  }
}

JavaRegex::Outcome JavaRegex::Find(std::string_view text, size_t from,
                                   std::vector<int>& spans) const {
  std::vector<int> regs(static_cast<size_t>(registers_));
  std::vector<bool> visited;
  std::vector<std::vector<bool>> tried(loops_.size());
  uint64_t steps = 0;
  // A pattern that starts with a character skips the places where it is not.
  const Insn& first = program_[1];
  for (size_t start = from; start <= text.size(); ++start) {
    if (first.op == kChar) {
      const size_t next = text.find(static_cast<char>(first.x), start);
      if (next == std::string_view::npos) break;
      start = next;
    }
    std::fill(regs.begin(), regs.end(), -1);
    const Outcome o = Run(text, start, false, regs, visited, tried, steps);
    if (o == Outcome::kNoMatch) continue;
    spans.assign(regs.begin(), regs.begin() + 2 * (groups_ + 1));
    return o;
  }
  return Outcome::kNoMatch;
}

JavaRegex::Outcome JavaRegex::Matches(std::string_view text) const {
  std::vector<int> regs(static_cast<size_t>(registers_), -1);
  std::vector<bool> visited;
  std::vector<std::vector<bool>> tried(loops_.size());
  uint64_t steps = 0;
  return Run(text, 0, true, regs, visited, tried, steps);
}

namespace {

constexpr const char* kTooComplex = "java.lang.StackOverflowError";

// Java's Matcher.find() one after another: after an empty match the next search starts one
// further on, so no place matches twice.
class Finder {
 public:
  Finder(const JavaRegex& regex, std::string_view text) : regex_(regex), text_(text) {}
  JavaRegex::Outcome Next() {
    size_t from = last_;
    if (static_cast<int64_t>(from) == first_) ++from;
    if (from > text_.size()) return JavaRegex::Outcome::kNoMatch;
    const JavaRegex::Outcome o = regex_.Find(text_, from, spans);
    if (o == JavaRegex::Outcome::kMatch) {
      first_ = spans[0];
      last_ = static_cast<size_t>(spans[1]);
    }
    return o;
  }
  std::vector<int> spans;

 private:
  const JavaRegex& regex_;
  std::string_view text_;
  int64_t first_ = -1;
  size_t last_ = 0;
};

}  // namespace

JavaParsed<std::vector<std::pair<size_t, size_t>>> JavaSplit(const JavaRegex& regex,
                                                             std::string_view text, int32_t limit) {
  JavaParsed<std::vector<std::pair<size_t, size_t>>> result;
  auto& pieces = result.value;
  const bool limited = limit > 0;
  size_t index = 0;
  Finder finder(regex, text);
  for (;;) {
    const JavaRegex::Outcome o = finder.Next();
    if (o == JavaRegex::Outcome::kTooComplex) {
      result.exception = kTooComplex;
      return result;
    }
    if (o == JavaRegex::Outcome::kNoMatch) break;
    const auto start = static_cast<size_t>(finder.spans[0]);
    const auto end = static_cast<size_t>(finder.spans[1]);
    if (!limited || pieces.size() < static_cast<size_t>(limit) - 1) {
      // No empty first piece for a zero-width match at the very start.
      if (index == 0 && start == 0 && start == end) continue;
      pieces.emplace_back(index, start);
      index = end;
    } else if (pieces.size() == static_cast<size_t>(limit) - 1) {
      pieces.emplace_back(index, text.size());
      index = end;
      break;  // the limit is reached: later matches change nothing
    }
  }
  if (index == 0) {
    pieces.assign(1, {0, text.size()});
    return result;
  }
  if (!limited || pieces.size() < static_cast<size_t>(limit))
    pieces.emplace_back(index, text.size());
  if (limit == 0) {
    while (!pieces.empty() && pieces.back().first == pieces.back().second)
      pieces.pop_back();
  }
  return result;
}

namespace {

// Appends the replacement for one match, as Matcher.appendReplacement expands it; false with
// the exception set when the replacement is malformed.
template <typename Result>
bool AppendReplacement(const JavaRegex& regex, std::string_view text, std::string_view r,
                       const std::vector<int>& spans, std::string& out, Result& result) {
  const auto fail = [&](const char* exception, std::string message) {
    result.exception = exception;
    result.message = std::move(message);
    return false;
  };
  constexpr const char* kArgument = "java.lang.IllegalArgumentException";
  size_t k = 0;
  while (k < r.size()) {
    const char c = r[k];
    if (c == '\\') {
      if (++k == r.size()) return fail(kArgument, "character to be escaped is missing");
      out += r[k++];
    } else if (c == '$') {
      if (++k == r.size())
        return fail(kArgument, "Illegal group reference: group index is missing");
      if (r[k] == '{') {
        ++k;
        std::string name;
        while (k < r.size() && (IsAsciiLetter(static_cast<unsigned char>(r[k])) ||
                                IsDigit(static_cast<unsigned char>(r[k]))))
          name += r[k++];
        if (name.empty()) return fail(kArgument, "named capturing group has 0 length name");
        if (k == r.size() || r[k] != '}') {
          return fail(kArgument, "named capturing group is missing trailing '}'");
        }
        if (IsDigit(static_cast<unsigned char>(name[0]))) {
          return fail(kArgument, "capturing group name {" + name + "} starts with digit character");
        }
        return fail(kArgument, "No group with name {" + name + "}");
      }
      if (!IsDigit(static_cast<unsigned char>(r[k])))
        return fail(kArgument, "Illegal group reference");
      int group = r[k++] - '0';
      // The longest number that names a group.
      while (k < r.size() && IsDigit(static_cast<unsigned char>(r[k]))) {
        const int longer = group * 10 + (r[k] - '0');
        if (longer > regex.GroupCount()) break;
        group = longer;
        ++k;
      }
      if (group > regex.GroupCount()) {
        return fail("java.lang.IndexOutOfBoundsException", "No group " + std::to_string(group));
      }
      const int begin = spans[static_cast<size_t>(2 * group)];
      const int end = spans[static_cast<size_t>(2 * group + 1)];
      if (begin != -1 && end != -1) {
        out += text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
      }
    } else {
      out += c;
      ++k;
    }
  }
  return true;
}

}  // namespace

JavaParsed<std::string> JavaReplace(const JavaRegex& regex, std::string_view text,
                                    std::string_view replacement, bool all) {
  JavaParsed<std::string> result;
  Finder finder(regex, text);
  size_t appended = 0;
  for (;;) {
    const JavaRegex::Outcome o = finder.Next();
    if (o == JavaRegex::Outcome::kTooComplex) {
      result.exception = kTooComplex;
      return result;
    }
    if (o == JavaRegex::Outcome::kNoMatch) break;
    const auto start = static_cast<size_t>(finder.spans[0]);
    std::string piece;
    if (!AppendReplacement(regex, text, replacement, finder.spans, piece, result)) {
      result.value.clear();
      return result;
    }
    result.value += text.substr(appended, start - appended);
    result.value += piece;
    appended = static_cast<size_t>(finder.spans[1]);
    if (!all) break;
  }
  result.value += text.substr(appended);
  return result;
}

RegexProblem JavaRegexProblem(std::string_view pattern) {
  return JavaRegex(pattern).Problem();
}

}  // namespace natives
