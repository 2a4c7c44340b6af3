// ZvSurface (class 25). A surface object's one payload word names its surface record: the
// records live outside the heap in the run's SurfaceRecords, and the word holds the record's
// position in it plus one. A word that names no record (a fresh object) makes the drawing
// methods do nothing and the hit test miss. A record lives as long as its object: it is released
// when the collector frees the object, or when the object loads another picture.
//
// Every method, one without a row too, first makes sure that a frame exists to draw into.
#include "natives/zv_surface.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/blitter.h"
#include "graphics/screen.h"
#include "heap/heap.h"
#include "natives/device.h"
#include "natives/native_args.h"
#include "natives/native_table.h"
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

enum class Source : bool { kBmpFile, kResource };

// Loads a picture into the object's record: object, name (and entry for a resource) come off the
// stack first.
void Load(NativeCall& call, Source source) {
  gfx::Screen& screen = call.device.Screen();
  screen.EnsureOpen();
  heap::CHeap& heap = call.heap;
  const vm::Word entry = source == Source::kResource ? call.stack.Pop() : 0;
  const vm::Word name_word = call.stack.Pop();
  const vm::Word object = call.stack.Pop();
  const std::string name(heap.TextAt(name_word));
  // The object is off the stack while the picture loads: it stays alive should anything
  // collect.
  std::unique_ptr<heap::PinScope> pin;
  if (vm::IsHeapReference(object) && heap.IsLive(object & vm::kPayloadMask)) {
    pin = std::make_unique<heap::PinScope>(heap, object & vm::kPayloadMask);
  }
  auto record = std::make_unique<gfx::CSurface>();
  const res::GameFiles files{call.device.GameFolder(),
                             [&call](std::string_view caption, std::string_view text) {
                               call.device.ShowMessage(caption, text);
                             },
                             [&call](std::string_view line) { call.device.Report(line); }};
  if (source == Source::kBmpFile) {
    res::LoadBmpImage(*record, screen.Ops(), name, 0, files);
  } else {
    res::LoadResourceImage(*record, screen.Ops(), name, 0, entry, files);
  }
  record->blendMode = gfx::BlendMode::Normal;
  uint8_t* word = ObjectWord(heap, object);
  // A record of an earlier load is named by nothing else once the word changes.
  SurfaceRecords& records = call.device.Surfaces();
  uint32_t old = 0;
  std::memcpy(&old, word, 4);
  records.Release(old);
  const uint32_t n = records.Add(std::move(record));
  std::memcpy(word, &n, 4);
  heap.WatchRelease(object & vm::kPayloadMask,
                    [&records](vm::Word number) { records.Release(number); });
}

// The record of the object on top, which goes; null when the object names none.
gfx::CSurface* PopRecord(NativeCall& call) {
  return RecordOf(call.device.Surfaces(), call.heap, call.stack.Pop());
}

// A point (x, y) in logical pixels and the object below it come off the stack.
struct Point {
  gfx::CSurface* surface;
  int32_t x;
  int32_t y;
};
Point PopPoint(NativeCall& call) {
  const int32_t y = IntOf(call, call.stack.Pop());
  const int32_t x = IntOf(call, call.stack.Pop());
  return {PopRecord(call), x, y};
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

void SurfaceRecords::SaveState(vm::StateWriter& out) const {
  out.U32(static_cast<uint32_t>(records_.size()));
  for (const auto& record : records_) {
    out.Bool(record != nullptr);
    if (record) gfx::SaveSurface(out, *record);
  }
  out.U32(static_cast<uint32_t>(free_numbers_.size()));
  for (uint32_t n : free_numbers_)
    out.U32(n);
  out.U64(released_);
}

void SurfaceRecords::LoadState(vm::StateReader& in, const gfx::PixelOps& ops) {
  records_.clear();
  free_numbers_.clear();
  // Each record takes at least a few bytes of the state, which bounds the count.
  const uint32_t count = in.U32();
  if (count > in.Left()) {
    in.Fail("more surface records than the state holds");
    return;
  }
  records_.resize(count);
  for (auto& record : records_) {
    if (!in.Ok()) return;
    if (!in.Bool()) continue;
    record = std::make_unique<gfx::CSurface>();
    gfx::LoadSurface(in, *record, ops);
  }
  // The free numbers are exactly the empty slots, once each.
  const uint32_t free_count = in.U32();
  std::vector<uint8_t> seen(count, 0);
  size_t empty = 0;
  for (const auto& record : records_)
    empty += record ? 0 : 1;
  if (free_count != empty) {
    in.Fail("the free surface numbers do not add up");
    return;
  }
  for (uint32_t i = 0; i < free_count && in.Ok(); ++i) {
    const uint32_t n = in.U32();
    if (n < 1 || n > count || records_[n - 1] || seen[n - 1]) {
      in.Fail("a free surface number is not free");
      return;
    }
    seen[n - 1] = 1;
    free_numbers_.push_back(n);
  }
  released_ = in.U64();
}

gfx::CSurface* SurfaceRecords::Find(uint32_t n) const {
  return n >= 1 && n <= records_.size() ? records_[n - 1].get() : nullptr;
}

void SurfaceOther(NativeCall& call) {
  call.device.Screen().EnsureOpen();
}

void SurfaceInit(NativeCall& call) {
  call.device.Screen().EnsureOpen();
  call.stack.Pop();
}

void SurfaceLoadBmp(NativeCall& call) {
  Load(call, Source::kBmpFile);
}

void SurfaceLoadResource(NativeCall& call) {
  Load(call, Source::kResource);
}

// At the surface's position, frame 0.
void SurfaceDraw(NativeCall& call) {
  call.device.Screen().EnsureOpen();
  if (gfx::CSurface* surface = PopRecord(call))
    gfx::DrawSurface(call.device.Screen(), *surface, surface->x, surface->y, 0);
}

// The position becomes (x, y) times the display scale.
void SurfaceMoveTo(NativeCall& call) {
  call.device.Screen().EnsureOpen();
  const Point p = PopPoint(call);
  if (p.surface == nullptr) return;
  p.surface->x = static_cast<float>(gfx::kDisplayScale) * static_cast<float>(p.x);
  p.surface->y = static_cast<float>(gfx::kDisplayScale) * static_cast<float>(p.y);
}

// The colour key becomes the bottom-left pixel's colour.
void SurfaceTakeColorKey(NativeCall& call) {
  call.device.Screen().EnsureOpen();
  if (gfx::CSurface* surface = PopRecord(call)) gfx::TakeColorKey(*surface, 0, 0);
}

// 1 when (x, y) hits the surface, else 0.
void SurfaceHitTest(NativeCall& call) {
  call.device.Screen().EnsureOpen();
  const Point p = PopPoint(call);
  const bool hit = p.surface != nullptr &&
                   gfx::HitTest(*p.surface, p.x * gfx::kDisplayScale, p.y * gfx::kDisplayScale, 0);
  PushInt(call, hit ? 1 : 0);
}

}  // namespace natives
