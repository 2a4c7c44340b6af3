// Reads back an image that tools::WriteImage laid out: the disassembler's way from bytes to the
// parts of a program.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image/image_writer.h"

namespace tools {

struct ReadImageResult {
  ImageDef image;
  // Per method: the zero bytes after its code that the alignment of the next method's code also
  // explains. Code may end in zero bytes (nop, or an operand of 0) that the reader took for them.
  std::vector<size_t> trailing_zeros;
};

// The parts from which WriteImage makes exactly these bytes, or nullopt when no ImageDef does
// (a hand-made or damaged image). Reads nothing outside the span.
std::optional<ReadImageResult> ReadImage(std::span<const uint8_t> bytes);

}  // namespace tools
