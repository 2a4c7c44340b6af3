// CStack: the operand stack of one VM thread. Its storage holds the frames of every method
// active on that thread, growing towards higher addresses.
//
//   guard | word 0 | word 1 | ... | word 65534 | guard
//           ^base                   ^last usable word
// top may stand one word below word 0 (a thread start puts its target there). The interpreter
// checks top against the storage only where pc can move backwards (branches back, calls,
// returns): between two such points every instruction runs at most once, so top moves by at most
// three words per byte of code. The guard words on either side absorb that drift, and a stray
// local index, inside this allocation: their number follows from the image (GuardWordsFor).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "vm/state_stream.h"
#include "vm/value.h"

namespace vm {

// Where the method running on a stack stands: the interpreter writes it back, with the top,
// before anything that can allocate or raise, and leaves pc at the next instruction when the
// thread pauses. pc is nullptr while no method of the stack runs or waits.
struct FramePoint {
  const uint8_t* pc = nullptr;
  uint32_t current = 0;  // the method
  const Word* locals = nullptr;
};

class CStack {
 public:
  static constexpr size_t kWords = 65535;
  static constexpr size_t kMinGuardWords = 512;
  // Enough guard for any run of instructions of an image of this many bytes.
  static constexpr size_t GuardWordsFor(size_t image_size) {
    return kMinGuardWords + 3 * image_size;
  }

  // Create: storage cleared, base, top and floor at word 0. A stack that the interpreter runs on
  // needs GuardWordsFor(its image's size): use CVM::CreateStack.
  explicit CStack(size_t guard_words);

  void Push(Word w) {
    if (top_ >= last_) StackOverflow();
    *++top_ = w;
  }
  // Checked against the floor.
  Word Pop() {
    if (top_ <= floor_) FloorUnderrun();
    return *top_--;
  }
  int32_t PopInt() { return DecodeInt(PopUnchecked()); }
  float PopFloat() { return DecodeFloat(PopUnchecked()); }
  float PeekFloat(size_t depth) const { return DecodeFloat(*(top_ - depth)); }
  void Adjust(ptrdiff_t n);
  Word* TopAddress() const { return top_; }
  void MarkFloor() { floor_ = top_; }
  bool IsAtFloor() const { return top_ == floor_; }
  int32_t PopLong() { return 0; }
  void PushLong(int32_t) {}

  // Raw access for the interpreter, which keeps top in a local and writes it back.
  Word* Base() const { return base_; }
  Word* Floor() const { return floor_; }
  Word* LowestTop() const { return base_ - 1; }
  size_t GuardWords() const { return guard_words_; }
  Word* HighestTop() const { return last_; }
  void SetTop(Word* top) { top_ = top; }
  void SetFloor(Word* floor) { floor_ = floor; }
  FramePoint& Running() { return running_; }
  const FramePoint& Running() const { return running_; }

  // Words 0 up to and including top, as the collector sees them.
  size_t UsedWords() const { return top_ >= base_ ? static_cast<size_t>(top_ - base_) + 1 : 0; }

  // The word at top relative position: Peek(0) is the top word.
  Word Peek(size_t depth) const { return *(top_ - depth); }

  // A saved stack: top, floor and the words up to top. A load clears everything above top, and
  // fails the reader (leaving the stack empty) when top or floor lies outside the storage.
  void SaveState(StateWriter& out) const;
  void LoadState(StateReader& in);

  [[noreturn]] static void StackOverflow();
  [[noreturn]] static void FloorUnderrun();
  [[noreturn]] static void StorageUnderrun();

 private:
  Word PopUnchecked() {
    if (top_ < base_) StorageUnderrun();
    return *top_--;
  }

  size_t guard_words_;
  std::unique_ptr<Word[]> storage_;
  Word* base_;
  Word* last_;
  Word* top_;
  Word* floor_;
  FramePoint running_;
};

}  // namespace vm
