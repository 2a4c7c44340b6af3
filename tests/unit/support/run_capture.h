// Runs a program image in-process and captures what the user would see: the console (stdout),
// message boxes as "[CAPTION] TEXT" lines (stderr), and the exit status.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "image/image_writer.h"
#include "natives/host.h"
#include "resources/game_files.h"

namespace testing_support {

struct RunOutput {
  std::string out;
  std::string err;
  int status = 0;
};

class CapturingHost : public natives::Host {
 public:
  void ShowMessage(std::string_view caption, std::string_view text) override;
  std::string lines;

  // The game folder and the message boxes, as the resource loaders take them.
  res::GameFiles Files() {
    return {GameFolder(), [this](std::string_view caption, std::string_view text) {
              ShowMessage(caption, text);
            }};
  }

 private:
  std::mutex mutex_;
};

// Files that the program names are looked up in game_folder (the working directory if empty).
RunOutput RunBytes(const std::vector<uint8_t>& image,
                   const std::filesystem::path& game_folder = {});
RunOutput RunImage(const tools::ImageDef& image);

}  // namespace testing_support
