// What a reference of a program built from Java refers to, told by its heap chunk's kind and
// detail: the runtime library's Java code turns any object into its text by it, and reads the
// boxes of numbers (Integer, Double, ...), which are one-element number chunks whose detail is
// their element type with kBoxDetail set, so that no array is taken for a box.
#pragma once

#include <cstdint>

#include "heap/heap.h"
#include "vm/value.h"

namespace natives {

// The codes the kind native pushes; sdk/java/zorvik/rt/JObjects.java has the same numbers.
enum ObjectKindCode : int32_t {
  kKindNull = 0,
  kKindText = 1,
  kKindObject = 2,   // an object of a class of the program: its toString() is virtual
  kKindBuilder = 3,  // a StringBuilder: an array of one text
  kKindVector = 4,
  kKindReferences = 5,  // an array of references
  kKindOther = 6,       // a native object (ZvISL, a surface, a thread)
  kKindBox = 16,        // + the element type: 20 Boolean ... 27 Long
  kKindArray = 32,      // + the element type: an array of numbers
};

inline constexpr uint8_t kBoxDetail = 0x80;

// The element types of number arrays and boxes (the JVM's newarray codes) and their sizes.
inline constexpr uint32_t BoxElementSize(uint32_t type) {
  switch (type) {
    case 4:
    case 8:
      return 1;
    case 5:
    case 9:
      return 2;
    case 6:
    case 10:
      return 4;
    case 7:
    case 11:
      return 8;
    default:
      return 0;
  }
}

int32_t ObjectKindOf(const heap::CHeap& heap, vm::Word reference);

}  // namespace natives
