// `zorvik run [options] [PATH]`: runs a program image.
#include <filesystem>
#include <string>

#include "shell/command.h"
#include "shell/headless/headless_host.h"
#include "shell/run_image.h"

namespace shell {
namespace {

std::string DefaultImagePath(const char* argv0) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = argv0 ? argv0 : "";
  return (exe.parent_path() / "main.zvb").string();
}

void Setup(CLI::App& app) {
  auto* cmd = app.add_subcommand("run", "Run a program image (a file, or a folder with main.zvb)");
  static std::string path;
  static bool headless = false;
  cmd->add_option("path", path, "Image file or folder; default: main.zvb beside zorvik");
  cmd->add_flag("--headless", headless, "No window: message boxes go to standard error");
  cmd->callback([] {
    HeadlessHost host;
    ExitStatus() = RunImageFile(path.empty() ? DefaultImagePath(nullptr) : path, host);
  });
}

const CommandRegistration registration(0, Setup);

}  // namespace
}  // namespace shell
