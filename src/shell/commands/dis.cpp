// `zorvik dis IMAGE`: prints a program image as assembly text that `zorvik asm` reads back into
// the same bytes.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "asm/disassembler.h"
#include "shell/command.h"
#include "shell/read_file.h"

namespace shell {
namespace {

int DisassembleFile(const std::string& path) {
  const auto content = ReadWholeFile(path);
  if (!content) {
    std::cerr << "zorvik dis: cannot read " << path << "\n";
    return 1;
  }
  const std::vector<uint8_t> bytes(content->begin(), content->end());
  std::optional<vm::Symbols> symbols = vm::Symbols::ForImage(path);
  if (symbols && !symbols->Describes(bytes.data(), bytes.size())) symbols.reset();
  std::cout << tools::Disassemble(bytes, symbols ? &*symbols : nullptr);
  return 0;
}

void Setup(CLI::App& app, CommandContext& context) {
  auto* cmd = app.add_subcommand("dis", "Print a program image as assembly text");
  auto& path = context.Keep<std::string>();
  cmd->add_option("image", path, "Program image file")->required();
  cmd->callback([&] { context.status = DisassembleFile(path); });
}

const CommandRegistration registration(11, Setup);

}  // namespace
}  // namespace shell
