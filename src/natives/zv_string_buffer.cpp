// ZvStringBuffer (class 20). A text is a zero-terminated 8-bit string, either in the image's
// string table or in a heap chunk without references. The receiver's own chunk becomes text
// storage for the two constructors; every concatenation makes a new chunk and leaves the
// receiver as it was.
//
// Arguments stay on the stack until a method's work is done, so the chunks they name survive
// the collections that Allocate and Resize may run; every text in a chunk is read again after
// those calls, since a collection moves chunks (image texts stay where they are).
#include <cstring>
#include <string>
#include <string_view>

#include "heap/heap.h"
#include "natives/format.h"
#include "natives/java_numbers.h"
#include "natives/native_args.h"
#include "natives/native_table.h"
#include "natives/texts.h"
#include "vm/errors.h"
#include "vm/stack.h"

namespace natives {
namespace {

using vm::Word;

// The handle of a receiver whose chunk is rewritten: texts of the image are read-only.
uint32_t WritableHandle(const heap::CHeap& heap, Word receiver) {
  if (heap.Resolve(receiver).in_image) vm::RaiseError(vm::ErrorIndex::kIllegalReference);
  return receiver & vm::kPayloadMask;
}

// Copies the text and its terminator into the start of a chunk at least text.size() + 1 bytes
// long. The text may lie inside that same chunk, which holds a text from now on (a receiver that
// was an object of another kind holds no references any more).
void WriteText(heap::CHeap& heap, uint32_t handle, std::string_view text) {
  heap.SetKind(handle, heap::ChunkKind::kText);
  uint8_t* payload = heap.GetPayload(handle);
  std::memmove(payload, text.data(), text.size());
  payload[text.size()] = 0;
}

// Where a text's characters lie now. An image text never moves; a chunk may have moved in a
// collection since its text was looked up, though its characters are the same.
const uint8_t* CharsNow(const heap::CHeap& heap, Word text, std::string_view looked_up) {
  return vm::IsHeapReference(text) ? heap.GetPayload(text & vm::kPayloadMask)
                                   : reinterpret_cast<const uint8_t*>(looked_up.data());
}

// Where appended characters come from: a buffer of the native's, or the argument's text, which
// a collection may move.
enum class Appended : uint8_t { kOwnBuffer, kArgumentText };

// Receiver + appended: a new chunk of the receiver's length plus extra_bytes holds the receiver's
// text followed by the appended characters, and replaces the receiver and the words above it
// (the receiver lies at the depth given: T1 below a one-word argument). The receiver and the
// argument (T0) are still on the stack while the chunk is allocated. The depth is a constant of
// each caller, so the string buffer's own appends pop their two words as directly as ever.
template <size_t receiver_depth = 1>
void Append(NativeCall& call, std::string_view appended, uint32_t extra_bytes, Appended from) {
  heap::CHeap& heap = call.heap;
  vm::CStack& stack = call.stack;
  const std::string_view receiver = heap.TextAt(stack.Peek(receiver_depth));
  const uint32_t handle =
      heap.Allocate(heap::ChunkKind::kText, static_cast<uint32_t>(receiver.size() + extra_bytes));
  uint8_t* payload = heap.GetPayload(handle);
  std::memcpy(payload, CharsNow(heap, stack.Peek(receiver_depth), receiver), receiver.size());
  const uint8_t* appended_chars = from == Appended::kArgumentText
                                      ? CharsNow(heap, stack.Peek(0), appended)
                                      : reinterpret_cast<const uint8_t*>(appended.data());
  std::memcpy(payload + receiver.size(), appended_chars, appended.size());
  payload[receiver.size() + appended.size()] = 0;
  for (size_t i = 0; i <= receiver_depth; ++i)
    stack.Pop();
  stack.Push(vm::HeapReference(handle));
}

uint32_t RoomFor(std::string_view appended) {
  return static_cast<uint32_t>(appended.size()) + 2;
}

}  // namespace

void AppendToReceiver(NativeCall& call, std::string_view appended) {
  RequireArgs(call);
  const uint32_t room = RoomFor(appended);
  switch (call.method->arg_words) {
    case 2:
      return Append<1>(call, appended, room, Appended::kOwnBuffer);
    case 3:
      return Append<2>(call, appended, room, Appended::kOwnBuffer);
    case 4:
      return Append<3>(call, appended, room, Appended::kOwnBuffer);
    default:  // five: the widest text rows of natives.def
      return Append<4>(call, appended, room, Appended::kOwnBuffer);
  }
}

// The receiver becomes the empty text.
void StringBufferInitEmpty(NativeCall& call) {
  RequireArgs(call);
  heap::CHeap& heap = call.heap;
  const uint32_t handle = WritableHandle(heap, call.stack.Peek(0));
  heap.Resize(handle, 2);
  WriteText(heap, handle, "");
  call.stack.Pop();
}

// The receiver becomes a copy of the text, and is the result.
void StringBufferInitText(NativeCall& call) {
  RequireArgs(call);
  heap::CHeap& heap = call.heap;
  vm::CStack& stack = call.stack;
  const uint32_t handle = WritableHandle(heap, stack.Peek(1));
  const size_t length = heap.TextAt(stack.Peek(0)).size();
  heap.Resize(handle, static_cast<uint32_t>(length + 2));
  WriteText(heap, handle, heap.TextAt(stack.Peek(0)));
  stack.Pop();
  const Word receiver = stack.Pop();
  stack.Push(receiver);
}

void StringBufferAppendText(NativeCall& call) {
  RequireArgs(call);
  if (call.stack.Peek(0) == 0 && Numbers(call) == vm::NumberModel::kJava) {
    // Java appends a null String as "null".
    static constexpr std::string_view kNull = "null";
    Append(call, kNull, RoomFor(kNull), Appended::kOwnBuffer);
    return;
  }
  const std::string_view appended = call.heap.TextAt(call.stack.Peek(0));
  Append(call, appended, RoomFor(appended), Appended::kArgumentText);
}

void StringBufferAppendInt(NativeCall& call) {
  RequireArgs(call);
  IntText room;
  const std::string_view appended = FormatInt(IntAt(call, 0), room);
  Append(call, appended, RoomFor(appended), Appended::kOwnBuffer);
}

// A zero character appends nothing.
void StringBufferAppendChar(NativeCall& call) {
  RequireArgs(call);
  const char character = static_cast<char>(call.stack.Peek(0) & 0xFF);
  Append(call, std::string_view(&character, character != 0 ? 1 : 0), 3, Appended::kOwnBuffer);
}

// Java's numbers write a float as Float.toString does ("2.0", "0.33333334"); the device writes at
// most six fraction digits.
void StringBufferAppendFloat(NativeCall& call) {
  RequireArgs(call);
  const float value = FloatAt(call, 0);
  const std::string appended =
      Numbers(call) == vm::NumberModel::kJava ? JavaFloatToString(value) : FormatFloat(value);
  Append(call, appended, RoomFor(appended), Appended::kOwnBuffer);
}

// The character at an index; the terminator's position reads as 0.
void StringBufferCharAt(NativeCall& call) {
  RequireArgs(call);
  vm::CStack& stack = call.stack;
  const uint32_t index = stack.Peek(0);
  // Only the characters up to the index are read: a loop over a long text stays linear.
  const std::string_view text = call.heap.TextPrefix(stack.Peek(1), size_t{index} + 1);
  if (index > text.size()) {
    vm::RaiseIllegalReference("index " + std::to_string(static_cast<int32_t>(index)) +
                              " outside a text of length " + std::to_string(text.size()));
  }
  const int32_t character = index < text.size() ? static_cast<int8_t>(text[index]) : 0;
  stack.Pop();
  stack.Pop();
  stack.Push(static_cast<Word>(character));
}

// A copy of the text; T1 need only be a reference.
void StringBufferCopy(NativeCall& call) {
  RequireArgs(call);
  heap::CHeap& heap = call.heap;
  vm::CStack& stack = call.stack;
  heap.Resolve(stack.Peek(1));
  const size_t length = heap.TextAt(stack.Peek(0)).size();
  const uint32_t handle = heap.Allocate(heap::ChunkKind::kText, static_cast<uint32_t>(length + 2));
  WriteText(heap, handle, heap.TextAt(stack.Peek(0)));
  stack.Pop();
  stack.Pop();
  stack.Push(vm::HeapReference(handle));
}

// The length, cut to 16 bits.
void StringBufferLength(NativeCall& call) {
  RequireArgs(call);
  const size_t length = call.heap.TextAt(call.stack.Peek(0)).size();
  call.stack.Pop();
  call.stack.Push(static_cast<Word>(length & 0xFFFF));
}

}  // namespace natives
