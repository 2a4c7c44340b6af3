// Turning a hosted program's file name into a path inside the game's folder.
#include "resources/game_files.h"

#include "resources/cp1252.h"

namespace res {
namespace {

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

std::optional<std::filesystem::path> ResolveGameFile(const std::filesystem::path& folder,
                                                     std::string_view name) {
  if (name.empty() || IsSeparator(name.front())) return std::nullopt;
  if (name.size() >= 2 && name[1] == ':') return std::nullopt;  // a drive
  std::filesystem::path path = folder;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end]))
      ++end;
    const std::string_view part = name.substr(start, end - start);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") path /= Cp1252ToUtf8(part);
    start = end + 1;
  }
  return path;
}

std::string GameFileText(const std::filesystem::path& folder, std::string_view name) {
  std::string text = folder.string();
  if (!text.empty() && !IsSeparator(text.back())) text += '/';
  return text + std::string(name);
}

}  // namespace res
