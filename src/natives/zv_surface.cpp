// ZvSurface (class 25). A surface object's one payload word names its surface record: the
// records live outside the heap in a table of this file, and the word holds the record's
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
#include "graphics/process_screen.h"
#include "heap/heap.h"
#include "natives/host.h"
#include "resources/bmp_loader.h"
#include "resources/resource_file.h"
#include "vm/errors.h"
#include "vm/stack.h"
#include "vm/vm.h"

namespace natives {
namespace {

// The records, by number minus one. A record goes when its object is collected (the heap's
// release hook) or loaded again; its slot is given to the next record made. Used under the VM
// lock only.
struct RecordTable {
  std::vector<std::unique_ptr<gfx::CSurface>> records;
  std::vector<uint32_t> free_numbers;
  uint64_t released = 0;
};

RecordTable& Table() {
  static RecordTable table;
  return table;
}

void ReleaseRecord(vm::Word n) {
  RecordTable& table = Table();
  if (n < 1 || n > table.records.size() || !table.records[n - 1]) return;
  table.records[n - 1].reset();
  table.free_numbers.push_back(n);
  ++table.released;
}

uint32_t AddRecord(std::unique_ptr<gfx::CSurface> record) {
  RecordTable& table = Table();
  if (table.free_numbers.empty()) {
    table.records.push_back(std::move(record));
    return static_cast<uint32_t>(table.records.size());
  }
  const uint32_t n = table.free_numbers.back();
  table.free_numbers.pop_back();
  table.records[n - 1] = std::move(record);
  return n;
}

// Messages of a run without a host go nowhere; files are looked up in the working directory.
class SilentHost : public Host {
 public:
  void ShowMessage(std::string_view, std::string_view) override {}
};

// The payload word of a surface object.
uint8_t* ObjectWord(heap::CHeap& heap, vm::Word object) {
  if (!vm::IsHeapReference(object)) heap.Resolve(object);  // raises for a non-reference
  return heap.CheckedPayload(object);
}

gfx::CSurface* RecordOf(heap::CHeap& heap, vm::Word object) {
  uint32_t n = 0;
  std::memcpy(&n, ObjectWord(heap, object), 4);
  auto& records = Table().records;
  return n >= 1 && n <= records.size() ? records[n - 1].get() : nullptr;
}

}  // namespace

size_t ZvSurface::RecordSlotCount() {
  return Table().records.size();
}

uint64_t ZvSurface::ReleasedRecordCount() {
  return Table().released;
}

int32_t ZvSurface::Invoke(uint8_t method_id) {
  gfx::ProcessScreen().EnsureOpen();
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
      // The object is off the stack while the load runs unlocked: keep it alive.
      std::unique_ptr<heap::PinScope> pin;
      if (vm::IsHeapReference(object) && heap->IsLive(object & vm::kPayloadMask)) {
        pin = std::make_unique<heap::PinScope>(*heap, object & vm::kPayloadMask);
      }
      auto record = std::make_unique<gfx::CSurface>();
      {
        // Files and message boxes block only this thread.
        vm::VmUnlockScope unlocked(vm->Lock());
        SilentHost silent;
        Host& host = vm->GetHost() ? *vm->GetHost() : silent;
        const res::GameFiles files{host.GameFolder(),
                                   [&host](std::string_view caption, std::string_view text) {
                                     host.ShowMessage(caption, text);
                                   }};
        if (method_id == 1) {
          res::LoadBmpImage(*record, gfx::ProcessScreen().Ops(), name, 0, files);
        } else {
          res::LoadResourceImage(*record, gfx::ProcessScreen().Ops(), name, 0, entry, files);
        }
      }
      record->blendMode = gfx::BlendMode::Normal;
      uint8_t* word = ObjectWord(*heap, object);
      // A record of an earlier load is named by nothing else once the word changes.
      uint32_t old = 0;
      std::memcpy(&old, word, 4);
      ReleaseRecord(old);
      const uint32_t n = AddRecord(std::move(record));
      std::memcpy(word, &n, 4);
      heap->WatchRelease(object & vm::kPayloadMask, ReleaseRecord);
      break;
    }
    case 3:
    case 5: {
      gfx::CSurface* surface = RecordOf(*heap, stack->Pop());
      if (surface == nullptr) break;
      if (method_id == 3) {
        gfx::DrawSurface(gfx::ProcessScreen(), *surface, surface->x, surface->y, 0);
      } else {
        gfx::TakeColorKey(*surface, 0, 0);
      }
      break;
    }
    case 4:
    case 6: {
      const int32_t y = vm::DecodeInt(stack->Pop());
      const int32_t x = vm::DecodeInt(stack->Pop());
      gfx::CSurface* surface = RecordOf(*heap, stack->Pop());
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
