// Subcommands of the zorvik executable. Each lives in its own file under commands/ and registers
// itself; main() builds the command line from the registrations.
#pragma once

#include <CLI/CLI.hpp>

#include <memory>
#include <vector>

namespace shell {

// What the subcommands of one command line share: the storage of their options, which must live
// as long as the parse, and the exit status their callbacks set.
class CommandContext {
 public:
  template <typename T>
  T& Keep() {
    auto kept = std::make_shared<T>();
    T& value = *kept;
    kept_.push_back(std::move(kept));
    return value;
  }
  int status = 0;

 private:
  std::vector<std::shared_ptr<void>> kept_;
};

// Adds a subcommand (with its options and callback) to the application. The callback sets the
// exit status in the context.
using CommandSetup = void (*)(CLI::App& app, CommandContext& context);

struct CommandRegistration {
  CommandRegistration(int order, CommandSetup setup);
};

bool IsSubcommand(const CLI::App& app, const std::string& name);

}  // namespace shell
