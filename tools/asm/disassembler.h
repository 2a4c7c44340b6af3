// The disassembler: turns any bytes into assembly text that assembles back to the same bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tools {

// An image laid out as the assembler lays out images comes back as classes, strings, groups and
// methods, with every instruction the opcode table knows and .bytes for the rest of its code. Any
// other bytes (a damaged or hand-made image) come back as one .raw-image.
std::string Disassemble(std::span<const uint8_t> bytes);

}  // namespace tools
