// Input scripts (--input): parsed; every event that parses is written back as a line that parses
// to the same event.
#include <string>
#include <string_view>

#include "fuzz_target.h"
#include "shell/input_script.h"

namespace {

bool Same(const shell::ScriptEvent& a, const shell::ScriptEvent& b) {
  return a.frame == b.frame && a.kind == b.kind && a.key_code == b.key_code && a.x == b.x &&
         a.y == b.y && a.value == b.value;
}

int FuzzInputScript(const uint8_t* data, size_t size) {
  std::string error;
  const auto events =
      shell::ParseInputScript(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  FUZZ_CHECK(events.has_value() || !error.empty());
  if (!events) return 0;
  for (const shell::ScriptEvent& event : *events) {
    const std::string line = shell::FormatScriptEvent(event);
    const auto again = shell::ParseInputScript(line + "\n", &error);
    FUZZ_CHECK(again && again->size() == 1 && Same(again->front(), event));
  }
  return 0;
}

}  // namespace

ZORVIK_FUZZ_TARGET(input_script, FuzzInputScript)
