// Input scripts: keys, stylus and focus events by frame, for reproducible runs and tests
// (`--input`), and the recording of a live session in the same form (`--record`). A machine is
// deterministic, so the same image with the same script is the same run; the format is described
// in docs/input-scripts.md.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik {

struct ScriptEvent {
  enum class Kind {
    kKeyDown,
    kKeyUp,
    kStylusDown,
    kStylusUp,
    kStylusMove,
    kTime,
    kFps,
    kFocus,
    kClockStart,  // where the recorded run's clock started (a line of its own, no frame)
  };
  uint32_t frame = 0;  // the number of frames the program had presented
  // Which input point after that frame's: 0 is the key poll that follows the present, n the n-th
  // step of the machine after it that presented nothing (a sleep, a long computation).
  uint32_t step = 0;
  Kind kind = Kind::kKeyDown;
  uint16_t key_code = 0;  // keys
  uint32_t x = 0, y = 0;  // stylus: frame pixels from the top-left corner
  uint32_t value = 0;     // time (ms), fps, focus (1 gained, 0 lost), clock start (ms)
};

// The events of a script, in their order within the file; nothing and "LINE: problem" in *error
// when a line is not understood. A "version 2" line before the events marks a script whose
// stylus rows map to pen y = 319 - row; a script without it (version 1) was written when the pen
// read 320 - row, and its rows are moved so that it replays as it was recorded.
std::optional<std::vector<ScriptEvent>> ParseInputScript(std::string_view text, std::string* error);
std::string FormatScriptEvent(const ScriptEvent& event);
// The newest script version, which recordings write.
inline constexpr uint32_t kScriptVersion = 2;
// The clock start a script names (its `clock-start MS` line), if it names one: a replay starts
// the machine's clock there, as the recorded run did.
std::optional<uint32_t> ScriptClockStart(const std::vector<ScriptEvent>& events);
// The first lines of a recording: a comment on the format and the version line.
extern const char* const kScriptHeader;

// Playback of one script: input events come due at their input point; time and fps values answer
// the program's reads within their frame, one value per read.
class ScriptPlayer {
 public:
  void Play(std::vector<ScriptEvent> events);
  // The key, stylus and focus events due at input point (frame, step), in script order.
  std::vector<ScriptEvent> TakeDue(uint32_t frame, uint32_t step);
  // The script's value for a read of this kind in this frame, or the live value.
  uint32_t Answer(ScriptEvent::Kind kind, uint32_t frame, uint32_t live_value);
  // Goes on from input point (frame, step) and the first read of that frame, backwards or
  // forwards: a run loaded from a saved state plays the script on from there.
  void Seek(uint32_t frame, uint32_t step);

 private:
  // The whole script stays, so that a run can go back to an earlier point of it.
  std::vector<ScriptEvent> input_;
  std::vector<ScriptEvent> reads_;
  size_t next_input_ = 0;
  size_t next_read_ = 0;
};

}  // namespace zorvik
