// The zorvik executable: `zorvik run` and the tools, one subcommand per file in commands/.
#include <algorithm>
#include <utility>
#include <vector>

#include "shell/command.h"

namespace shell {
namespace {

std::vector<std::pair<int, CommandSetup>>& Registrations() {
  static std::vector<std::pair<int, CommandSetup>> list;
  return list;
}

}  // namespace

CommandRegistration::CommandRegistration(int order, CommandSetup setup) {
  Registrations().emplace_back(order, setup);
}

int& ExitStatus() {
  static int status = 0;
  return status;
}

}  // namespace shell

int main(int argc, char** argv) {
  CLI::App app{"Zorvik: a runtime for small bytecode games", "zorvik"};
  app.require_subcommand(1);
  auto list = shell::Registrations();
  std::sort(list.begin(), list.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [order, setup] : list)
    setup(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);
    return status == 0 ? 0 : 2;
  }
  return shell::ExitStatus();
}
