// Subcommands of the zorvik executable. Each lives in its own file under commands/ and registers
// itself; main() builds the command line from the registrations.
#pragma once

#include <CLI/CLI.hpp>

namespace shell {

// Adds a subcommand (with its options and callback) to the application. The callback sets the
// exit status through ExitStatus().
using CommandSetup = void (*)(CLI::App& app);

struct CommandRegistration {
  CommandRegistration(int order, CommandSetup setup);
};

int& ExitStatus();

bool IsSubcommand(const CLI::App& app, const std::string& name);

}  // namespace shell
