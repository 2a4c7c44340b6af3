// Runs a program image to its end as fast as the machine allows, for `make bench` under node
// (the wasm build) next to the native zorvik: web_bench IMAGE. The program's console output goes
// to standard output; the exit status is the run's.
#include <cstdio>
#include <string_view>

#include "machine/machine.h"

namespace {

class Frontend final : public zorvik::Frontend {
 public:
  void ShowMessage(std::string_view caption, std::string_view text) override {
    std::fprintf(stderr, "[%.*s] %.*s\n", int(caption.size()), caption.data(), int(text.size()),
                 text.data());
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Frontend frontend;
  zorvik::Machine machine(frontend);
  if (!machine.StartFile(argv[1])) return machine.ExitStatus();
  while (machine.RunFrame() != zorvik::Step::kEnded) {
  }
  std::fflush(stdout);
  return machine.ExitStatus();
}
