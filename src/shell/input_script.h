// Input scripts: keys and stylus events by frame number, for reproducible runs and tests
// (`--input`), and the recording of a live session in the same form (`--record`), together with
// the clock and frame rate values the program read, so that replaying it gives the same run.
// The format is described in docs/input-scripts.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct ScriptEvent {
  enum class Kind { kKeyDown, kKeyUp, kStylusDown, kStylusUp, kStylusMove, kTime, kFps };
  uint32_t frame = 0;  // the number of frames the program had presented
  Kind kind = Kind::kKeyDown;
  uint16_t key_code = 0;  // keys
  uint32_t x = 0, y = 0;  // stylus: frame pixels from the top-left corner
  uint32_t value = 0;     // time (ms) and fps
};

// The events of a script, in their order within the file; nothing and "LINE: problem" in *error
// when a line is not understood.
std::optional<std::vector<ScriptEvent>> ParseInputScript(std::string_view text, std::string* error);
std::string FormatScriptEvent(const ScriptEvent& event);

// Playback: key and stylus events of frames up to the current one are applied at each key poll;
// time and fps values answer the program's reads in their frame, one value per read.
void PlayInputScript(std::vector<ScriptEvent> events);
void ApplyScriptedInput();
// Recording into a file that is written as events come; false when it cannot be created.
bool RecordInputTo(const std::string& path, std::string* error);
void RecordEvent(ScriptEvent event);  // the frame is filled in
void FinishRecording();

// The frames the hosted program has presented.
void CountProgramFrame();
uint32_t ProgramFrames();

// The clock and frame-rate reads of the program, answered from the script when it has a value
// for this frame and recorded when a recording runs.
uint32_t ReadProgramClock(uint32_t live_value);
uint32_t ReadProgramFps(uint32_t live_value);

}  // namespace shell
