// Slot maps: the loader types a Java-model image's frames, and the collector walks such a
// program's stacks by them, so that number words that look like references are neither followed
// nor reported, while every reference in a frame keeps its chunk.
#include "vm/slot_maps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "heap/heap.h"
#include "image/image_writer.h"
#include "vm/errors.h"
#include "vm/image.h"
#include "vm/interpreter.h"
#include "vm/vm.h"

namespace {

using tools::ImageDef;
using tools::MethodDef;

vm::BitList Bits(std::initializer_list<uint32_t> set, uint32_t count) {
  vm::BitList bits;
  bits.Resize(count);
  for (const uint32_t i : set)
    bits.Set(i);
  return bits;
}

// A Java-model image of these methods; signatures give each method's reference arguments (all
// others numbers) and its result.
ImageDef JavaImage(std::vector<MethodDef> methods, std::vector<vm::CallSignature> signatures) {
  ImageDef image;
  image.magic = tools::kJavaNumbersImageHeader;
  image.classes = {{0, 0}};
  image.methods = std::move(methods);
  vm::JavaSection java;
  java.field_references = {Bits({}, 0)};
  java.methods = std::move(signatures);
  image.java = java;
  return image;
}

// The references of the map at `at`, as word numbers; "none" when no map is kept there.
std::string ReferencesAt(const vm::CImage& image, uint32_t method, uint32_t at) {
  vm::SlotMap map;
  if (!image.Slots().Find(method, at, &map)) return "none";
  std::string out = std::to_string(map.words) + ":";
  for (uint32_t i = 0; i < map.words; ++i) {
    if (map.Reference(i)) out += " " + std::to_string(i);
  }
  return out;
}

TEST(SlotMaps, TypesFramesWhereACollectionCanFindThem) {
  MethodDef main{.id = 0, .class_id = 0, .args = 0, .locals = 3};
  main.code = {
      187, 0,  0,   // 0: new_ class 0
      75,           // 3: astore_0
      16,  7,       // 4: bipush 7
      60,           // 6: istore_1
      42,  27, 42,  // 7: aload_0, iload_1, aload_0
      184, 0,  1,   // 10: invokestatic method 1 (a reference in, a long out)
      88,  88,      // 13: pop2, pop2
      177,          // 15: return
  };
  MethodDef pick{.id = 1, .class_id = 0, .args = 1, .locals = 2};
  pick.code = {
      42,           // 0: aload_0
      198, 0,  8,   // 1: ifnull 9
      42,  76,      // 4: aload_0, astore_1
      167, 0,  6,   // 6: goto 12
      16,  5,  60,  // 9: bipush 5, istore_1
      9,            // 12: lconst_0 (local 1 is a reference on one path, a number on the other)
      173,          // 13: lreturn
  };
  const ImageDef def = JavaImage(
      {main, pick}, {{Bits({}, 0), vm::ResultKind::kNone}, {Bits({0}, 1), vm::ResultKind::kWide}});
  const std::vector<uint8_t> bytes = tools::WriteImage(def);
  vm::CImage image;
  image.Load(bytes.data(), bytes.size());

  const struct {
    uint32_t method, at;
    const char* references;
  } cases[] = {
      {0, 0, "3:"},         // entry: nothing stored yet
      {0, 10, "6: 0 3 5"},  // the call: locals R N -, operands R N R
      {0, 13, "7: 0 3"},    // after it: operands R N and the long's two words
      {0, 4, "none"},       // a plain instruction keeps no map
      {1, 0, "2: 0"},       // entry: the reference argument
      {1, 9, "2: 0"},       // branch target
      {1, 12, "2: 0"},      // where paths meet, local 1 is neither
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReferencesAt(image, c.method, c.at), c.references) << c.method << "@" << c.at;
}

TEST(SlotMaps, CodeThatCannotBeTypedIsNotAValidImage) {
  const struct {
    const char* what;
    std::vector<uint8_t> code;
  } cases[] = {
      {"depths differ where paths meet", {3, 153, 0, 5, 4, 0, 177}},
      {"kinds differ where paths meet", {3, 153, 0, 7, 1, 167, 0, 4, 4, 87, 177}},
      {"jsr", {168, 0, 3, 177}},
      {"a local outside the method", {21, 5, 87, 177}},
      {"a native without a signature", {184, 0x12, 0x01, 177}},
      {"a static of kind 3", {178, 0xC0, 0, 87, 177}},
      {"code running off its end", {3}},
      {"a pop of nothing", {87, 177}},
      {"a branch outside the method", {167, 0x7F, 0}},
  };
  for (const auto& c : cases) {
    MethodDef method{.id = 0, .class_id = 0, .args = 0, .locals = 1};
    method.code = c.code;
    const std::vector<uint8_t> bytes =
        tools::WriteImage(JavaImage({method}, {{Bits({}, 0), vm::ResultKind::kNumber}}));
    vm::CImage image;
    bool loaded = true;
    try {
      image.Load(bytes.data(), bytes.size());
    } catch (const vm::FatalError& e) {
      loaded = false;
      EXPECT_STREQ(e.what(), "IMAGE: not a valid program image") << c.what;
    }
    EXPECT_FALSE(loaded) << c.what;
  }
}

// Natives for the walk: 16:0 pushes a number that looks like a reference to a handle without a
// chunk; 16:1 collects and verifies the heap, noting how many chunks are left.
class Planter final : public vm::NativeDispatcher {
 public:
  static constexpr vm::Word kLookalike = 0x8000FFF0u;
  void Call(vm::CVM& vm, vm::CStack& stack, uint16_t reference) override {
    if (reference == 0x1000) {
      stack.Push(kLookalike);
      return;
    }
    vm.Heap().Collect();
    vm.Heap().Verify();
    live_after_collection = vm.Heap().LiveChunkCount();
  }
  size_t live_after_collection = 0;
};

TEST(SlotMaps, CollectorWalksJavaFramesByTheirMaps) {
  MethodDef main{.id = 0, .class_id = 0, .args = 0, .locals = 2};
  main.code = {
      187, 0,    0,   87,  // 0: new_, pop: garbage
      187, 0,    0,   75,  // 4: new_, astore_0: kept by a local
      184, 0x10, 0,   60,  // 8: a lookalike number into local 1
      187, 0,    0,        // 12: new_: kept by an operand word below the call
      184, 0x10, 0,        // 15: a lookalike number on the operand stack
      184, 0,    1,        // 18: invokestatic method 1
      87,  87,   177,      // 21: pop, pop, return
  };
  MethodDef callee{.id = 1, .class_id = 0, .args = 0, .locals = 1};
  callee.code = {184, 0x10, 0, 59,  // a lookalike number into local 0
                 184, 0x10, 1,      // collect
                 177};
  ImageDef def = JavaImage(
      {main, callee}, {{Bits({}, 0), vm::ResultKind::kNone}, {Bits({}, 0), vm::ResultKind::kNone}});
  def.java->natives[0x1000] = {Bits({}, 0), vm::ResultKind::kNumber};
  def.java->natives[0x1001] = {Bits({}, 0), vm::ResultKind::kNone};
  const std::vector<uint8_t> bytes = tools::WriteImage(def);

  Planter natives;
  vm::CVM vm(&natives);
  vm.Start(bytes.data(), bytes.size());
  vm::ResumePoint resume;
  EXPECT_EQ(vm::Execute(vm, vm.MainStack(), 0, &resume), vm::RunOutcome::kReturned);
  EXPECT_EQ(natives.live_after_collection, 2u);  // the two objects the frames hold
  // Nothing of the run is left to walk.
  EXPECT_EQ(vm.MainStack().Running().pc, nullptr);
}

}  // namespace
