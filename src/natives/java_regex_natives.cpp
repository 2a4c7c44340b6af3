// JavaRegex (class 32): String.split, matches, replaceAll and replaceFirst for programs built
// from Java, on the matcher of natives/java_regex.h. The texts are copied out of the heap
// before anything is allocated, since an allocation may move every chunk.
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "heap/heap.h"
#include "natives/java_regex.h"
#include "natives/native_args.h"
#include "natives/native_table.h"
#include "vm/errors.h"
#include "vm/stack.h"
#include "vm/value.h"

namespace natives {
namespace {

// The compiled pattern, or Java's exception for one that cannot be used. A pattern is a few
// characters: compiling it at each call costs little beside the search.
JavaRegex Compiled(std::string_view pattern) {
  JavaRegex regex(pattern);
  if (!regex.Ok()) throw vm::FatalError::OwnedText(regex.Problem().ExceptionText(pattern));
  return regex;
}

std::string TextAt(NativeCall& call, size_t depth) {
  return std::string(call.heap.TextAt(call.stack.Peek(depth)));
}

template <typename T>
void ThrowUnlessOk(const JavaParsed<T>& result) {
  if (!result.Ok()) throw vm::FatalError::OwnedText(result.ExceptionText());
}

// A new text chunk holding the characters: its terminator and the spare byte texts carry.
uint32_t NewText(heap::CHeap& heap, std::string_view chars) {
  const uint32_t handle =
      heap.Allocate(heap::ChunkKind::kText, static_cast<uint32_t>(chars.size() + 2));
  uint8_t* payload = heap.GetPayload(handle);
  std::memcpy(payload, chars.data(), chars.size());
  payload[chars.size()] = 0;
  return handle;
}

// The row's arguments give way to its result.
void Replace(NativeCall& call, vm::Word result) {
  for (size_t k = 0; k < call.method->arg_words; ++k)
    call.stack.Pop();
  call.stack.Push(result);
}

void Split(NativeCall& call, size_t text_depth, int32_t limit) {
  const std::string text = TextAt(call, text_depth);
  const std::string pattern = TextAt(call, text_depth - 1);
  const auto pieces = JavaSplit(Compiled(pattern), text, limit);
  ThrowUnlessOk(pieces);
  // A String[] as anewarray makes it: the class word and count, then an element per piece.
  const size_t count = pieces.value.size();
  const uint64_t bytes = uint64_t{count} * 4 + 4;
  if (count > 0xFFFF || bytes > call.heap.AreaSize()) vm::RaiseText("ERROR: heap out of memory");
  constexpr uint16_t kStringClassWord = NativeClassWord("ZvStringBuffer");
  heap::CHeap& heap = call.heap;
  const uint32_t array = heap.Allocate(heap::ChunkKind::kReferenceArray,
                                       static_cast<uint32_t>(bytes - 2), kStringClassWord >> 8);
  std::memset(heap.GetPayload(array), 0, heap.PayloadSizeOf(array));
  StoreWord(heap.GetPayload(array), kStringClassWord | static_cast<uint32_t>(count) << 16);
  const heap::PinScope keep(heap, array);
  for (size_t k = 0; k < count; ++k) {
    const auto [begin, end] = pieces.value[k];
    const uint32_t piece = NewText(heap, std::string_view(text).substr(begin, end - begin));
    StoreWord(heap.GetPayload(array) + 4 + 4 * k, vm::HeapReference(piece));
  }
  Replace(call, vm::HeapReference(array));
}

void ReplaceMatches(NativeCall& call, bool all) {
  const std::string text = TextAt(call, 2);
  const std::string pattern = TextAt(call, 1);
  const std::string replacement = TextAt(call, 0);
  const auto replaced = JavaReplace(Compiled(pattern), text, replacement, all);
  ThrowUnlessOk(replaced);
  Replace(call, vm::HeapReference(NewText(call.heap, replaced.value)));
}

}  // namespace

void RegexSplit(NativeCall& call) {
  RequireArgs(call);
  Split(call, 1, 0);
}

void RegexSplitLimit(NativeCall& call) {
  RequireArgs(call);
  Split(call, 2, IntAt(call, 0));
}

void RegexMatches(NativeCall& call) {
  RequireArgs(call);
  const std::string text = TextAt(call, 1);
  const std::string pattern = TextAt(call, 0);
  const JavaRegex::Outcome outcome = Compiled(pattern).Matches(text);
  if (outcome == JavaRegex::Outcome::kTooComplex) {
    throw vm::FatalError::OwnedText("java.lang.StackOverflowError");
  }
  Replace(call, IntWord(call, outcome == JavaRegex::Outcome::kMatch ? 1 : 0));
}

void RegexReplaceAll(NativeCall& call) {
  RequireArgs(call);
  ReplaceMatches(call, true);
}

void RegexReplaceFirst(NativeCall& call) {
  RequireArgs(call);
  ReplaceMatches(call, false);
}

}  // namespace natives
