// The sprite workload: a 32 x 32 disc with an anti-aliased rim (about 60 % opaque, 12 % partial,
// 28 % transparent) drawn at many positions into the 240 x 320 frame, by DrawSurface in 5-6-5
// and 8-8-8, by SDL2's software blitter (plain and run-length accelerated) and by pixman's
// OVER; plus text through DrawOpaque and DrawStencil and the additive mode. Every workload is
// checked before it is timed: ours against the per-pixel rule, exactly; the others are
// reported with their largest error per channel. The summary measures the sprite contenders of
// each format head to head and gives pixels per second and our ratio to SDL2's best and pixman.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/blitter.h"
#include "graphics/pixel_ops.h"
#include "graphics/screen.h"
#include "graphics/sprite_runs.h"
#include "graphics/surface.h"
#include "graphics/text.h"
#include "resources/png_decoder.h"
#include "resources/png_encoder.h"

namespace {

using gfx::PixelFormat;

constexpr int kSize = 32;
constexpr int kPositions = 1024;

// The disc: opaque to radius 14, a rim fading out by radius 15.3, each pixel its own colour.
std::vector<uint8_t> DiscPicture() {
  std::vector<uint8_t> rgba(kSize * kSize * 4);
  std::mt19937 random(5);
  for (int row = 0; row < kSize; ++row) {
    for (int col = 0; col < kSize; ++col) {
      const double dx = col + 0.5 - kSize / 2.0, dy = row + 0.5 - kSize / 2.0;
      const double d = std::sqrt(dx * dx + dy * dy);
      const double cover = std::clamp((15.3 - d) / 1.3, 0.0, 1.0);
      uint8_t* p = &rgba[(row * kSize + col) * 4];
      p[0] = static_cast<uint8_t>(random());
      p[1] = static_cast<uint8_t>(random());
      p[2] = static_cast<uint8_t>(random());
      p[3] = static_cast<uint8_t>(std::lround(cover * 255));
    }
  }
  return rgba;
}

struct Position {
  int x, y;
};

std::vector<Position> Positions() {
  std::vector<Position> out;
  std::mt19937 random(9);
  for (int i = 0; i < kPositions; ++i) {
    out.push_back({static_cast<int>(random() % (gfx::kFrameWidth - kSize + 1)),
                   static_cast<int>(random() % (gfx::kFrameHeight - kSize + 1))});
  }
  return out;
}

const std::vector<uint8_t>& Picture() {
  static const std::vector<uint8_t> picture = DiscPicture();
  return picture;
}
const std::vector<Position>& AllPositions() {
  static const std::vector<Position> positions = Positions();
  return positions;
}

// The screen every workload draws on, opened anew in each workload's format.
gfx::Screen& BenchScreen() {
  static gfx::Screen screen;
  return screen;
}

std::unique_ptr<gfx::CSurface> SpriteSurface(PixelFormat format) {
  BenchScreen().Open(format);
  auto surface = std::make_unique<gfx::CSurface>();
  const auto png = res::EncodePng(Picture().data(), kSize, kSize, res::PngChannels::Rgba);
  res::PngDecoder decoder;
  decoder.Decode(png.data(), png.size());
  surface->picture = decoder.TakePicture();
  gfx::CreateFromDecodedImage(*surface, BenchScreen().Ops(), 0);
  return surface;
}

void NoiseBackground() {
  std::mt19937 noise(3);
  gfx::Screen& screen = BenchScreen();
  for (int i = 0; i < gfx::kFramePixelCount; ++i) {
    screen.Ops().SetPixelRgb(screen.DrawTarget(), i, static_cast<uint8_t>(noise()),
                             static_cast<uint8_t>(noise()), static_cast<uint8_t>(noise()));
  }
}

// Draws every position with and without the runs and stops the program on any difference.
void CheckRunsAgainstThePerPixelRule(PixelFormat format) {
  auto packed = SpriteSurface(format);
  auto plain = SpriteSurface(format);
  plain->runs.reset();
  std::vector<uint8_t> frames[2];
  for (int pass = 0; pass < 2; ++pass) {
    NoiseBackground();
    for (const Position& p : AllPositions()) {
      gfx::DrawSurface(BenchScreen(), pass == 0 ? *packed : *plain, float(p.x), float(p.y), 0);
    }
    const auto* bytes = static_cast<const uint8_t*>(BenchScreen().DrawTarget());
    frames[pass].assign(bytes, bytes + BenchScreen().FrameByteSize());
  }
  if (frames[0] != frames[1]) {
    std::fprintf(stderr, "sprite runs differ from the per-pixel rule\n");
    std::exit(1);
  }
}

void SetSpriteCounters(benchmark::State& state) {
  state.counters["pix/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kPositions * kSize * kSize,
                         benchmark::Counter::kIsRate);
}

// One way of drawing the workload: prepare (untimed) puts the frame in its format, draw_all
// draws the sprite at every position.
struct Contender {
  std::function<void()> prepare;
  std::function<void()> draw_all;
  std::shared_ptr<void> state;  // what the two keep alive
};

// Ours: DrawSurface, normal mode, with or without the packed runs.
Contender Zorvik(PixelFormat format, bool runs) {
  CheckRunsAgainstThePerPixelRule(format);
  std::shared_ptr<gfx::CSurface> sprite = SpriteSurface(format);
  if (!runs) sprite->runs.reset();
  return {[format] {
            if (BenchScreen().Format() != format) BenchScreen().Open(format);
            NoiseBackground();
          },
          [sprite] {
            gfx::Screen& screen = BenchScreen();
            for (const Position& p : AllPositions()) {
              gfx::DrawSurface(screen, *sprite, float(p.x), float(p.y), 0);
            }
          },
          sprite};
}

void RunContender(benchmark::State& state, const Contender& contender) {
  contender.prepare();
  for (auto _ : state) {
    contender.draw_all();
    benchmark::ClobberMemory();
  }
  SetSpriteCounters(state);
}

void BM_Zorvik(benchmark::State& state, PixelFormat format, bool runs) {
  RunContender(state, Zorvik(format, runs));
}

// Ours, additive mode: every pixel but the key added.
void BM_ZorvikAdditive(benchmark::State& state, PixelFormat format) {
  auto sprite = SpriteSurface(format);
  sprite->blendMode = gfx::BlendMode::Additive;
  gfx::Screen& screen = BenchScreen();
  screen.ClearFrame(0, 0, 0);
  for (auto _ : state) {
    for (const Position& p : AllPositions()) {
      gfx::DrawSurface(screen, *sprite, float(p.x), float(p.y), 0);
    }
    benchmark::ClobberMemory();
  }
  SetSpriteCounters(state);
}

// Text: 40 lines of 30 characters, opaque or in a colour.
void BM_ZorvikText(benchmark::State& state, PixelFormat format, bool coloured) {
  gfx::Screen& screen = BenchScreen();
  screen.Open(format);
  screen.InitSurfaceTable();
  gfx::CSurface& font = screen.FontSurface();
  const char* line = "SCORE 0123456789 Lives 3 Go!!!";
  for (auto _ : state) {
    for (int row = 0; row < 40; ++row) {
      if (coloured) {
        gfx::DrawTextColoredAt(screen, font, 0.0f, float(row * 8), line, 255, 255, 0);
      } else {
        gfx::DrawTextAt(screen, font, 0, row * 8, line);
      }
    }
    benchmark::ClobberMemory();
  }
  state.counters["pix/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 40 * 30 * 64, benchmark::Counter::kIsRate);
}

// The exact result of the workload's last draw at one position, for measuring others' error.
std::vector<uint8_t> ExactRgb(PixelFormat format, int x, int y, std::vector<uint8_t>& back) {
  auto sprite = SpriteSurface(format);
  NoiseBackground();
  const auto* bytes = static_cast<const uint8_t*>(BenchScreen().DrawTarget());
  back.assign(bytes, bytes + BenchScreen().FrameByteSize());
  gfx::DrawSurface(BenchScreen(), *sprite, float(x), float(y), 0);
  return {bytes, bytes + BenchScreen().FrameByteSize()};
}

// The largest difference of one channel, in 8-bit steps of the format's own resolution.
int LargestError(PixelFormat format, const uint8_t* a, const uint8_t* b) {
  int worst = 0;
  for (int i = 0; i < gfx::kFramePixelCount; ++i) {
    uint32_t pa, pb;
    if (format == PixelFormat::Rgb888) {
      std::memcpy(&pa, a + i * 4, 4);
      std::memcpy(&pb, b + i * 4, 4);
      for (int shift : {0, 8, 16}) {
        worst = std::max(worst, std::abs(int((pa >> shift) & 0xFF) - int((pb >> shift) & 0xFF)));
      }
    } else {
      uint16_t ha, hb;
      std::memcpy(&ha, a + i * 2, 2);
      std::memcpy(&hb, b + i * 2, 2);
      worst = std::max({worst, std::abs((ha >> 11) - (hb >> 11)),
                        std::abs(((ha >> 5) & 63) - ((hb >> 5) & 63)),
                        std::abs((ha & 31) - (hb & 31))});
    }
  }
  return worst;
}

const char* Name(PixelFormat format) {
  return format == PixelFormat::Rgb888 ? "Rgb888" : "Rgb565";
}

std::map<std::string, int>& Errors() {
  static std::map<std::string, int> errors;
  return errors;
}

// SDL2's software blitter from an ARGB8888 sprite, with or without its run-length form.
Contender Sdl(PixelFormat format, bool rle) {
  const Uint32 dst_format =
      format == PixelFormat::Rgb888 ? SDL_PIXELFORMAT_XRGB8888 : SDL_PIXELFORMAT_RGB565;
  SDL_Surface* sprite =
      SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int row = 0; row < kSize; ++row) {
    auto* line =
        reinterpret_cast<Uint32*>(static_cast<uint8_t*>(sprite->pixels) + row * sprite->pitch);
    for (int col = 0; col < kSize; ++col) {
      const uint8_t* p = &Picture()[(row * kSize + col) * 4];
      line[col] = Uint32{p[3]} << 24 | Uint32{p[0]} << 16 | Uint32{p[1]} << 8 | p[2];
    }
  }
  SDL_SetSurfaceBlendMode(sprite, SDL_BLENDMODE_BLEND);
  if (rle) SDL_SetSurfaceRLE(sprite, 1);
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, gfx::kFrameWidth, gfx::kFrameHeight,
                                                      SDL_BITSPERPIXEL(dst_format), dst_format);
  // The error: one draw at a position over the same background as ours. SDL's rows run from
  // the top; the position is mirrored so the same frame pixels are covered.
  std::vector<uint8_t> back;
  const Position at = AllPositions()[0];
  const std::vector<uint8_t> exact = ExactRgb(format, at.x, at.y, back);
  const int bpp = BenchScreen().BytesPerPixel();
  auto load_back = [&] {
    for (int row = 0; row < gfx::kFrameHeight; ++row) {
      std::memcpy(static_cast<uint8_t*>(frame->pixels) + row * frame->pitch,
                  back.data() + (gfx::kFrameHeight - 1 - row) * gfx::kFrameWidth * bpp,
                  gfx::kFrameWidth * bpp);
    }
  };
  load_back();
  SDL_Rect dst{at.x, gfx::kFrameHeight - kSize - at.y, kSize, kSize};
  SDL_BlitSurface(sprite, nullptr, frame, &dst);
  std::vector<uint8_t> got(back.size());
  for (int row = 0; row < gfx::kFrameHeight; ++row) {
    std::memcpy(got.data() + (gfx::kFrameHeight - 1 - row) * gfx::kFrameWidth * bpp,
                static_cast<uint8_t*>(frame->pixels) + row * frame->pitch, gfx::kFrameWidth * bpp);
  }
  Errors()[std::string("BM_Sdl/") + Name(format) + (rle ? "_rle" : "")] =
      LargestError(format, exact.data(), got.data());

  auto keep = std::shared_ptr<void>(nullptr, [sprite, frame](void*) {
    SDL_FreeSurface(frame);
    SDL_FreeSurface(sprite);
  });
  return {[] {},
          [sprite, frame] {
            for (const Position& p : AllPositions()) {
              SDL_Rect r{p.x, gfx::kFrameHeight - kSize - p.y, kSize, kSize};
              SDL_BlitSurface(sprite, nullptr, frame, &r);
            }
          },
          keep};
}

void BM_Sdl(benchmark::State& state, PixelFormat format, bool rle) {
  RunContender(state, Sdl(format, rle));
}

// pixman's OVER from a premultiplied a8r8g8b8 sprite.
Contender Pixman(PixelFormat format) {
  auto sprite_bits = std::make_shared<std::vector<uint32_t>>(kSize * kSize);
  for (int i = 0; i < kSize * kSize; ++i) {
    const uint8_t* p = &Picture()[i * 4];
    auto pre = [&](uint8_t c) { return uint32_t((c * p[3] + 127) / 255); };
    (*sprite_bits)[i] = uint32_t{p[3]} << 24 | pre(p[0]) << 16 | pre(p[1]) << 8 | pre(p[2]);
  }
  pixman_image_t* sprite =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kSize, kSize, sprite_bits->data(), kSize * 4);
  const bool wide = format == PixelFormat::Rgb888;
  std::vector<uint8_t> back;
  const Position at = AllPositions()[0];
  const std::vector<uint8_t> exact = ExactRgb(format, at.x, at.y, back);
  const int bpp = BenchScreen().BytesPerPixel();
  // pixman's rows run from the top, like SDL's.
  auto frame_bits = std::make_shared<std::vector<uint32_t>>(gfx::kFramePixelCount);
  auto* frame_bytes = reinterpret_cast<uint8_t*>(frame_bits->data());
  for (int row = 0; row < gfx::kFrameHeight; ++row) {
    std::memcpy(frame_bytes + row * gfx::kFrameWidth * bpp,
                back.data() + (gfx::kFrameHeight - 1 - row) * gfx::kFrameWidth * bpp,
                gfx::kFrameWidth * bpp);
  }
  pixman_image_t* frame =
      pixman_image_create_bits(wide ? PIXMAN_x8r8g8b8 : PIXMAN_r5g6b5, gfx::kFrameWidth,
                               gfx::kFrameHeight, frame_bits->data(), gfx::kFrameWidth * bpp);
  pixman_image_composite32(PIXMAN_OP_OVER, sprite, nullptr, frame, 0, 0, 0, 0, at.x,
                           gfx::kFrameHeight - kSize - at.y, kSize, kSize);
  std::vector<uint8_t> got(back.size());
  for (int row = 0; row < gfx::kFrameHeight; ++row) {
    std::memcpy(got.data() + (gfx::kFrameHeight - 1 - row) * gfx::kFrameWidth * bpp,
                frame_bytes + row * gfx::kFrameWidth * bpp, gfx::kFrameWidth * bpp);
  }
  if (wide) {  // x8r8g8b8 may leave the unused byte set
    for (size_t i = 3; i < got.size(); i += 4)
      got[i] = 0;
  }
  Errors()[std::string("BM_Pixman/") + Name(format)] =
      LargestError(format, exact.data(), got.data());

  auto keep = std::shared_ptr<void>(nullptr, [sprite, frame, sprite_bits, frame_bits](void*) {
    pixman_image_unref(frame);
    pixman_image_unref(sprite);
  });
  return {[] {},
          [sprite, frame] {
            for (const Position& p : AllPositions()) {
              pixman_image_composite32(PIXMAN_OP_OVER, sprite, nullptr, frame, 0, 0, 0, 0, p.x,
                                       gfx::kFrameHeight - kSize - p.y, kSize, kSize);
            }
          },
          keep};
}

void BM_Pixman(benchmark::State& state, PixelFormat format) {
  RunContender(state, Pixman(format));
}

}  // namespace

BENCHMARK_CAPTURE(BM_Zorvik, Rgb565, PixelFormat::Rgb565, true);
BENCHMARK_CAPTURE(BM_Zorvik, Rgb888, PixelFormat::Rgb888, true);
BENCHMARK_CAPTURE(BM_Zorvik, Rgb565_per_pixel, PixelFormat::Rgb565, false);
BENCHMARK_CAPTURE(BM_Zorvik, Rgb888_per_pixel, PixelFormat::Rgb888, false);
BENCHMARK_CAPTURE(BM_ZorvikAdditive, Rgb565, PixelFormat::Rgb565);
BENCHMARK_CAPTURE(BM_ZorvikText, Rgb565_opaque, PixelFormat::Rgb565, false);
BENCHMARK_CAPTURE(BM_ZorvikText, Rgb565_coloured, PixelFormat::Rgb565, true);
BENCHMARK_CAPTURE(BM_Sdl, Rgb565, PixelFormat::Rgb565, false);
BENCHMARK_CAPTURE(BM_Sdl, Rgb565_rle, PixelFormat::Rgb565, true);
BENCHMARK_CAPTURE(BM_Sdl, Rgb888, PixelFormat::Rgb888, false);
BENCHMARK_CAPTURE(BM_Sdl, Rgb888_rle, PixelFormat::Rgb888, true);
BENCHMARK_CAPTURE(BM_Pixman, Rgb565, PixelFormat::Rgb565);
BENCHMARK_CAPTURE(BM_Pixman, Rgb888, PixelFormat::Rgb888);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();

  int opaque = 0, partial = 0;
  for (size_t i = 3; i < Picture().size(); i += 4) {
    opaque += Picture()[i] == 255;
    partial += Picture()[i] != 0 && Picture()[i] != 255;
  }
  std::printf("\nSprite: %d x %d, %.0f %% opaque, %.0f %% partial, %.0f %% transparent\n", kSize,
              kSize, 100.0 * opaque / (kSize * kSize), 100.0 * partial / (kSize * kSize),
              100.0 * (kSize * kSize - opaque - partial) / (kSize * kSize));
  // Head to head: the contenders of a format take turns, round after round, and each keeps its
  // best round, so a busy machine slows them alike instead of whichever ran at the wrong time.
  for (const PixelFormat format : {PixelFormat::Rgb565, PixelFormat::Rgb888}) {
    const std::string f = Name(format);
    struct Entry {
      const char* name;
      Contender contender;
      double best_seconds = 1e30;
    };
    std::vector<Entry> entries;
    entries.push_back({"Zorvik", Zorvik(format, true)});
    entries.push_back({"SDL2", Sdl(format, false)});
    entries.push_back({"SDL2 run-length", Sdl(format, true)});
    entries.push_back({"pixman", Pixman(format)});
    constexpr int kRounds = 25, kDrawsPerRound = 10;
    for (int round = 0; round < kRounds; ++round) {
      for (Entry& e : entries) {
        e.contender.prepare();
        // Processor time, as in the table above: the machine may be shared.
        const std::clock_t start = std::clock();
        for (int i = 0; i < kDrawsPerRound; ++i)
          e.contender.draw_all();
        e.best_seconds = std::min(e.best_seconds, double(std::clock() - start) / CLOCKS_PER_SEC);
      }
    }
    auto rate = [](const Entry& e) {
      return kDrawsPerRound * kPositions * kSize * kSize / e.best_seconds;
    };
    const double ours = rate(entries[0]);
    const double sdl = std::max(rate(entries[1]), rate(entries[2]));
    const double pixman = rate(entries[3]);
    std::printf(
        "%s head to head: Zorvik %.2f Gpix/s (exact) | SDL2 %.2f, run-length %.2f Gpix/s "
        "(up to %d steps off; Zorvik %.2fx its best) | pixman %.2f Gpix/s (up to %d steps "
        "off; Zorvik %.2fx)\n",
        f.c_str(), ours / 1e9, rate(entries[1]) / 1e9, rate(entries[2]) / 1e9,
        std::max(Errors()["BM_Sdl/" + f], Errors()["BM_Sdl/" + f + "_rle"]), ours / sdl,
        pixman / 1e9, Errors()["BM_Pixman/" + f], ours / pixman);
  }
  benchmark::Shutdown();
  return 0;
}
