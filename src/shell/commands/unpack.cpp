// `zorvik unpack FILE -o DIR`: writes the entries of a resource file back as PNG files,
// "<entry>.png".
#include <cstdio>
#include <string>

#include "pack/resource_pack.h"
#include "shell/command.h"

namespace shell {
namespace {

void Setup(CLI::App& app, CommandContext& context) {
  auto* cmd = app.add_subcommand("unpack", "Write the pictures of a resource file as PNG files");
  auto& container = context.Keep<std::string>();
  auto& folder = context.Keep<std::string>();
  cmd->add_option("file", container, "The resource file")->required();
  cmd->add_option("-o,--output", folder, "The folder to write into")->required();
  cmd->callback([&] {
    try {
      for (const auto& path : tools::UnpackFile(container, folder)) {
        std::printf("%s\n", path.string().c_str());
      }
    } catch (const tools::PackError& error) {
      std::fprintf(stderr, "zorvik unpack: %s\n", error.what());
      context.status = 1;
    }
  });
}

const CommandRegistration registration(21, Setup);

}  // namespace
}  // namespace shell
