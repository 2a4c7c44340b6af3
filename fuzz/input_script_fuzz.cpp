// Input scripts (--input): parsed; every event that parses is written back as a line that parses
// to the same event in a script of the current version.
#include <string>
#include <string_view>

#include "fuzz_target.h"
#include "machine/input_script.h"

namespace {

bool Same(const zorvik::ScriptEvent& a, const zorvik::ScriptEvent& b) {
  return a.frame == b.frame && a.step == b.step && a.kind == b.kind && a.key_code == b.key_code &&
         a.x == b.x && a.y == b.y && a.value == b.value;
}

int FuzzInputScript(const uint8_t* data, size_t size) {
  std::string error;
  const auto events =
      zorvik::ParseInputScript(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  FUZZ_CHECK(events.has_value() || !error.empty());
  if (!events) return 0;
  for (const zorvik::ScriptEvent& event : *events) {
    const std::string line = zorvik::FormatScriptEvent(event);
    // Lines are written in the current version's form.
    const auto again = zorvik::ParseInputScript("version 2\n" + line + "\n", &error);
    FUZZ_CHECK(again && again->size() == 1 && Same(again->front(), event));
  }
  return 0;
}

}  // namespace

ZORVIK_FUZZ_TARGET(input_script, FuzzInputScript)
