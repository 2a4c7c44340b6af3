// The surface records of one run: the pictures behind the hosted program's sprites (native class
// ZvSurface, 25), loaded from BMP files or resource entries, moved, drawn, keyed and hit-tested.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/pixel_ops.h"
#include "vm/state_stream.h"
#include "vm/value.h"

namespace gfx {
struct CSurface;
}

namespace natives {

// The pictures of one run's surface objects. An object's one payload word holds its record's
// number (position plus one); a record goes when its object is collected (the heap's release
// hook) or loaded again, and its number is given to the next record made.
class SurfaceRecords {
 public:
  SurfaceRecords();
  ~SurfaceRecords();
  SurfaceRecords(const SurfaceRecords&) = delete;
  SurfaceRecords& operator=(const SurfaceRecords&) = delete;

  uint32_t Add(std::unique_ptr<gfx::CSurface> record);
  // Nothing for a number that names no record.
  void Release(vm::Word number);
  gfx::CSurface* Find(uint32_t number) const;

  // The most records held at once (the table's slots), and the records released so far.
  size_t SlotCount() const { return records_.size(); }

  // The records in a saved state, by number, with the numbers free for reuse in their order.
  void SaveState(vm::StateWriter& out) const;
  void LoadState(vm::StateReader& in, const gfx::PixelOps& ops);
  uint64_t ReleasedCount() const { return released_; }

 private:
  std::vector<std::unique_ptr<gfx::CSurface>> records_;
  std::vector<uint32_t> free_numbers_;
  uint64_t released_ = 0;
};

}  // namespace natives
