// The Java runtime library's cost: String.equals of two different 64-character texts and a
// 1000-round switch on strings, each converted from Java by `zorvik build`, next to the same in
// Lua 5.4. Every workload's output is checked before it is timed.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "vm/errors.h"

namespace {

// Runs each workload once as a converted image and once as a Lua script, compares both outputs
// with one expected text, and registers those that match as benchmarks. Running them fills g_ms
// through Recorder, and main then divides each time by the workload's operation count for the
// closing table. The "java/" and "lua/" names given at registration are the keys that table looks
// up, so they must stay the same in both places.
struct Workload {
  const char* name;
  const char* expected;  // the program's console output
  double operations;     // equals calls or switches one run makes
  const char* operation;
};

const Workload kWorkloads[] = {
    {"strequals", "200000\n", 200000, "String.equals (64 characters)"},
    {"strswitch", "450000\n", 100000, "switch on a string (8 cases)"},
};

// A file that can't be opened gives an empty vector, not an error; main relies on its output
// comparison to notice.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string bytes = s.str();
  return {bytes.begin(), bytes.end()};
}

using bench_support::ChildSeconds;
using bench_support::RunLua;
using bench_support::RunZorvik;
using bench_support::ThreadSeconds;

std::map<std::string, double> g_ms;

class Recorder : public benchmark::ConsoleReporter {
 public:
  // The function name leaves out suffixes such as the iteration count, so it equals the registered
  // name. Under manual timing the "real" time is the CPU time each loop reported, in milliseconds
  // as registered.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      g_ms[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::string dir = ZORVIK_BENCH_DIR;
  for (const Workload& w : kWorkloads) {
    const std::vector<uint8_t> image =
        ReadFile(std::string(ZORVIK_BENCH_JAVA) + "/" + w.name + "/main.zvb");
    if (RunZorvik(image) != w.expected) {
      std::cerr << w.name << ": the converted Java program is missing or wrong\n";
      return 1;
    }
    // The lambda copies the image because it runs only after this loop has ended.
    benchmark::RegisterBenchmark((std::string("java/") + w.name).c_str(),
                                 [image](benchmark::State& state) {
                                   for (auto _ : state) {
                                     const double start = ThreadSeconds();
                                     benchmark::DoNotOptimize(RunZorvik(image));
                                     state.SetIterationTime(ThreadSeconds() - start);
                                   }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    const std::string lua = dir + "/lua/" + w.name + ".lua";
    if (RunLua(lua) != w.expected) {
      std::cerr << w.name << ": lua5.4 missing or wrong; timing zorvik alone\n";
      // The lua/ entry is never recorded then, so the table shows 0 for its time and ratio.
      continue;
    }
    benchmark::RegisterBenchmark((std::string("lua/") + w.name).c_str(),
                                 [lua](benchmark::State& state) {
                                   for (auto _ : state) {
                                     // Children count only once waited for, which pclose in RunLua
                                     // does before the second reading.
                                     const double start = ChildSeconds();
                                     benchmark::DoNotOptimize(RunLua(lua));
                                     state.SetIterationTime(ChildSeconds() - start);
                                   }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
  }
  Recorder reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-34s %12s %12s %10s\n", "operation", "zorvik ns", "lua ns", "zorvik/lua");
  for (const Workload& w : kWorkloads) {
    // Milliseconds to nanoseconds per operation: 50 ms over 200000 calls is 250 ns.
    const double z = g_ms[std::string("java/") + w.name] * 1e6 / w.operations;
    const double l = g_ms[std::string("lua/") + w.name] * 1e6 / w.operations;
    std::printf("%-34s %12.0f %12.0f %10.1f\n", w.operation, z, l, l > 0 ? z / l : 0.0);
  }
  std::printf("(per operation, whole runs included: building the texts, the loop around it)\n");
  return 0;
}
