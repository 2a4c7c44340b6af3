// `zorvik pack -o OUT FILE.png...`: makes a scrambled resource file whose entry i is the i-th
// picture.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pack/resource_pack.h"
#include "shell/command.h"

namespace shell {
namespace {

void Setup(CLI::App& app, CommandContext& context) {
  auto* cmd = app.add_subcommand("pack", "Pack PNG pictures into a scrambled resource file");
  auto& out = context.Keep<std::string>();
  auto& inputs = context.Keep<std::vector<std::string>>();
  cmd->add_option("-o,--output", out, "The resource file to write")->required();
  cmd->add_option("pictures", inputs, "PNG files, entry 0 first")->required();
  cmd->callback([&] {
    try {
      tools::PackFiles(out, {inputs.begin(), inputs.end()});
    } catch (const tools::PackError& error) {
      std::fprintf(stderr, "zorvik pack: %s\n", error.what());
      context.status = 1;
    }
  });
}

const CommandRegistration registration(20, Setup);

}  // namespace
}  // namespace shell
