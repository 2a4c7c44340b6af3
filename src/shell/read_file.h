// Reading a whole file for the tool commands, with a failure (a missing file, a folder, a read
// error) reported instead of thrown.
#pragma once

#include <optional>
#include <string>

namespace shell {

std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace shell
