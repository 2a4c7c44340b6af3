// `zorvik build SRCDIR -o OUTDIR [--main CLASS] [--heap SIZE]`: compiles a Java project with javac
// against the Zorvik API, converts the classes into OUTDIR/main.zvb and packs the project's
// pictures.
#include <iostream>
#include <string>

#include "java/converter.h"
#include "shell/command.h"
#include "shell/commands/java_project.h"

namespace shell {
namespace {

void Setup(CLI::App& app, CommandContext& context) {
  auto* cmd = app.add_subcommand("build", "Compile a Java project into OUTDIR/main.zvb");
  auto& src = context.Keep<std::string>();
  auto& out = context.Keep<std::string>();
  auto& main_class = context.Keep<std::string>();
  auto& sdk = context.Keep<std::string>();
  auto& heap = context.Keep<std::string>();
  cmd->add_option("srcdir", src, "Folder with the .java files (and res/NAME/*.png)")->required();
  cmd->add_option("-o,--output", out, "Folder to write main.zvb and resource files into")
      ->required();
  cmd->add_option("--main", main_class, "Class whose main(String[]) starts the program");
  cmd->add_option("--sdk", sdk, "Folder with the compiled Zorvik API classes");
  cmd->add_option("--heap", heap,
                  "Heap size of the program: bytes, or with K or M (default 1M, at most 16M)");
  cmd->callback([&] {
    try {
      BuildJavaProject(src, out, main_class, sdk,
                       heap.empty() ? vm::kDefaultJavaHeapBytes : ParseHeapSize(heap));
      context.status = 0;
    } catch (const std::exception& e) {
      std::cerr << BuildErrorText("zorvik build", e.what());
      context.status = 1;
    }
  });
}

const CommandRegistration registration(31, Setup);

}  // namespace
}  // namespace shell
