// The disassembler (`zorvik dis`): any bytes come back as text that assembles to the same bytes.
#include <span>

#include "asm/assembler.h"
#include "asm/disassembler.h"
#include "fuzz_target.h"

namespace {

int FuzzDisasm(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const std::vector<uint8_t> again = tools::Assemble(tools::Disassemble(bytes));
  FUZZ_CHECK(std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()));
  return 0;
}

}  // namespace

ZORVIK_FUZZ_TARGET(disasm, FuzzDisasm)
