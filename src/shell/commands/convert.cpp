// `zorvik convert CLASSDIR -o OUT.zvb --main CLASS`: turns class files made elsewhere into a
// program image.
#include <iostream>
#include <string>

#include "java/converter.h"
#include "shell/command.h"
#include "shell/commands/java_project.h"

namespace shell {
namespace {

// Registers the convert subcommand, whose callback hands a folder of class files to ConvertFolder
// and sets the exit status: 0 on success, 1 after printing a ConvertError.
void Setup(CLI::App& app, CommandContext& context) {
  auto* cmd = app.add_subcommand("convert", "Convert Java class files into a program image");
  // The options live in the context because the parser fills them, and the callback reads them by
  // reference, after Setup has returned.
  auto& folder = context.Keep<std::string>();
  auto& output = context.Keep<std::string>();
  auto& main_class = context.Keep<std::string>();
  auto& sdk = context.Keep<std::string>();
  cmd->add_option("classdir", folder, "Folder holding the .class files")->required();
  cmd->add_option("-o,--output", output, "Image file to write")->required();
  cmd->add_option("--main", main_class, "Class whose main(String[]) starts the program")
      ->required();
  cmd->add_option("--sdk", sdk, "Folder with the compiled Zorvik API (for its runtime library)");
  cmd->callback([&] {
    try {
      tools::java::ConvertFolder(folder, main_class, output, FindSdk(sdk).string());
      context.status = 0;
    } catch (const tools::java::ConvertError& e) {
      std::cerr << BuildErrorText("zorvik convert", e.what());
      context.status = 1;
    }
  });
}

// Constructed during static initialization, so Setup is registered before main() builds the
// command line.
const CommandRegistration registration(30, Setup);

}  // namespace
}  // namespace shell
