// What the player's controls cost while a game plays. Each workload checks its result before it
// is timed. GIF capture: encoding one frame (a recording does it for every frame that changed),
// for frames of the bundled game and for a frame of many colours that needs a palette made for
// it; a frame into the ring of the last 8 seconds (the window does it for every frame shown),
// moving or standing still; saving the ring, which encodes its frames. Further player workloads
// (save states, rewind) join here, one BM_ function each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "graphics/screen.h"
#include "machine/machine.h"
#include "shell/gif_capture.h"

namespace {

constexpr int kW = gfx::kFrameWidth, kH = gfx::kFrameHeight;

class QuietFrontend final : public zorvik::Frontend {
 public:
  void ShowMessage(std::string_view, std::string_view) override {}
  void Console(std::string_view) override {}
};

// Frames 100 to 160 of the bundled game (the demo playing behind its title), or of the hello
// example when the game was not built.
const std::vector<std::vector<uint8_t>>& GameFrames() {
  static const std::vector<std::vector<uint8_t>> frames = [] {
    std::vector<std::vector<uint8_t>> out;
    for (const char* game : {"/breakout/main.zvb", "/hello/main.zvb"}) {
      QuietFrontend frontend;
      zorvik::Machine machine(frontend);
      if (!machine.StartFile(std::string(ZORVIK_EXAMPLES) + game)) continue;
      while (machine.FramesPresented() < 160 && machine.RunFrame() != zorvik::Step::kEnded) {
        if (machine.FramesPresented() >= 100)
          out.emplace_back(machine.Frame(), machine.Frame() + machine.FrameBytes());
      }
      if (!out.empty()) break;
    }
    if (out.empty()) throw std::runtime_error("no example game ran");
    return out;
  }();
  return frames;
}

// A sky of 320 shades over a ground of 240, in Rgb888: thousands of colours.
std::vector<uint8_t> ManyColours() {
  std::vector<uint8_t> frame(size_t{gfx::kFramePixelCount} * 4);
  for (int row = 0; row < kH; ++row) {
    const uint32_t y = static_cast<uint32_t>(kH - 1 - row);
    for (uint32_t x = 0; x < kW; ++x) {
      const uint32_t p = y < 200 ? (y * 100 / 199) << 16 | (80 + y * 120 / 199) << 8 | (255 - y / 4)
                                 : (40 + x / 4) << 16 | (120 + (y - 200)) << 8 | 30;
      std::memcpy(&frame[(static_cast<size_t>(row) * kW + x) * 4], &p, 4);
    }
  }
  return frame;
}

void BM_GifEncodeGameFrame(benchmark::State& state) {
  const auto& frames = GameFrames();
  shell::GifFrameEncoder encoder(gfx::PixelFormat::Rgb565);
  size_t bytes = 0;
  for (const auto& frame : frames) {
    const size_t n = encoder.Encode(frame.data()).size();
    if (n == 0) throw std::runtime_error("a frame was not encoded");
    bytes += n;
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(encoder.Encode(frames[i].data()));
    i = (i + 1) % frames.size();
  }
  state.counters["bytes/frame"] = static_cast<double>(bytes) / static_cast<double>(frames.size());
}
BENCHMARK(BM_GifEncodeGameFrame)->Unit(benchmark::kMicrosecond);

void BM_GifEncodeManyColours(benchmark::State& state) {
  const std::vector<uint8_t> frame = ManyColours();
  shell::GifFrameEncoder encoder(gfx::PixelFormat::Rgb888);
  const size_t bytes = encoder.Encode(frame.data()).size();
  if (bytes == 0) throw std::runtime_error("the frame was not encoded");
  for (auto _ : state) {
    benchmark::DoNotOptimize(encoder.Encode(frame.data()));
  }
  state.counters["bytes/frame"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GifEncodeManyColours)->Unit(benchmark::kMicrosecond);

// A frame into the ring as the window adds it: encoded, kept, the oldest dropped.
void BM_GifRingFrame(benchmark::State& state) {
  const auto& frames = GameFrames();
  shell::GifCapture capture(gfx::PixelFormat::Rgb565, true);
  uint64_t time = 0;
  size_t i = 0;
  for (auto _ : state) {
    capture.AddFrame(frames[i].data(), time);
    time += 20;
    i = (i + 1) % frames.size();
  }
  if (capture.RingFrames() == 0) throw std::runtime_error("the ring kept nothing");
  state.counters["ring MB (8 s)"] =
      static_cast<double>(capture.RingBytes()) / 1e6 * 400.0 /
      static_cast<double>(std::min<size_t>(capture.RingFrames(), 400));
}
BENCHMARK(BM_GifRingFrame)->Unit(benchmark::kMicrosecond);

// The same frame again and again: a game standing still.
void BM_GifRingStillFrame(benchmark::State& state) {
  const auto& frame = GameFrames().front();
  shell::GifCapture capture(gfx::PixelFormat::Rgb565, true);
  uint64_t time = 0;
  for (auto _ : state) {
    capture.AddFrame(frame.data(), time);
    time += 20;
  }
  if (capture.RingFrames() == 0) throw std::runtime_error("the ring kept nothing");
  state.counters["ring MB (8 s)"] = static_cast<double>(capture.RingBytes()) / 1e6;
}
BENCHMARK(BM_GifRingStillFrame)->Unit(benchmark::kMicrosecond);

// Saving a ring of 8 seconds of the game's frames (its 60 frames over and over, so each differs
// from the one before): all 400 are encoded now.
void BM_GifSaveRing(benchmark::State& state) {
  const auto& frames = GameFrames();
  shell::GifCapture capture(gfx::PixelFormat::Rgb565, true);
  uint64_t time = 0;
  for (size_t i = 0; i < 420; ++i, time += 20)
    capture.AddFrame(frames[i % frames.size()].data(), time);
  for (auto _ : state) {
    FILE* file = std::tmpfile();  // the writer closes it
    std::string error;
    if (!file || !capture.SaveRing(file, "ring.gif", time, &error))
      throw std::runtime_error("the ring was not saved: " + error);
  }
  state.counters["frames"] = static_cast<double>(capture.RingFrames());
}
BENCHMARK(BM_GifSaveRing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
