// ZvISL moves values between the operand stack and the display, input, clock and settings of
// the device; drawing is the graphics module's.
#include "natives/zv_isl.h"

#include <cstring>
#include <string>

#include "graphics/screen.h"
#include "graphics/text.h"
#include "heap/heap.h"
#include "natives/device.h"
#include "vm/stack.h"
#include "vm/value.h"

namespace natives {
namespace {

// A value read into the device's 1024-unit buffer holds at most 1023 characters.
constexpr size_t kLongestSetting = 1023;

uint8_t Component(vm::Word word) {
  return static_cast<uint8_t>(vm::DecodeInt(word) & 0xFF);
}

}  // namespace

int32_t ZvISL::Invoke(uint8_t method_id) {
  if (method_id > 13) return 1;
  switch (method_id) {
    case 1:
      stack->Pop();
      device->BeginFrame();
      break;
    case 2:
      stack->Pop();
      // The thread goes on once the frame has been shown; other VM threads may run meanwhile.
      device->PresentFrame();
      break;
    case 4: {
      const uint8_t blue = Component(stack->Pop());
      const uint8_t green = Component(stack->Pop());
      const uint8_t red = Component(stack->Pop());
      const vm::Word text = stack->Pop();
      const int32_t y = vm::DecodeInt(stack->Pop());
      const int32_t x = vm::DecodeInt(stack->Pop());
      stack->Pop();
      const std::string_view chars = heap->TextAt(text);
      if (device->Screen().SurfaceTableSlot(0)) {
        gfx::DrawTextColoredAt(device->Screen(), device->Screen().FontSurface(),
                               static_cast<float>(x), static_cast<float>(y), chars, red, green,
                               blue);
      }
      break;
    }
    case 5: {
      const uint8_t blue = Component(stack->Pop());
      const uint8_t green = Component(stack->Pop());
      const uint8_t red = Component(stack->Pop());
      stack->Pop();
      if (device->Screen().DrawTarget()) device->Screen().ClearFrame(red, green, blue);
      break;
    }
    case 6:
      stack->Pop();
      stack->Push(static_cast<vm::Word>(device->PenX()));
      break;
    case 7:
      stack->Pop();
      stack->Push(static_cast<vm::Word>(device->PenY()));
      break;
    case 8:
      stack->Pop();
      stack->Push(device->KeyFlags());
      break;
    case 9:
      stack->Pop();
      stack->Push(device->PenDown());
      break;
    case 10:
      stack->Pop();
      stack->Push(device->ElapsedMs());
      break;
    case 11: {
      const std::string name(heap->TextAt(stack->Pop()));
      const std::string key(heap->TextAt(stack->Pop()));
      stack->Pop();
      // A missing value, or one too long for the device's buffer, reads as the empty text.
      std::string value = device->ReadSetting(key, name).value_or("");
      if (value.size() > kLongestSetting) value.clear();
      const auto size = static_cast<uint32_t>(value.size());
      const uint32_t handle = heap->Allocate(heap::ChunkKind::kText, size + 2);
      uint8_t* chars = heap->GetPayload(handle);
      std::memset(chars, 0, size + 2);
      std::memcpy(chars, value.data(), size);
      stack->Push(vm::HeapReference(handle));
      break;
    }
    case 12: {
      const std::string value(heap->TextAt(stack->Pop()));
      const std::string name(heap->TextAt(stack->Pop()));
      const std::string key(heap->TextAt(stack->Pop()));
      stack->Pop();
      device->WriteSetting(key, name, value);
      break;
    }
    case 13:
      stack->Pop();
      stack->Push(device->FramesPerSecond());
      break;
    default:  // 0 and 3
      stack->Pop();
      break;
  }
  return 1;
}

}  // namespace natives
