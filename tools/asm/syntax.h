// The lexical side of the assembly language, shared by the assembler and the disassembler: how a
// line splits into tokens, how numbers and quoted texts are written, and the names of newarray's
// type codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools::asm_syntax {

// One word of a line. A quoted text is a token of its own whose `text` is already unescaped.
struct Token {
  std::string text;
  bool quoted = false;
};

// Where the comment of a line starts (a ';' outside quotes), or npos.
size_t CommentStart(std::string_view line);

// Splits a line without its comment into tokens. Throws std::invalid_argument on an unterminated
// text or a bad escape.
std::vector<Token> Tokenize(std::string_view line);

// Decimal, 0x hexadecimal, or a character in single quotes; an optional leading '-' or '+'.
std::optional<int64_t> ParseNumber(std::string_view text);

// A name: a letter or '_' first, then letters, digits, '_', '.' or '$'.
bool IsName(std::string_view text);

// A text in double quotes with \n, \t, \\, \" and \xHH escapes; other bytes 32 to 126 as they are.
std::string Quote(std::string_view text);

// newarray's type codes by name ("int" is 10), and back; nullopt/empty for other codes.
std::optional<uint8_t> ArrayTypeCode(std::string_view name);
std::string_view ArrayTypeName(uint8_t code);

std::string Hex(uint32_t value, int digits);

}  // namespace tools::asm_syntax
