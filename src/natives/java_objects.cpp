// JavaObjects (class 31): the kinds of references, the boxes of numbers and String.format for
// programs built from Java. A native never runs the program's code, so the runtime library's
// Java code calls toString() itself and hands the formatter only texts, boxes and nulls.
#include "natives/java_objects.h"

#include <cstring>
#include <string>
#include <vector>

#include "natives/java_format.h"
#include "natives/native_args.h"
#include "natives/native_table.h"
#include "natives/texts.h"
#include "vm/errors.h"
#include "vm/stack.h"

namespace natives {

// Null and image references are settled from the word alone, before the heap is asked about a
// handle. A heap reference whose chunk is no longer live raises an illegal reference error instead
// of getting a kind.
int32_t ObjectKindOf(const heap::CHeap& heap, vm::Word reference) {
  if (reference == 0) return kKindNull;
  if (vm::IsImageReference(reference)) return kKindText;
  const uint32_t handle = reference & vm::kPayloadMask;
  if (!vm::IsHeapReference(reference) || !heap.IsLive(handle)) {
    vm::RaiseError(vm::ErrorIndex::kIllegalReference);
  }
  const uint8_t detail = heap.DetailOf(handle);
  // Chunks of native classes carry one byte of the class word as their detail, so the word is
  // shifted down to the byte that DetailOf is compared with.
  static constexpr uint8_t kVectorClass = NativeClassWord("ZvVector") >> 8;
  static constexpr uint8_t kBuilderClass = NativeClassWord("JavaStringBuilder") >> 8;
  switch (heap.KindOf(handle)) {
    case heap::ChunkKind::kText:
      return kKindText;
    case heap::ChunkKind::kObject:
      return kKindObject;
    case heap::ChunkKind::kReferenceArray:
      // A builder shares its chunk kind with plain reference arrays; only the detail tells them
      // apart.
      return detail == kBuilderClass ? kKindBuilder : kKindReferences;
    case heap::ChunkKind::kVectorObject:
      return kKindVector;
    case heap::ChunkKind::kNativeObject:
      return detail == kVectorClass ? kKindVector : kKindOther;
    case heap::ChunkKind::kPrimitiveArray:
      // Detail 0x8A is a box of type 10 and gives 16 + 10 = 26; detail 0x0A is an array of the
      // same type and gives 32 + 10 = 42.
      return (detail & kBoxDetail) ? kKindBox + (detail & ~kBoxDetail) : kKindArray + detail;
    default:
      return kKindOther;
  }
}

namespace {

// A box: the element type and count word, then the value's bytes.
void PushBox(NativeCall& call, uint32_t type, uint64_t bits) {
  const uint32_t size = BoxElementSize(type);
  // Rejects types outside 4..11 before anything is allocated.
  if (size == 0) vm::RaiseError(vm::ErrorIndex::kIllegalArrayType);
  const uint32_t handle = call.heap.Allocate(heap::ChunkKind::kPrimitiveArray, 4 + size,
                                             static_cast<uint8_t>(kBoxDetail | type));
  uint8_t* payload = call.heap.GetPayload(handle);
  std::memset(payload, 0, call.heap.PayloadSizeOf(handle));
  // The type fills the low half and the count of 1 the high half, the layout number arrays use: an
  // int box starts with 0x1000A.
  StoreWord(payload, type | 1u << 16);
  std::memcpy(payload + 4, &bits, size);  // little-endian: the value's low bytes
  call.stack.Push(vm::HeapReference(handle));
}

// One argument of String.format: a null, a text (a buffer's too), or a box's value.
FormatArg ArgumentOf(const heap::CHeap& heap, vm::Word w) {
  const int32_t kind = ObjectKindOf(heap, w);
  if (kind == kKindNull) return FormatArg::Null();
  if (kind == kKindText) return FormatArg::Text(heap.TextAt(w));
  if (kind == kKindBuilder) {
    // Eight bytes must be there: the header word, then the reference to the builder's one text.
    const uint8_t* array = heap.CheckedPayload(w, 8);
    return FormatArg::Text(heap.TextAt(LoadWord(array + 4)));
  }
  if (kind < kKindBox || kind >= kKindArray) {
    // The runtime library passes any other object as its text.
    vm::RaiseError(vm::ErrorIndex::kIllegalReference);
  }
  const uint32_t type = static_cast<uint32_t>(kind - kKindBox);
  // The check covers header and value together, so the reads below stay inside the payload.
  const uint8_t* value = heap.CheckedPayload(w, 4 + BoxElementSize(type)) + 4;
  int64_t i64 = 0;
  // Only the default case uses i64, and for a long all eight bytes are filled, so no sign
  // extension is needed.
  std::memcpy(&i64, value, 8 <= BoxElementSize(type) ? 8 : BoxElementSize(type));
  switch (type) {
    case 4:
      return FormatArg::Boolean(value[0] != 0);
    case 5: {
      uint16_t c;
      std::memcpy(&c, value, 2);
      return FormatArg::Char(c);
    }
    case 6: {
      float f;
      std::memcpy(&f, value, 4);
      return FormatArg::Float(f);
    }
    case 7: {
      double d;
      // The value starts four bytes into the payload, so it is copied out rather than read through
      // a double pointer, which could be misaligned.
      std::memcpy(&d, value, 8);
      return FormatArg::Double(d);
    }
    case 8:
      return FormatArg::Byte(static_cast<int8_t>(value[0]));
    case 9: {
      int16_t s;
      std::memcpy(&s, value, 2);
      return FormatArg::Short(s);
    }
    case 10:
      return FormatArg::Int(static_cast<int32_t>(LoadWord(value)));
    default:
      return FormatArg::Long(i64);
  }
}

}  // namespace

void ObjectsKind(NativeCall& call) {
  RequireArgs(call);
  const int32_t kind = ObjectKindOf(call.heap, call.stack.Peek(0));
  call.stack.Pop();
  PushInt(call, kind);
}

// Works on the word alone and does not look at the chunk; null gives 0.
void ObjectsIdentity(NativeCall& call) {
  RequireArgs(call);
  const vm::Word w = call.stack.Pop();
  PushInt(call, static_cast<int32_t>(w & vm::kPayloadMask));
}

// String's hashCode, equals and compareTo on texts, for the library's hash tables and sorts: a
// text's characters are its bytes (Latin-1), compared unsigned as Java's chars are.
void ObjectsTextHash(NativeCall& call) {
  RequireArgs(call);
  // The sum is formed in unsigned arithmetic, so it wraps as Java's int does where signed overflow
  // would be undefined. "ab" gives 97 * 31 + 98 = 3105, and an empty text gives 0.
  int32_t h = 0;
  for (const char c : call.heap.TextAt(call.stack.Peek(0)))
    h = static_cast<int32_t>(31u * static_cast<uint32_t>(h) + static_cast<unsigned char>(c));
  call.stack.Pop();
  PushInt(call, h);
}

void ObjectsTextEqual(NativeCall& call) {
  RequireArgs(call);
  // Compares contents, not references: equal texts in different chunks are the same.
  const bool same = call.heap.TextAt(call.stack.Peek(1)) == call.heap.TextAt(call.stack.Peek(0));
  call.stack.Pop();
  call.stack.Pop();
  PushInt(call, same ? 1 : 0);
}

void ObjectsTextCompare(NativeCall& call) {
  RequireArgs(call);
  const std::string_view a = call.heap.TextAt(call.stack.Peek(1));
  const std::string_view b = call.heap.TextAt(call.stack.Peek(0));
  // The length difference stands when one text is a prefix of the other: "ab" against "abcd" gives
  // -2.
  int32_t result = static_cast<int32_t>(a.size()) - static_cast<int32_t>(b.size());
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) {
      // Without the unsigned casts, characters from 0x80 up could sort before ASCII; 0xE9 against
      // 'z' gives 233 - 122 = 111.
      result = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
      break;
    }
  }
  call.stack.Pop();
  call.stack.Pop();
  PushInt(call, result);
}

void ObjectsBox(NativeCall& call) {
  RequireArgs(call);
  // The value was pushed last and so comes off first. PushBox keeps only its low bytes: -1 boxed
  // as a byte stores 0xFF.
  const auto value = static_cast<uint32_t>(PopInt(call));
  const auto type = static_cast<uint32_t>(PopInt(call));
  PushBox(call, type, value);
}

void ObjectsBoxWide(NativeCall& call) {
  RequireArgs(call);
  const auto value = static_cast<uint64_t>(PopLong(call));
  const auto type = static_cast<uint32_t>(PopInt(call));
  // Only types 7 and 11 pass; a narrower type would silently lose the value's upper bytes. A
  // double arrives here as its bits.
  if (BoxElementSize(type) != 8) vm::RaiseError(vm::ErrorIndex::kIllegalArrayType);
  PushBox(call, type, value);
}

void ObjectsFormat(NativeCall& call) {
  RequireArgs(call);
  const heap::CHeap& heap = call.heap;
  const vm::Word format = call.stack.Peek(1), array = call.stack.Peek(0);
  // Only the format must be non-null; a null array counts as no arguments.
  if (format == 0) {
    vm::RaiseText(
        "java.lang.NullPointerException: Cannot invoke \"String.length()\" because "
        "\"format\" is null");
  }
  std::vector<FormatArg> args;
  if (array != 0) {
    // Checked twice: the header word first, since the count is read from it, then the full length
    // that count implies, 16 bytes for three arguments.
    const uint8_t* payload = heap.CheckedPayload(array, 4);
    const uint32_t count = LoadWord(payload) >> 16;
    payload = heap.CheckedPayload(array, 4 + 4 * count);
    for (uint32_t i = 0; i < count; ++i)
      args.push_back(ArgumentOf(heap, LoadWord(payload + 4 + 4 * i)));
  }
  const auto formatted = JavaFormat(std::string(heap.TextAt(format)), args);
  // The error takes its own copy of the text, because formatted is destroyed as the exception
  // leaves this function.
  if (!formatted.Ok()) throw vm::FatalError::OwnedText(formatted.ExceptionText());
  // Neither operand has been popped here, so AppendToReceiver is called with the format and the
  // array still on the stack.
  AppendToReceiver(call, formatted.value);
}

}  // namespace natives
