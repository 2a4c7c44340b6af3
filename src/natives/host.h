// The services that native classes reach the platform through. The shell gives one
// implementation per backend (a window, or headless for tests and automation).
#pragma once

#include <filesystem>
#include <string_view>
#include <utility>

namespace natives {

class Host {
 public:
  virtual ~Host() = default;
  // A modal message box with an OK button; returns when the user has closed it. The texts are
  // 8-bit Windows-1252 ("ANSI"). Called without the VM lock held.
  virtual void ShowMessage(std::string_view caption, std::string_view text) = 0;

  // The folder that holds the program image. The hosted program's resource and BMP files are
  // looked up in it and may not leave it; empty means the working directory.
  const std::filesystem::path& GameFolder() const { return game_folder_; }
  void SetGameFolder(std::filesystem::path folder) { game_folder_ = std::move(folder); }

 private:
  std::filesystem::path game_folder_;
};

}  // namespace natives
