// The disassembler: turns any bytes into assembly text that assembles back to the same bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "vm/symbols.h"

namespace tools {

// An image laid out as the assembler lays out images comes back as classes, strings, groups and
// methods, with every instruction the opcode table knows and .bytes for the rest of its code. Any
// other bytes (a damaged or hand-made image) come back as one .raw-image.
// With symbols (a converted program's main.zvb.sym), the class and method names and the source
// lines are written as comments, which the assembler skips.
std::string Disassemble(std::span<const uint8_t> bytes, const vm::Symbols* symbols = nullptr);

}  // namespace tools
