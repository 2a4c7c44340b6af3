// The files a hosted program names: resource and BMP files in the game's folder. Names are
// 8-bit Windows-1252 text; a backslash separates folders like a slash, and a name may not leave
// the game's folder (no absolute path, drive or ".." component).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace res {

// The file that name refers to, or nothing when the name is refused.
std::optional<std::filesystem::path> ResolveGameFile(const std::filesystem::path& folder,
                                                     std::string_view name);
// The full path as the user is shown it in a message: the folder, then the name as given.
std::string GameFileText(const std::filesystem::path& folder, std::string_view name);

}  // namespace res
