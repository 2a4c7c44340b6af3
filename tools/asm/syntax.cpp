// Tokens, numbers, quoted texts and type-code names of the assembly language.
#include "asm/syntax.h"

#include <array>
#include <cctype>
#include <charconv>
#include <stdexcept>

namespace tools::asm_syntax {
namespace {

// Splits one source line at a time into words and converts single words to and from values,
// keeping no state between calls. CommentStart finds where the code of a line stops, and Tokenize
// expects the line already cut there, since it treats ';' as an ordinary character. Quoting and
// unquoting are inverses: each escape that Quote writes is one that Unquote reads back to the same
// byte. Malformed quoted text throws std::invalid_argument, while a word that is no number or type
// name yields an empty optional.
constexpr std::array<std::string_view, 8> kArrayTypes = {"boolean", "char",  "float", "double",
                                                         "byte",    "short", "int",   "long"};
// Code of the first name in the table; the rest follow by position, so reordering the table
// changes the codes. "int" at index 6 gives 4 + 6 = 10.
constexpr uint8_t kFirstArrayType = 4;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text starting at line[pos] == '"'; leaves pos after the closing quote.
std::string Unquote(std::string_view line, size_t& pos) {
  std::string out;
  ++pos;
  while (pos < line.size() && line[pos] != '"') {
    char c = line[pos++];
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    // A backslash as the last character leaves the loop here and is reported below as a missing
    // closing quote.
    if (pos >= line.size()) break;
    const char e = line[pos++];
    switch (e) {
      case 'n':
        out.push_back('\n');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case '\\':
      case '"':
        out.push_back(e);
        break;
      case 'x': {
        // A position past the end counts as a bad digit, so a line cut off inside the escape
        // throws instead of reading out of bounds.
        const int hi = pos < line.size() ? HexDigit(line[pos]) : -1;
        const int lo = pos + 1 < line.size() ? HexDigit(line[pos + 1]) : -1;
        if (hi < 0 || lo < 0) throw std::invalid_argument("\\x needs two hexadecimal digits");
        out.push_back(static_cast<char>(hi * 16 + lo));
        pos += 2;
        break;
      }
      default:
        throw std::invalid_argument(std::string("unknown escape \\") + e);
    }
  }
  if (pos >= line.size()) throw std::invalid_argument("text without closing quote");
  ++pos;
  return out;
}

}  // namespace

size_t CommentStart(std::string_view line) {
  bool in_text = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (in_text) {
      if (c == '\\') {
        // Skips the escaped character, so the \" in "a\";b" does not end the text and expose the
        // ';'.
        ++i;
      } else if (c == '"') {
        in_text = false;
      }
    } else if (c == '"') {
      in_text = true;
    } else if (c == '\'' && i + 2 < line.size() && line[i + 2] == '\'') {
      i += 2;  // a character literal such as ';' is not a comment
    } else if (c == ';') {
      return i;
    }
  }
  return std::string_view::npos;
}

std::vector<Token> Tokenize(std::string_view line) {
  std::vector<Token> tokens;
  size_t pos = 0;
  while (pos < line.size()) {
    const char c = line[pos];
    if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
      ++pos;
    } else if (c == '"') {
      tokens.push_back(Token{Unquote(line, pos), true});
    } else {
      size_t end = pos;
      while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])) &&
             line[end] != ',' && line[end] != '"') {
        // Steps over a whole character literal, so ' ' or ',' stays inside its word instead of
        // splitting it.
        end += (line[end] == '\'' && end + 2 < line.size() && line[end + 2] == '\'') ? 3 : 1;
      }
      tokens.push_back(Token{std::string(line.substr(pos, end - pos)), false});
      pos = end;
    }
  }
  return tokens;
}

std::optional<int64_t> ParseNumber(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int64_t value = 0;
  if (text.size() == 3 && text[0] == '\'' && text[2] == '\'') {
    value = static_cast<unsigned char>(text[1]);
  } else {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
      base = 16;
      text.remove_prefix(2);
    }
    // Twelve digits, counted after sign and prefix, stay far below the int64_t limit, so negating
    // the result cannot overflow.
    if (text.empty() || text.size() > 12) return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole word must be consumed: "12a" is rejected, and so is a bare "0x", which is read as
    // decimal and stops at the 'x'.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  }
  return negative ? -value : value;
}

bool IsName(std::string_view text) {
  if (text.empty()) return false;
  if (!std::isalpha(static_cast<unsigned char>(text[0])) && text[0] != '_') return false;
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != '$') {
      return false;
    }
  }
  return true;
}

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\\' || c == '"') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 32 || u > 126) {
      // Hex puts "0x" in front, which substr drops: byte 0xE9 becomes \xE9. The width is fixed at
      // two digits, so a digit following in the text is not taken into the escape.
      out += "\\x" + Hex(u, 2).substr(2);
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

std::optional<uint8_t> ArrayTypeCode(std::string_view name) {
  for (size_t i = 0; i < kArrayTypes.size(); ++i) {
    if (kArrayTypes[i] == name) return static_cast<uint8_t>(kFirstArrayType + i);
  }
  return std::nullopt;
}

std::string_view ArrayTypeName(uint8_t code) {
  if (code < kFirstArrayType || code >= kFirstArrayType + kArrayTypes.size()) return {};
  return kArrayTypes[code - kFirstArrayType];
}

std::string Hex(uint32_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(static_cast<size_t>(digits), '0');
  // Fills from the right, lowest four bits first; bits beyond the given width are dropped, so
  // 0x1234 with two digits gives 0x34.
  for (int i = digits - 1; i >= 0; --i, value >>= 4)
    out[static_cast<size_t>(i)] = kDigits[value & 0xF];
  return "0x" + out;
}

}  // namespace tools::asm_syntax
