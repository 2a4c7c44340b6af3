// ZvSurface (class 25). A surface object's one payload word names its surface record: the
// records live outside the heap in the run's SurfaceRecords, and the word holds the record's
// position in it plus one. A word that names no record (a fresh object) makes the drawing
// methods do nothing and the hit test miss. A record lives as long as its object: it is released
// when the collector frees the object, or when the object loads another picture.
//
//   0 receiver                        nothing
//   1 object, file name               load a BMP file
//   2 object, resource name, entry    load a resource entry
//   3 object                          draw at the surface's position, frame 0
//   4 object, x, y                    move to (x, y) times the display scale
//   5 object                          colour key := bottom-left pixel
//   6 object, x, y                    push 1 when (x, y) hits the surface, else 0
#include "natives/zv_surface.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/blitter.h"
#include "graphics/screen.h"
#include "heap/heap.h"
#include "natives/device.h"
#include "resources/bmp_loader.h"
#include "resources/resource_file.h"
#include "vm/errors.h"
#include "vm/stack.h"

namespace natives {
namespace {

// The payload word of a surface object.
uint8_t* ObjectWord(heap::CHeap& heap, vm::Word object) {
  if (!vm::IsHeapReference(object)) heap.Resolve(object);  // raises for a non-reference
  return heap.CheckedPayload(object);
}

gfx::CSurface* RecordOf(const SurfaceRecords& records, heap::CHeap& heap, vm::Word object) {
  uint32_t n = 0;
  std::memcpy(&n, ObjectWord(heap, object), 4);
  return records.Find(n);
}

}  // namespace

SurfaceRecords::SurfaceRecords() = default;
SurfaceRecords::~SurfaceRecords() = default;

void SurfaceRecords::Release(vm::Word n) {
  if (n < 1 || n > records_.size() || !records_[n - 1]) return;
  records_[n - 1].reset();
  free_numbers_.push_back(n);
  ++released_;
}

uint32_t SurfaceRecords::Add(std::unique_ptr<gfx::CSurface> record) {
  if (free_numbers_.empty()) {
    records_.push_back(std::move(record));
    return static_cast<uint32_t>(records_.size());
  }
  const uint32_t n = free_numbers_.back();
  free_numbers_.pop_back();
  records_[n - 1] = std::move(record);
  return n;
}

gfx::CSurface* SurfaceRecords::Find(uint32_t n) const {
  return n >= 1 && n <= records_.size() ? records_[n - 1].get() : nullptr;
}

int32_t ZvSurface::Invoke(uint8_t method_id) {
  device->Screen().EnsureOpen();
  switch (method_id) {
    case 0:
      stack->Pop();
      break;
    case 1:
    case 2: {
      const vm::Word entry = method_id == 2 ? stack->Pop() : 0;
      const vm::Word name_word = stack->Pop();
      const vm::Word object = stack->Pop();
      const std::string name(heap->TextAt(name_word));
      // The object is off the stack while the picture loads: it stays alive should anything
      // collect.
      std::unique_ptr<heap::PinScope> pin;
      if (vm::IsHeapReference(object) && heap->IsLive(object & vm::kPayloadMask)) {
        pin = std::make_unique<heap::PinScope>(*heap, object & vm::kPayloadMask);
      }
      auto record = std::make_unique<gfx::CSurface>();
      const res::GameFiles files{device->GameFolder(),
                                 [this](std::string_view caption, std::string_view text) {
                                   device->ShowMessage(caption, text);
                                 }};
      if (method_id == 1) {
        res::LoadBmpImage(*record, device->Screen().Ops(), name, 0, files);
      } else {
        res::LoadResourceImage(*record, device->Screen().Ops(), name, 0, entry, files);
      }
      record->blendMode = gfx::BlendMode::Normal;
      uint8_t* word = ObjectWord(*heap, object);
      // A record of an earlier load is named by nothing else once the word changes.
      SurfaceRecords& records = device->Surfaces();
      uint32_t old = 0;
      std::memcpy(&old, word, 4);
      records.Release(old);
      const uint32_t n = records.Add(std::move(record));
      std::memcpy(word, &n, 4);
      heap->WatchRelease(object & vm::kPayloadMask,
                         [&records](vm::Word number) { records.Release(number); });
      break;
    }
    case 3:
    case 5: {
      gfx::CSurface* surface = RecordOf(device->Surfaces(), *heap, stack->Pop());
      if (surface == nullptr) break;
      if (method_id == 3) {
        gfx::DrawSurface(device->Screen(), *surface, surface->x, surface->y, 0);
      } else {
        gfx::TakeColorKey(*surface, 0, 0);
      }
      break;
    }
    case 4:
    case 6: {
      const int32_t y = vm::DecodeInt(stack->Pop());
      const int32_t x = vm::DecodeInt(stack->Pop());
      gfx::CSurface* surface = RecordOf(device->Surfaces(), *heap, stack->Pop());
      if (method_id == 4) {
        if (surface == nullptr) break;
        surface->x = static_cast<float>(gfx::kDisplayScale) * static_cast<float>(x);
        surface->y = static_cast<float>(gfx::kDisplayScale) * static_cast<float>(y);
      } else {
        const bool hit = surface != nullptr &&
                         gfx::HitTest(*surface, x * gfx::kDisplayScale, y * gfx::kDisplayScale, 0);
        stack->Push(hit ? 1 : 0);
      }
      break;
    }
    default:
      break;
  }
  return 1;
}

}  // namespace natives
