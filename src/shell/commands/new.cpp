// `zorvik new NAME`: writes a starter Java project that `zorvik run NAME` builds and runs.
#include <iostream>
#include <string>

#include "shell/command.h"
#include "shell/commands/java_project.h"

namespace shell {
namespace {

void Setup(CLI::App& app, CommandContext& context) {
  auto* cmd = app.add_subcommand("new", "Write a starter Java game into a new folder");
  auto& name = context.Keep<std::string>();
  cmd->add_option("name", name, "Folder to create")->required();
  cmd->callback([&] {
    try {
      WriteStarterProject(name);
      std::cout << "Wrote " << name << "/Main.java, " << name << "/res/sprites/00_ball.png and "
                << name << "/README.md; run it with: zorvik run " << ShellQuoted(name) << "\n";
      context.status = 0;
    } catch (const std::exception& e) {
      std::cerr << "zorvik new: " << e.what() << "\n";
      context.status = 1;
    }
  });
}

const CommandRegistration registration(32, Setup);

}  // namespace
}  // namespace shell
