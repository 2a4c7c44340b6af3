// What the side-by-side benchmarks share: running a converted image in this process and a Lua
// script in a child, with their console output, and the CPU clocks both are timed by (so that a
// busy machine slows neither side more than the other).
#pragma once

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"

namespace bench_support {

// Keeps the console; message boxes are answered at once.
class ConsoleFrontend final : public zorvik::Frontend {
 public:
  void ShowMessage(std::string_view, std::string_view) override {}
  void Console(std::string_view text) override { out += text; }
  std::string out;
};

inline std::string RunZorvik(const std::vector<uint8_t>& image) {
  ConsoleFrontend frontend;
  zorvik::Machine machine(frontend);
  if (machine.Start(image)) {
    while (machine.RunFrame() != zorvik::Step::kEnded) {
    }
  }
  return frontend.out;
}

inline std::string RunLua(const std::string& script) {
  std::string out;
  FILE* p = popen(("lua5.4 " + script).c_str(), "r");
  if (!p) return out;
  char buf[256];
  while (fgets(buf, sizeof buf, p))
    out += buf;
  pclose(p);
  return out;
}

inline double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

inline double ChildSeconds() {
  rusage u;
  getrusage(RUSAGE_CHILDREN, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec +
         u.ru_stime.tv_usec / 1e6;
}

}  // namespace bench_support
