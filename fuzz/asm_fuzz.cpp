// Assembly text (`zorvik asm`): assembled or refused with an AsmError; an image that assembles
// disassembles to text that assembles to the same bytes.
#include <string_view>

#include "asm/assembler.h"
#include "asm/disassembler.h"
#include "fuzz_target.h"

namespace {

int FuzzAsm(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image;
  try {
    image = tools::Assemble(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const tools::AsmError&) {
    return 0;
  }
  FUZZ_CHECK(tools::Assemble(tools::Disassemble(image)) == image);
  return 0;
}

}  // namespace

ZORVIK_FUZZ_TARGET(asm, FuzzAsm)
