// Saved states of Breakout in the middle of a rally (its demo input, frame 300): the time to save
// a state and to load one, and what rewinding costs: the time to keep a rewind point after a
// frame, and the memory the rewind buffer takes per second of play.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "machine/input_script.h"
#include "machine/machine.h"
#include "shell/player_controls.h"

namespace {

class QuietFrontend : public zorvik::Frontend {
 public:
  void ShowMessage(std::string_view, std::string_view) override {}
  void Console(std::string_view) override {}
};

// A Breakout run with its demo input, stepped to the given frame.
struct Rally {
  QuietFrontend frontend;
  zorvik::Machine machine{frontend};

  explicit Rally(uint32_t frames) {
    std::ifstream script(ZORVIK_BENCH_DEMO_INPUT);
    const std::string text((std::istreambuf_iterator<char>(script)), {});
    std::string error;
    auto events = zorvik::ParseInputScript(text, &error);
    if (!events) throw std::runtime_error("demo input: " + error);
    machine.PlayScript(*events);
    if (!machine.StartFile(ZORVIK_BENCH_BREAKOUT)) throw std::runtime_error("no Breakout");
    while (machine.FramesPresented() < frames) {
      if (machine.RunFrame() == zorvik::Step::kEnded) throw std::runtime_error("ended early");
    }
  }
};

void BM_SaveState(benchmark::State& state) {
  Rally rally(300);
  size_t bytes = 0;
  for (auto _ : state) {
    auto saved = rally.machine.SaveState();
    bytes = saved.size();
    benchmark::DoNotOptimize(saved.data());
  }
  state.counters["state_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveState)->Unit(benchmark::kMicrosecond);

void BM_LoadState(benchmark::State& state) {
  Rally rally(300);
  const auto saved = rally.machine.SaveState();
  std::string error;
  for (auto _ : state) {
    if (!rally.machine.LoadState(saved, &error)) throw std::runtime_error(error);
  }
}
BENCHMARK(BM_LoadState)->Unit(benchmark::kMicrosecond);

// A rewind point after every frame of play, frames 300 to 800, as the player's controls keep
// them (unsealed, in the memory of the state before): the time per frame (the step itself
// included; BM_PlayWithoutRewind is the step alone) and the buffer's bytes per second of play.
void BM_RewindPointPerFrame(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Rally rally(300);
    shell::RewindBuffer buffer;
    state.ResumeTiming();
    for (int i = 0; i < 500; ++i) {
      while (rally.machine.RunFrame() != zorvik::Step::kFrame) {
      }
      buffer.Push(rally.machine.SaveState(zorvik::StateSeal::kOpen, buffer.TakeSpare()));
    }
    state.counters["bytes_per_second_of_play"] = static_cast<double>(buffer.Bytes()) / 10.0;
    state.counters["states"] = static_cast<double>(buffer.States());
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_RewindPointPerFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same 500 frames without rewind points, for comparison.
void BM_PlayWithoutRewind(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Rally rally(300);
    state.ResumeTiming();
    for (int i = 0; i < 500; ++i) {
      while (rally.machine.RunFrame() != zorvik::Step::kFrame) {
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_PlayWithoutRewind)->Unit(benchmark::kMillisecond)->Iterations(3);

// Going back one frame: undoing a difference and loading the state.
void BM_RewindOneFrame(benchmark::State& state) {
  Rally rally(300);
  shell::PlayerControls player(rally.machine, {.state_folder = "/nonexistent", .rewind = true});
  for (int i = 0; i < 400; ++i) {
    const auto step = rally.machine.RunFrame();
    player.AfterStep(step);
  }
  for (auto _ : state) {
    if (!player.RewindOneFrame()) {
      state.PauseTiming();
      for (int i = 0; i < 400; ++i)
        player.AfterStep(rally.machine.RunFrame());
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_RewindOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
