// ZvStringBuffer (class 20). A text is a zero-terminated 8-bit string, either in the image's
// string table or in a heap chunk without references. The receiver's own chunk becomes text
// storage for the two constructors; every concatenation makes a new chunk and leaves the
// receiver as it was.
//
// Arguments stay on the stack until a method's work is done, so the chunks they name survive
// the collections that Allocate and Resize may run; every text is read again after those calls,
// since a collection moves chunks.
#include <cstring>
#include <string>
#include <string_view>

#include "heap/heap.h"
#include "natives/format.h"
#include "natives/native_args.h"
#include "natives/native_table.h"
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

// A new chunk of the receiver's length plus extra_bytes, holding the receiver's text followed by
// the appended one. The receiver (T1) and the argument (T0) are still on the stack while the
// chunk is allocated.
Word Concatenate(heap::CHeap& heap, vm::CStack& stack, const std::string& appended,
                 uint32_t extra_bytes) {
  const size_t receiver_length = heap.TextAt(stack.Peek(1)).size();
  const uint32_t handle =
      heap.Allocate(heap::ChunkKind::kText, static_cast<uint32_t>(receiver_length + extra_bytes));
  // The allocation may have moved the receiver's chunk but not changed its text: only its
  // address is looked up again.
  const uint8_t* receiver = heap.Resolve(stack.Peek(1)).address;
  uint8_t* payload = heap.GetPayload(handle);
  std::memcpy(payload, receiver, receiver_length);
  std::memcpy(payload + receiver_length, appended.data(), appended.size());
  payload[receiver_length + appended.size()] = 0;
  return vm::HeapReference(handle);
}

// Receiver + appended: the new text replaces both words. A character's chunk has room for one
// character whether or not it is zero.
void Append(NativeCall& call, const std::string& appended, uint32_t extra_bytes) {
  const Word text = Concatenate(call.heap, call.stack, appended, extra_bytes);
  call.stack.Pop();
  call.stack.Pop();
  call.stack.Push(text);
}

uint32_t RoomFor(const std::string& appended) {
  return static_cast<uint32_t>(appended.size()) + 2;
}

}  // namespace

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
  const std::string appended(call.heap.TextAt(call.stack.Peek(0)));
  Append(call, appended, RoomFor(appended));
}

void StringBufferAppendInt(NativeCall& call) {
  RequireArgs(call);
  const std::string appended = FormatInt(vm::DecodeInt(call.stack.Peek(0)));
  Append(call, appended, RoomFor(appended));
}

// A zero character appends nothing.
void StringBufferAppendChar(NativeCall& call) {
  RequireArgs(call);
  const Word argument = call.stack.Peek(0);
  std::string appended;
  if (argument & 0xFF) appended = std::string(1, static_cast<char>(argument & 0xFF));
  Append(call, appended, 3);
}

void StringBufferAppendFloat(NativeCall& call) {
  RequireArgs(call);
  const std::string appended = FormatFloat(call.stack.PeekFloat(0));
  Append(call, appended, RoomFor(appended));
}

// The character at an index; the terminator's position reads as 0.
void StringBufferCharAt(NativeCall& call) {
  RequireArgs(call);
  vm::CStack& stack = call.stack;
  const uint32_t index = stack.Peek(0);
  // Only the characters up to the index are read: a loop over a long text stays linear.
  const std::string_view text = call.heap.TextPrefix(stack.Peek(1), size_t{index} + 1);
  if (index > text.size()) vm::RaiseError(vm::ErrorIndex::kIllegalReference);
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
