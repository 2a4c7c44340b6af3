// Packing a decoded picture into runs, and the run-length sprite loop.
#include "graphics/sprite_runs.h"

#include <cstring>

#include "graphics/frame.h"
#include "graphics/pixel_ops.h"

namespace gfx {
namespace {

enum class Coverage { Transparent, Opaque, Partial };

Coverage CoverageOf(uint8_t alpha) {
  if (alpha == 0) return Coverage::Transparent;
  return alpha == 255 ? Coverage::Opaque : Coverage::Partial;
}

// dst weighted by rim.weight, plus the picture's share: the same sums as MixChannels, three
// channels at once in 16-bit lanes of one word. Each lane's product is at most 255 * 255, so no
// lane carries into the next, and (x + 1 + (x >> 8)) >> 8 is x / 255 exactly in that range.
template <PixelFormat F>
inline DisplayPixel BlendRim(DisplayPixel dst, const SpriteRuns::Rim& rim) {
  using T = FormatTraits<F>;
  constexpr uint64_t kLanes = 0x000000FF00FF00FFull;
  uint64_t lanes = uint64_t{T::kRed.Get(dst)} | uint64_t{T::kGreen.Get(dst)} << 16 |
                   uint64_t{T::kBlue.Get(dst)} << 32;
  lanes *= rim.weight;
  lanes = ((lanes + 0x0000000100010001ull + ((lanes >> 8) & kLanes)) >> 8) & kLanes;
  const auto mixed = static_cast<DisplayPixel>((lanes & 0xFF) << T::kRed.shift |
                                               ((lanes >> 16) & 0xFF) << T::kGreen.shift |
                                               (lanes >> 32) << T::kBlue.shift);
  return mixed + rim.term;
}

}  // namespace

template <PixelFormat F>
void SpriteRuns::PackPicture(const CSurface& surface, SpriteRuns& runs) {
  using Pixel = typename FormatTraits<F>::Storage;
  const uint32_t width = surface.width;
  const uint8_t* rgba = surface.decoder.Rgba();
  std::vector<Pixel> opaque;
  for (uint32_t r = 0; r < surface.height; ++r) {
    runs.rows_.push_back({static_cast<uint32_t>(runs.segments_.size()),
                          static_cast<uint32_t>(opaque.size()),
                          static_cast<uint32_t>(runs.rim_.size())});
    const uint8_t* row = rgba + (size_t{surface.height} - 1 - r) * width * 4;
    const size_t count_at = runs.segments_.size();
    runs.segments_.push_back(0);
    uint32_t c = 0;
    auto run_of = [&](Coverage kind) {
      const uint32_t start = c;
      while (c < width && CoverageOf(row[c * 4 + 3]) == kind)
        ++c;
      return static_cast<uint16_t>(c - start);
    };
    while (c < width) {
      const uint16_t skip = run_of(Coverage::Transparent);
      if (c == width) break;  // a trailing transparent run needs no segment
      const uint32_t opaque_start = c;
      const uint16_t solid = run_of(Coverage::Opaque);
      for (uint32_t i = opaque_start; i < c; ++i) {
        const uint8_t* p = row + i * 4;
        opaque.push_back(static_cast<Pixel>(Pack<F>(p[0], p[1], p[2])));
      }
      const uint32_t partial_start = c;
      const uint16_t partial = run_of(Coverage::Partial);
      for (uint32_t i = partial_start; i < c; ++i) {
        const uint8_t* p = row + i * 4;
        // The picture's share is MixChannels of black and its colour.
        runs.rim_.push_back({MixChannels<F>(0, Pack<F>(p[0], p[1], p[2]), p[3]), 255u - p[3]});
      }
      runs.segments_.insert(runs.segments_.end(), {skip, solid, partial});
      ++runs.segments_[count_at];
    }
  }
  runs.opaque_.resize((opaque.size() * sizeof(Pixel) + 3) / 4);
  if (!opaque.empty())
    std::memcpy(runs.opaque_.data(), opaque.data(), opaque.size() * sizeof(Pixel));
}

std::unique_ptr<SpriteRuns> SpriteRuns::Build(const CSurface& surface) {
  if (!surface.HasDecodedImage()) return nullptr;
  auto runs = std::make_unique<SpriteRuns>();
  runs->format_ = DisplayFormat();
  switch (runs->format_) {
    case PixelFormat::Rgb555:
      PackPicture<PixelFormat::Rgb555>(surface, *runs);
      break;
    case PixelFormat::Rgb565:
      PackPicture<PixelFormat::Rgb565>(surface, *runs);
      break;
    case PixelFormat::Rgb888:
      PackPicture<PixelFormat::Rgb888>(surface, *runs);
      break;
    default:
      return nullptr;
  }
  return runs;
}

template <PixelFormat F>
void SpriteRuns::DrawRows(const BlitPlan& plan) const {
  using Pixel = typename FormatTraits<F>::Storage;
  Pixel* const target = static_cast<Pixel*>(DrawTarget());
  const auto* const opaque_base = reinterpret_cast<const Pixel*>(opaque_.data());
  for (int32_t r = plan.first_row; r < plan.end_row; ++r) {
    const RowStart& start = rows_[r];
    Pixel* out = target + (int64_t{plan.iy} + r) * kFrameWidth + plan.ix;
    const uint16_t* segment = segments_.data() + start.segment;
    const Pixel* opaque = opaque_base + start.opaque;
    const Rim* rim = rim_.data() + start.rim;
    for (uint32_t n = *segment++; n > 0; --n, segment += 3) {
      out += segment[0];
      std::memcpy(out, opaque, size_t{segment[1]} * sizeof(Pixel));
      out += segment[1];
      opaque += segment[1];
      for (const Rim* end = rim + segment[2]; rim < end; ++rim, ++out) {
        *out = static_cast<Pixel>(BlendRim<F>(*out, *rim));
      }
    }
  }
}

bool SpriteRuns::Draw(const CSurface& surface, const BlitPlan& plan) const {
  if (!plan.unscaled || surface.mirrorX || surface.mirrorY || plan.first_col != 0 ||
      plan.end_col != surface.width || format_ != DisplayFormat()) {
    return false;
  }
  switch (format_) {
    case PixelFormat::Rgb555:
      DrawRows<PixelFormat::Rgb555>(plan);
      return true;
    case PixelFormat::Rgb565:
      DrawRows<PixelFormat::Rgb565>(plan);
      return true;
    case PixelFormat::Rgb888:
      DrawRows<PixelFormat::Rgb888>(plan);
      return true;
    default:
      return false;
  }
}

}  // namespace gfx
