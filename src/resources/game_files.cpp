// Turning a hosted program's file name into a path inside the game's folder.
#include "resources/game_files.h"

#include <cstdint>

namespace res {
namespace {

// Windows-1252 0x80..0x9F; 0 marks the five codes without a character.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

std::string AnsiToUtf8(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    const auto byte = static_cast<uint8_t>(ch);
    uint32_t code = byte;
    if (byte >= 0x80 && byte < 0xA0)
      code = kHighControls[byte - 0x80] ? kHighControls[byte - 0x80] : 0xFFFD;
    AppendUtf8(out, code);
  }
  return out;
}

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
    if (!part.empty() && part != ".") path /= AnsiToUtf8(part);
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
