// Slot maps: which words of a Java-model method's frame hold references at the points where a
// collection can find the frame. Such a program's number words may have any pattern, so the
// collector cannot tell a reference by its tag there; the loader types each method's code once
// instead, an abstract run over its words, and keeps the kinds at the method's entry, at each
// invoke and the instruction after it, at each allocating instruction, and at each branch and
// switch target. A map lists the locals' words, then the operand words, as they are before the
// instruction runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vm {

class CImage;

// The kinds of one frame's words at one instruction.
struct SlotMap {
  std::span<const uint8_t> bits;  // bit i of byte i / 8 set: word i holds a reference
  uint32_t locals = 0;            // the method's local words, which come first
  uint32_t words = 0;             // locals and operand words

  bool Reference(uint32_t word) const {
    return word < words && ((bits[word >> 3] >> (word & 7)) & 1) != 0;
  }
};

class SlotMaps {
 public:
  // Types every method of a Java-model image; raises "IMAGE: not a valid program image" for
  // code that cannot be typed: a stack that underflows or differs in depth or kind where paths
  // meet, a local outside the method, a call without a signature, a jsr or ret.
  void Build(const CImage& image);
  void Clear();

  // The map before the instruction at offset `at` from the method's first instruction; false
  // when none was kept there.
  bool Find(uint32_t method, uint32_t at, SlotMap* map) const;
  size_t MapCount() const { return entries_.size(); }

 private:
  struct Entry {
    uint32_t at;
    uint32_t first_byte;
    uint32_t words;
  };
  // Per method, its entries' range in entries_, sorted by offset.
  std::vector<std::pair<uint32_t, uint32_t>> ranges_;
  std::vector<Entry> entries_;
  std::vector<uint8_t> bits_;
  std::vector<uint32_t> locals_;
};

}  // namespace vm
