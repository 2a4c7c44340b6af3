// Headless message boxes.
#include "shell/headless/headless_host.h"

#include <cstdio>
#include <string>

namespace shell {

// Flushes standard output first, so that earlier program output comes before this line when both
// streams share a terminal.
void HeadlessHost::ShowMessage(std::string_view caption, std::string_view text) {
  std::fflush(stdout);
  std::string line = "[" + std::string(caption) + "] " + std::string(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace shell
