// The files a hosted program names: resource and BMP files in the game's folder. Names are
// 8-bit Windows-1252 text; a backslash separates folders like a slash, and a name may not leave
// the game's folder (no absolute path, drive or ".." component).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace res {

// What the loaders need of the run that asks for a file: the folder that holds the program
// image (empty means the working directory), and a message box for their complaints. The box
// returns when the user has closed it; its texts are Windows-1252. Without one, complaints go
// unseen.
struct GameFiles {
  std::filesystem::path folder;
  std::function<void(std::string_view caption, std::string_view text)> show_message;

  void ShowMessage(std::string_view caption, std::string_view text) const {
    if (show_message) show_message(caption, text);
  }
};

// The file that name refers to, or nothing when the name is refused.
std::optional<std::filesystem::path> ResolveGameFile(const std::filesystem::path& folder,
                                                     std::string_view name);
// The full path as the user is shown it in a message: the folder, then the name as given.
std::string GameFileText(const std::filesystem::path& folder, std::string_view name);

}  // namespace res
