// The zorvik executable: `zorvik run` and the tools, one subcommand per file in commands/.
#include <algorithm>
#include <string>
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

bool IsSubcommand(const CLI::App& app, const std::string& name) {
  try {
    app.get_subcommand(name);
    return true;
  } catch (const CLI::OptionNotFound&) {
    return false;
  }
}

CommandRegistration::CommandRegistration(int order, CommandSetup setup) {
  Registrations().emplace_back(order, setup);
}

}  // namespace shell

int main(int argc, char** argv) {
  CLI::App app{"Zorvik: a runtime for small bytecode games", "zorvik"};
  app.require_subcommand(1);
  auto list = shell::Registrations();
  std::sort(list.begin(), list.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  shell::CommandContext context;
  for (const auto& [order, setup] : list)
    setup(app, context);
  // Set once every command is made: a subcommand takes its parent's footer when it is added, and
  // each command's help shows its own options only.
  app.footer(
      "\nPlain `zorvik [options] [PATH]` is `zorvik run`; `zorvik run --help` lists its options\n"
      "and the keys of the window. `zorvik COMMAND --help` shows a command's own options.");
  // Plain `zorvik [options] [PATH]` means `zorvik run [options] [PATH]`.
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool help = !args.empty() && (args[0] == "--help" || args[0] == "-h");
  if (!help && (args.empty() || !shell::IsSubcommand(app, args[0]))) {
    args.insert(args.begin(), "run");
  }
  std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first
  try {
    app.parse(args);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);
    return status == 0 ? 0 : 2;
  }
  return context.status;
}
