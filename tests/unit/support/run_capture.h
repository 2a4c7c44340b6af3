// Runs a program image in-process and captures what the user would see: the console (stdout),
// message boxes as "[CAPTION] TEXT" lines (stderr), and the exit status.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "image/image_writer.h"
#include "machine/machine.h"
#include "resources/game_files.h"

namespace testing_support {

struct RunOutput {
  std::string out;
  std::string err;
  int status = 0;
};

// A frontend that keeps the console and the message boxes.
class CapturingFrontend : public zorvik::Frontend {
 public:
  void ShowMessage(std::string_view caption, std::string_view text) override {
    lines += "[" + std::string(caption) + "] " + std::string(text) + "\n";
  }
  void Console(std::string_view text) override { out += text; }
  void RuntimeLine(std::string_view text) override { runtime += text; }
  void ErrorConsole(std::string_view text) override { err += text; }
  std::string lines;
  std::string out;
  std::string err;      // what the program printed on System.err
  std::string runtime;  // the runtime's own lines about a program built from Java
};

// The game folder and message boxes that the resource loaders take, the boxes kept as
// "[CAPTION] TEXT" lines.
class CapturingHost {
 public:
  void SetGameFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
  res::GameFiles Files() {
    return {folder_, [this](std::string_view caption, std::string_view text) {
              lines += "[" + std::string(caption) + "] " + std::string(text) + "\n";
            }};
  }
  std::string lines;

 private:
  std::filesystem::path folder_;
};

// Files that the program names are looked up in game_folder.
struct RunSetup {
  std::filesystem::path game_folder;  // where the program's files are; empty: the working one
  gfx::PixelFormat format = gfx::PixelFormat::Rgb565;
  // Looks at the machine once the run has ended.
  std::function<void(const zorvik::Machine&)> after;
};

RunOutput RunBytes(const std::vector<uint8_t>& image, const RunSetup& setup);
RunOutput RunBytes(const std::vector<uint8_t>& image,
                   const std::filesystem::path& game_folder = {});
RunOutput RunImage(const tools::ImageDef& image);

}  // namespace testing_support
