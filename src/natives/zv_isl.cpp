// ZvISL (class 23), the system class: it moves values between the operand stack and the
// display, input, clock and settings of the device; drawing is the graphics module's.
#include <cstring>
#include <string>

#include "graphics/screen.h"
#include "graphics/text.h"
#include "heap/heap.h"
#include "natives/device.h"
#include "natives/native_args.h"
#include "natives/native_table.h"
#include "vm/stack.h"
#include "vm/value.h"

namespace natives {
namespace {

// A value read into the device's 1024-unit buffer holds at most 1023 characters.
constexpr size_t kLongestSetting = 1023;

uint8_t Component(const NativeCall& call, vm::Word word) {
  return static_cast<uint8_t>(IntOf(call, word) & 0xFF);
}

// The methods that only read the device: the receiver goes, then the device is read.
template <typename Read>
void PushAfterReceiver(NativeCall& call, Read read) {
  call.stack.Pop();
  call.stack.Push(IntWord(call, static_cast<int32_t>(read(call.device))));
}

}  // namespace

void IslBeginFrame(NativeCall& call) {
  call.stack.Pop();
  call.device.BeginFrame();
}

void IslPresent(NativeCall& call) {
  call.stack.Pop();
  // The thread goes on once the frame has been shown; other VM threads may run meanwhile.
  call.device.PresentFrame();
}

void IslDrawText(NativeCall& call) {
  vm::CStack& stack = call.stack;
  const uint8_t blue = Component(call, stack.Pop());
  const uint8_t green = Component(call, stack.Pop());
  const uint8_t red = Component(call, stack.Pop());
  const vm::Word text = stack.Pop();
  const int32_t y = IntOf(call, stack.Pop());
  const int32_t x = IntOf(call, stack.Pop());
  stack.Pop();
  const std::string_view chars = call.heap.TextAt(text);
  gfx::Screen& screen = call.device.Screen();
  if (screen.SurfaceTableSlot(0)) {
    gfx::DrawTextColoredAt(screen, screen.FontSurface(), static_cast<float>(x),
                           static_cast<float>(y), chars, red, green, blue);
  }
}

void IslClear(NativeCall& call) {
  vm::CStack& stack = call.stack;
  const uint8_t blue = Component(call, stack.Pop());
  const uint8_t green = Component(call, stack.Pop());
  const uint8_t red = Component(call, stack.Pop());
  stack.Pop();
  gfx::Screen& screen = call.device.Screen();
  if (screen.DrawTarget()) screen.ClearFrame(red, green, blue);
}

void IslPenX(NativeCall& call) {
  PushAfterReceiver(call, [](Device& device) { return device.PenX(); });
}
void IslPenY(NativeCall& call) {
  PushAfterReceiver(call, [](Device& device) { return device.PenY(); });
}
void IslKeys(NativeCall& call) {
  PushAfterReceiver(call, [](Device& device) { return device.KeyFlags(); });
}
void IslPenDown(NativeCall& call) {
  PushAfterReceiver(call, [](Device& device) { return device.PenDown(); });
}
void IslMillis(NativeCall& call) {
  PushAfterReceiver(call, [](Device& device) { return device.ElapsedMs(); });
}
void IslFps(NativeCall& call) {
  PushAfterReceiver(call, [](Device& device) { return device.FramesPerSecond(); });
}

void IslReadSetting(NativeCall& call) {
  heap::CHeap& heap = call.heap;
  const std::string name(heap.TextAt(call.stack.Pop()));
  const std::string key(heap.TextAt(call.stack.Pop()));
  call.stack.Pop();
  // A missing value, or one too long for the device's buffer, reads as the empty text.
  std::string value = call.device.ReadSetting(key, name).value_or("");
  if (value.size() > kLongestSetting) value.clear();
  const auto size = static_cast<uint32_t>(value.size());
  const uint32_t handle = heap.Allocate(heap::ChunkKind::kText, size + 2);
  uint8_t* chars = heap.GetPayload(handle);
  std::memset(chars, 0, size + 2);
  std::memcpy(chars, value.data(), size);
  call.stack.Push(vm::HeapReference(handle));
}

void IslWriteSetting(NativeCall& call) {
  const std::string value(call.heap.TextAt(call.stack.Pop()));
  const std::string name(call.heap.TextAt(call.stack.Pop()));
  const std::string key(call.heap.TextAt(call.stack.Pop()));
  call.stack.Pop();
  call.device.WriteSetting(key, name, value);
}

}  // namespace natives
