// Saved states of Breakout in the middle of a rally (its demo input, frame 300): the time to save
// a state and to load one, in the machine, from a file and as a whole `zorvik run --load-state`
// process (with its peak memory against a plain run's), and what rewinding costs: the time to
// keep a rewind point after a frame, and the memory the rewind buffer takes per second of play.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/input_script.h"
#include "machine/machine.h"
#include "machine/rewind.h"
#include "shell/player_controls.h"

extern char** environ;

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

// The rally's state in a file, removed again with the benchmark.
struct StateFile {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("zorvik-bench-" + std::to_string(getpid()) + ".state");
  StateFile() {
    Rally rally(300);
    std::string error;
    if (!shell::WriteFileWhole(path, rally.machine.SaveState(), &error))
      throw std::runtime_error(error);
  }
  ~StateFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

// --load-state and F1: the file read, then loaded.
void BM_LoadStateFile(benchmark::State& state) {
  const StateFile file;
  Rally rally(10);
  shell::PlayerControls player(rally.machine, {.state_folder = "/nonexistent", .rewind = false});
  std::string error;
  for (auto _ : state) {
    if (!player.LoadFile(file.path, &error)) throw std::runtime_error(error);
  }
  if (rally.machine.FramesPresented() != 300) throw std::runtime_error("not the saved frame");
}
BENCHMARK(BM_LoadStateFile)->Unit(benchmark::kMicrosecond);

// Runs a program to its end with its standard output on out_fd: its exit status, and its peak
// resident memory in KiB in *peak_kib.
int Spawn(char* const* argv, int out_fd, long* peak_kib) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return -1;
  *peak_kib = usage.ru_maxrss;
  return WEXITSTATUS(status);
}

// A child's peak memory counts the memory of the process it was started from until it replaced
// itself with the program, so this process (a whole rally and more) measures no zorvik: a fresh
// copy of the benchmark, small, starts each one and prints its peak.
constexpr const char* kPeakOf = "--peak-memory-of";

int PrintPeakOf(char** argv) {
  const int quiet = open("/dev/null", O_WRONLY);
  long peak = 0;
  const int status = Spawn(argv, quiet, &peak);
  std::printf("%ld\n", peak);
  return status;
}

// One zorvik process to its end; its peak resident memory in KiB.
long RunZorvik(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"/proc/self/exe", kPeakOf, ZORVIK_BENCH_ZORVIK};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  FILE* out = std::tmpfile();
  if (!out) throw std::runtime_error("no temporary file");
  long unused = 0;
  const int status = Spawn(argv.data(), fileno(out), &unused);
  long peak = 0;
  std::rewind(out);
  const bool read = std::fscanf(out, "%ld", &peak) == 1;
  std::fclose(out);
  if (status != 0 || !read) throw std::runtime_error("zorvik failed");
  return peak;
}

// A whole headless process that starts from the state and shows one frame, against one that
// plays a frame without it: the load's time is the difference, and so is its memory
// (extra_rss_kib, which a bound of the file read instead of its size once made 260 MB).
void BM_LoadStateProcess(benchmark::State& state) {
  const StateFile file;
  const std::vector<std::string> plain = {"run", "--headless", "--frames", "1",
                                          ZORVIK_BENCH_BREAKOUT};
  std::vector<std::string> loading = plain;
  loading.insert(loading.end() - 1, {"--load-state", file.path.string()});
  long plain_rss = 0, loading_rss = 0;
  double plain_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto start = std::chrono::steady_clock::now();
    plain_rss = std::max(plain_rss, RunZorvik(plain));
    plain_ms +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
    loading_rss = std::max(loading_rss, RunZorvik(loading));
  }
  state.counters["plain_run_ms"] = plain_ms / static_cast<double>(state.iterations());
  state.counters["peak_rss_kib"] = static_cast<double>(loading_rss);
  state.counters["extra_rss_kib"] = static_cast<double>(loading_rss - plain_rss);
}
BENCHMARK(BM_LoadStateProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// A rewind point after every frame of play, frames 300 to 800, as the player's controls keep
// them (unsealed, in the memory of the state before): the time per frame (the step itself
// included; BM_PlayWithoutRewind is the step alone) and the buffer's bytes per second of play.
void BM_RewindPointPerFrame(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Rally rally(300);
    zorvik::RewindBuffer buffer;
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

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == kPeakOf) return PrintPeakOf(argv + 2);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
