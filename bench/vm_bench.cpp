// Interpreter speed: recursive fib(35), a sieve of 8192 flags 3000 times and an integer loop,
// each as an assembly program, as the same algorithm in Java converted by `zorvik build`, and in
// Lua 5.4, timed side by side in one run. Every workload's output is checked before it is timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <sys/resource.h>
#include <time.h>

#include "asm/assembler.h"
#include "bench_support.h"
#include "vm/errors.h"

namespace {

// One row of the benchmark table. The name picks the assembly, Java and Lua program files and
// forms the benchmark names, and expected must match the output exactly, final newline included.
struct Workload {
  const char* name;
  const char* expected;  // the program's console output
  // Used for the MIPS column, for the assembly program alone. The fib row sums to 268746330, so a
  // run of 1 s would print 269.
  double instructions;   // bytecode instructions one run executes
};

// Instruction counts follow from the programs' loops (see bench/programs).
const Workload kWorkloads[] = {
    {"fib", "9227465\n", 5.0 * 14930352 + 13.0 * 14930351 + 7},
    {"sieve", "1028\n", 3000.0 * (2 + 8192 * 8 + 4 + 8190 * 8 + 1028 * 8 + 18689 * 12 + 4) + 10},
    {"loop", "21440\n", 30000000.0 * 14 + 13},
};

// A file that cannot be opened gives an empty string, not an error. Binary mode matters because
// compiled images are read here too, not just text.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

using bench_support::ChildSeconds;
using bench_support::RunLua;
using bench_support::RunZorvik;
using bench_support::ThreadSeconds;

// Times one run of the image per iteration, in CPU seconds of this thread.
void RegisterImage(const std::string& name, std::vector<uint8_t> image) {
  // The closure owns the image, because it runs long after the caller's vector is gone.
  auto run = [image = std::move(image)](benchmark::State& state) {
    for (auto _ : state) {
      const double start = ThreadSeconds();
      benchmark::DoNotOptimize(RunZorvik(image));
      state.SetIterationTime(ThreadSeconds() - start);
    }
  };
  // Manual time makes the library use the values given to SetIterationTime instead of its own
  // clock.
  benchmark::RegisterBenchmark(name.c_str(), run)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(3);
}

// Seconds per run, keyed like "zorvik/fib". RatioReporter fills it while the benchmarks run, and
// main reads it afterwards for the table.
std::map<std::string, double> g_seconds;

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // function_name leaves out suffixes such as the iteration count, so the key equals the
      // registered name. The adjusted time is per iteration: 1500 ms is stored as 1.5.
      g_seconds[run.run_name.function_name] = run.GetAdjustedRealTime() / 1e3;  // in ms
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::string dir = ZORVIK_BENCH_DIR;
  std::map<std::string, size_t> sizes;
  for (const Workload& w : kWorkloads) {
    const auto image = tools::Assemble(ReadFile(dir + "/programs/" + w.name + ".zasm"));
    const std::string lua = dir + "/lua/" + w.name + ".lua";
    // A wrong assembly result ends the program, since the table's ratio and MIPS rest on it. A
    // Java or Lua mismatch merely skips that timing.
    if (RunZorvik(image) != w.expected) {
      std::cerr << w.name << ": wrong output from zorvik\n";
      return 1;
    }
    sizes[std::string("zorvik/") + w.name] = image.size();
    RegisterImage(std::string("zorvik/") + w.name, image);
    const std::string java_file = std::string(ZORVIK_BENCH_JAVA) + "/" + w.name + "/main.zvb";
    const std::string java_bytes = ReadFile(java_file);
    const std::vector<uint8_t> java(java_bytes.begin(), java_bytes.end());
    if (RunZorvik(java) == w.expected) {
      sizes[std::string("java/") + w.name] = java.size();
      RegisterImage(std::string("java/") + w.name, java);
    } else {
      std::cerr << w.name << ": " << java_file << " missing or wrong; no Java timing\n";
    }
    const bool have_lua = RunLua(lua) == w.expected;
    if (!have_lua) std::cerr << w.name << ": lua5.4 missing or wrong; timing zorvik alone\n";
    if (have_lua) {
      // Captures the path by value, as the benchmark runs after this loop iteration has ended.
      auto lua_run = [lua](benchmark::State& state) {
        for (auto _ : state) {
          const double start = ChildSeconds();
          benchmark::DoNotOptimize(RunLua(lua));
          state.SetIterationTime(ChildSeconds() - start);
        }
      };
      benchmark::RegisterBenchmark((std::string("lua/") + w.name).c_str(), lua_run)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->Iterations(3);
    }
  }
  RatioReporter reporter;
  // Everything must be registered before this call, and g_seconds is complete once it returns.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-8s %9s %9s %9s %10s %8s %12s\n", "workload", "asm s", "java s", "lua s",
              "lua/asm", "MIPS", "image bytes");
  for (const Workload& w : kWorkloads) {
    // A benchmark that was skipped or filtered out has no entry, so operator[] yields 0 and its
    // column prints 0.000.
    const double z = g_seconds[std::string("zorvik/") + w.name];
    const double j = g_seconds[std::string("java/") + w.name];
    const double l = g_seconds[std::string("lua/") + w.name];
    std::printf("%-8s %9.3f %9.3f %9.3f %10.2f %8.0f %5zu / %zu\n", w.name, z, j, l,
                z > 0 && l > 0 ? l / z : 0.0, z > 0 ? w.instructions / z / 1e6 : 0.0,
                sizes[std::string("zorvik/") + w.name], sizes[std::string("java/") + w.name]);
  }
  std::printf(
      "(asm: the hand-written program; java: the same algorithm converted from Java; "
      "image bytes: asm / java)\n");
  return 0;
}
