// Packing a decoded picture into runs, and the run-length sprite loop.
#include "graphics/sprite_runs.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "graphics/screen.h"

namespace gfx {
namespace {

enum class Coverage { Transparent, Opaque, Partial };

Coverage CoverageOf(uint8_t alpha) {
  if (alpha == 0) return Coverage::Transparent;
  return alpha == 255 ? Coverage::Opaque : Coverage::Partial;
}

// For channels of up to 6 bits (the 16-bit formats), c * w / 255 equals (c * m) >> 12 for every
// c and a multiplier m of the weight w; the smallest exact one is kept per weight. As
// ((c << 4) * m) >> 16 it is one 16-bit high multiply.
constexpr bool ExactFor6Bits(uint32_t w, uint32_t m) {
  for (uint32_t c = 0; c < 64; ++c) {
    if ((c * m) >> 12 != c * w / 255) return false;
  }
  return true;
}

constexpr std::array<uint16_t, 256> SixBitMultipliers() {
  std::array<uint16_t, 256> m{};
  for (uint32_t w = 0; w < 256; ++w) {
    uint32_t candidate = (w << 12) / 255;
    while (!ExactFor6Bits(w, candidate))
      ++candidate;
    m[w] = static_cast<uint16_t>(candidate);
  }
  return m;
}

constexpr std::array<uint16_t, 256> kSixBitMultipliers = SixBitMultipliers();

template <PixelFormat F>
constexpr bool kNarrowChannels = FormatTraits<F>::kGreen.bits <= 6;

// The factor a rim pixel keeps: the multiplier for narrow channels, else the weight itself.
template <PixelFormat F>
uint16_t RimFactor(uint32_t weight) {
  return kNarrowChannels<F> ? kSixBitMultipliers[weight] : static_cast<uint16_t>(weight);
}

// (channel c of dst) * weight / 255, in place. 8-bit channels use 16-bit arithmetic, where
// the product is at most 255 * 255 and (x + 1 + (x >> 8)) >> 8 is x / 255 exactly.
template <PixelFormat F, typename Pixel>
inline Pixel ScaleChannel(Pixel dst, Channel c, uint16_t factor) {
  const auto value = static_cast<uint16_t>((dst >> c.shift) & c.Max());
  uint16_t scaled;
  if constexpr (kNarrowChannels<F>) {
    scaled = static_cast<uint16_t>((uint32_t{static_cast<uint16_t>(value << 4)} * factor) >> 16);
  } else {
    const auto x = static_cast<uint16_t>(value * factor);
    scaled = static_cast<uint16_t>(static_cast<uint16_t>(x + 1 + (x >> 8)) >> 8);
  }
  return static_cast<Pixel>(Pixel{scaled} << c.shift);
}

// Blends n rim pixels whose frame pixels are in pixels, in place: the same sums as
// MixChannels. A plain loop over arrays, which the compiler turns into vector code.
template <PixelFormat F, typename Pixel>
void BlendBatch(Pixel* pixels, const uint16_t* factors, const uint32_t* terms, size_t n) {
  using T = FormatTraits<F>;
  for (size_t i = 0; i < n; ++i) {
    const Pixel d = pixels[i];
    pixels[i] = static_cast<Pixel>((ScaleChannel<F>(d, T::kRed, factors[i]) |
                                    ScaleChannel<F>(d, T::kGreen, factors[i]) |
                                    ScaleChannel<F>(d, T::kBlue, factors[i])) +
                                   static_cast<Pixel>(terms[i]));
  }
}

}  // namespace

template <PixelFormat F>
void SpriteRuns::PackPicture(const CSurface& surface, SpriteRuns& runs) {
  using Pixel = typename FormatTraits<F>::Storage;
  const uint32_t width = surface.width;
  const uint8_t* rgba = surface.picture.rgba.get();
  std::vector<Pixel> opaque;
  auto row_start = [&] {
    return RowStart{static_cast<uint32_t>(runs.segments_.size()),
                    static_cast<uint32_t>(opaque.size()),
                    static_cast<uint32_t>(runs.rim_offset_.size())};
  };
  for (uint32_t r = 0; r < surface.height; ++r) {
    runs.rows_.push_back(row_start());
    const uint8_t* row = rgba + (size_t{surface.height} - 1 - r) * width * 4;
    const size_t count_at = runs.segments_.size();
    runs.segments_.push_back(0);
    uint32_t c = 0;
    while (c < width) {
      // Pass transparent and partial pixels, noting the partial ones as rim pixels.
      const uint32_t gap_start = c;
      for (; c < width && CoverageOf(row[c * 4 + 3]) != Coverage::Opaque; ++c) {
        const uint8_t* p = row + c * 4;
        if (p[3] == 0) continue;
        runs.rim_offset_.push_back(static_cast<int32_t>(r * kFrameWidth + c));
        runs.rim_factor_.push_back(RimFactor<F>(255u - p[3]));
        // The picture's share is MixChannels of black and its colour.
        runs.rim_term_.push_back(MixChannels<F>(0, Pack<F>(p[0], p[1], p[2]), p[3]));
      }
      if (c == width) break;  // nothing left to copy in this row
      const uint32_t opaque_start = c;
      for (; c < width && CoverageOf(row[c * 4 + 3]) == Coverage::Opaque; ++c) {
        const uint8_t* p = row + c * 4;
        opaque.push_back(static_cast<Pixel>(Pack<F>(p[0], p[1], p[2])));
      }
      runs.segments_.insert(runs.segments_.end(), {static_cast<uint16_t>(opaque_start - gap_start),
                                                   static_cast<uint16_t>(c - opaque_start)});
      ++runs.segments_[count_at];
    }
  }
  runs.rows_.push_back(row_start());
  // Never empty, so the copy of a zero-length run still has a valid source.
  runs.opaque_.resize((opaque.size() * sizeof(Pixel) + 3) / 4 + 1);
  if (!opaque.empty()) {
    std::memcpy(runs.opaque_.data(), opaque.data(), opaque.size() * sizeof(Pixel));
  }
}

std::unique_ptr<SpriteRuns> SpriteRuns::Build(const CSurface& surface) {
  if (!surface.HasDecodedImage()) return nullptr;
  auto runs = std::make_unique<SpriteRuns>();
  runs->format_ = surface.format;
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
void SpriteRuns::DrawRows(void* target, const BlitPlan& plan) const {
  using Pixel = typename FormatTraits<F>::Storage;
  Pixel* const corner = static_cast<Pixel*>(target) + int64_t{plan.iy} * kFrameWidth + plan.ix;
  const auto* const opaque_base = reinterpret_cast<const Pixel*>(opaque_.data());
  for (int32_t r = plan.first_row; r < plan.end_row; ++r) {
    const RowStart& start = rows_[r];
    Pixel* out = corner + int64_t{r} * kFrameWidth;
    const uint16_t* segment = segments_.data() + start.segment;
    const Pixel* opaque = opaque_base + start.opaque;
    for (uint32_t n = *segment++; n > 0; --n, segment += 2) {
      out += segment[0];
      std::memcpy(out, opaque, size_t{segment[1]} * sizeof(Pixel));
      out += segment[1];
      opaque += segment[1];
    }
  }
  // The rim: gathered into a small buffer, blended there as one batch, scattered back.
  constexpr size_t kBatch = 128;
  Pixel batch[kBatch];
  const uint32_t end = rows_[plan.end_row].rim;
  for (uint32_t first = rows_[plan.first_row].rim; first < end; first += kBatch) {
    const size_t n = std::min<size_t>(kBatch, end - first);
    const int32_t* offsets = rim_offset_.data() + first;
    for (size_t i = 0; i < n; ++i)
      batch[i] = corner[offsets[i]];
    BlendBatch<F>(batch, rim_factor_.data() + first, rim_term_.data() + first, n);
    for (size_t i = 0; i < n; ++i)
      corner[offsets[i]] = batch[i];
  }
}

bool SpriteRuns::Draw(void* target, const CSurface& surface, const BlitPlan& plan) const {
  if (!plan.unscaled || surface.mirrorX || surface.mirrorY || plan.first_col != 0 ||
      plan.end_col != surface.width || format_ != surface.format) {
    return false;
  }
  switch (format_) {
    case PixelFormat::Rgb555:
      DrawRows<PixelFormat::Rgb555>(target, plan);
      return true;
    case PixelFormat::Rgb565:
      DrawRows<PixelFormat::Rgb565>(target, plan);
      return true;
    case PixelFormat::Rgb888:
      DrawRows<PixelFormat::Rgb888>(target, plan);
      return true;
    default:
      return false;
  }
}

}  // namespace gfx
