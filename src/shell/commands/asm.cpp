// `zorvik asm SRC -o OUT`: assembles a program image from assembly text.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "shell/command.h"
#include "shell/read_file.h"

namespace shell {
namespace {

int AssembleFile(const std::string& source_path, const std::string& output_path) {
  const auto source = ReadWholeFile(source_path);
  if (!source) {
    std::cerr << "zorvik asm: cannot read " << source_path << "\n";
    return 1;
  }
  std::vector<uint8_t> image;
  try {
    image = tools::Assemble(*source);
  } catch (const tools::AsmError& e) {
    std::cerr << source_path;
    if (e.line() > 0) std::cerr << ":" << e.line();
    std::cerr << ": error: " << e.message() << "\n";
    return 1;
  }
  // The output is opened only now, so a source with an error leaves an existing image alone.
  std::ofstream out(output_path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  out.close();
  if (!out) {
    std::cerr << "zorvik asm: cannot write " << output_path << "\n";
    return 1;
  }
  return 0;
}

void Setup(CLI::App& app, CommandContext& context) {
  auto* cmd = app.add_subcommand("asm", "Assemble a program image from assembly text");
  auto& source = context.Keep<std::string>();
  auto& output = context.Keep<std::string>();
  cmd->add_option("source", source, "Assembly source file")->required();
  cmd->add_option("-o,--output", output, "Image file to write")->required();
  cmd->callback([&] { context.status = AssembleFile(source, output); });
}

const CommandRegistration registration(10, Setup);

}  // namespace
}  // namespace shell
