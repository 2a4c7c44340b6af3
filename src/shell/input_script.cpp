// Parsing, playing and recording input scripts.
#include "shell/input_script.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <deque>
#include <mutex>
#include <sstream>

#include "shell/input.h"
#include "shell/key_state.h"

namespace shell {
namespace {

using Kind = ScriptEvent::Kind;

// Reads, plays back and records input scripts, all timed by this count of presented frames.
// ParseInputScript makes events of text and PlayInputScript sorts them into two queues: keys and
// stylus, which ApplyScriptedInput sends on to the key table and the stylus code, and clock and
// fps values, which ReadValue hands out. Recording goes the other way, through FormatScriptEvent
// into a file. One mutex guards the queues and the file, and it must not be held while keys are
// pressed.
std::atomic<uint32_t> g_program_frames{0};

// Playback and recording state; the main thread applies events, the worker reads clocks.
std::mutex g_mutex;
// Both queues are in frame order, front first; the code that takes from them looks only at the
// front.
std::deque<ScriptEvent> g_pending_input;
std::deque<ScriptEvent> g_pending_reads;
FILE* g_record = nullptr;

// The whole word must be digits: "12x", "-1", an empty word and a number too large for 32 bits all
// fail. out may be written even when the limit check fails, so callers drop the event on false.
bool ParseNumber(std::string_view word, uint32_t limit, uint32_t& out) {
  const auto* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, out);
  return ec == std::errc() && ptr == end && out <= limit;
}

// The words are views into the line, so the script text must outlive them. Carriage returns count
// as blanks, which lets files with CRLF line ends parse.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
      ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r')
      ++j;
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

// One line's event, or the problem with it.
std::optional<ScriptEvent> ParseLine(const std::vector<std::string_view>& w, std::string& problem) {
  ScriptEvent event;
  // The size check comes first because w[0] and w[1] are read without another one. A known kind
  // with the wrong number of words matches no branch below and gets the general message at the
  // end.
  if (w.size() < 3 || !ParseNumber(w[0], 0x7FFFFFFF, event.frame)) {
    problem = "expected FRAME KIND ARGUMENTS";
    return std::nullopt;
  }
  if (w[1] == "key" && w.size() == 4) {
    event.key_code = ControlKeyCode(w[2]);
    if (event.key_code == 0) {
      problem = "unknown key \"" + std::string(w[2]) +
                "\" (up, down, left, right, a, b, c, start, action)";
      return std::nullopt;
    }
    if (w[3] != "down" && w[3] != "up") {
      problem = "a key goes down or up";
      return std::nullopt;
    }
    event.kind = w[3] == "down" ? Kind::kKeyDown : Kind::kKeyUp;
    return event;
  }
  if (w[1] == "stylus" && w.size() == 5) {
    if (w[2] == "down") {
      event.kind = Kind::kStylusDown;
    } else if (w[2] == "up") {
      event.kind = Kind::kStylusUp;
    } else if (w[2] == "move") {
      event.kind = Kind::kStylusMove;
    } else {
      problem = "the stylus goes down, up or moves";
      return std::nullopt;
    }
    // The 16-bit limit lets ApplyScriptedInput pack both coordinates into one 32-bit position.
    if (!ParseNumber(w[3], 0xFFFF, event.x) || !ParseNumber(w[4], 0xFFFF, event.y)) {
      problem = "stylus coordinates are numbers from 0 to 65535";
      return std::nullopt;
    }
    return event;
  }
  if ((w[1] == "time" || w[1] == "fps") && w.size() == 3) {
    event.kind = w[1] == "time" ? Kind::kTime : Kind::kFps;
    if (!ParseNumber(w[2], 0xFFFFFFFF, event.value)) {
      problem = "expected a number";
      return std::nullopt;
    }
    return event;
  }
  problem = "expected \"key NAME down|up\", \"stylus down|up|move X Y\", \"time MS\" or \"fps N\"";
  return std::nullopt;
}

uint32_t ReadValue(Kind kind, uint32_t live_value) {
  std::lock_guard lock(g_mutex);
  const uint32_t frame = g_program_frames;
  // Values of earlier frames that the program did not read are dropped, so one missed read cannot
  // shift the answers of later frames. With values for frames 3 and 5 waiting, a read in frame 5
  // discards the first and takes the second.
  while (!g_pending_reads.empty() && g_pending_reads.front().frame < frame)
    g_pending_reads.pop_front();
  uint32_t value = live_value;
  // A read of the other kind waiting first means the recorded run read in another order;
  // then the live value serves.
  if (!g_pending_reads.empty() && g_pending_reads.front().frame == frame &&
      g_pending_reads.front().kind == kind) {
    value = g_pending_reads.front().value;
    g_pending_reads.pop_front();
  }
  // Records the value that is returned, not the live one, so recording during playback writes down
  // what the program really saw.
  if (g_record) {
    ScriptEvent event{.frame = frame, .kind = kind, .value = value};
    const std::string line = FormatScriptEvent(event) + "\n";
    std::fputs(line.c_str(), g_record);
  }
  return value;
}

}  // namespace

std::optional<std::vector<ScriptEvent>> ParseInputScript(std::string_view text,
                                                         std::string* error) {
  std::vector<ScriptEvent> events;
  size_t line_number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Steps over the newline. At the last line this goes past the end of the text and stops the
    // loop, so a final newline adds no empty line.
    start = end + 1;
    ++line_number;
    if (const size_t hash = line.find('#'); hash != std::string_view::npos)
      line = line.substr(0, hash);
    const auto words = Words(line);
    if (words.empty()) continue;
    std::string problem;
    const auto event = ParseLine(words, problem);
    if (!event) {
      if (error) *error = std::to_string(line_number) + ": " + problem;
      return std::nullopt;
    }
    events.push_back(*event);
  }
  return events;
}

// Writes the form that ParseLine reads, without a line end. A key event needs a code from
// kControls: for others ControlName is empty and the line would not parse again.
std::string FormatScriptEvent(const ScriptEvent& event) {
  std::ostringstream out;
  out << event.frame << ' ';
  switch (event.kind) {
    case Kind::kKeyDown:
    case Kind::kKeyUp:
      out << "key " << ControlName(event.key_code)
          << (event.kind == Kind::kKeyDown ? " down" : " up");
      break;
    case Kind::kStylusDown:
    case Kind::kStylusUp:
    case Kind::kStylusMove:
      out << "stylus "
          << (event.kind == Kind::kStylusDown ? "down"
              : event.kind == Kind::kStylusUp ? "up"
                                              : "move")
          << ' ' << event.x << ' ' << event.y;
      break;
    case Kind::kTime:
    case Kind::kFps:
      out << (event.kind == Kind::kTime ? "time " : "fps ") << event.value;
      break;
  }
  return out.str();
}

void PlayInputScript(std::vector<ScriptEvent> events) {
  // A stable sort keeps the file's order within a frame, so a key's down and up in the same frame
  // are not swapped.
  std::stable_sort(events.begin(), events.end(),
                   [](const auto& a, const auto& b) { return a.frame < b.frame; });
  std::lock_guard lock(g_mutex);
  for (const auto& event : events) {
    auto& queue =
        event.kind == Kind::kTime || event.kind == Kind::kFps ? g_pending_reads : g_pending_input;
    queue.push_back(event);
  }
}

void ApplyScriptedInput() {
  // Due events are copied out and applied after the lock is released: PressKey and ReleaseKey call
  // RecordEvent, which takes the same non-recursive mutex, so applying them under the lock would
  // deadlock.
  std::vector<ScriptEvent> due;
  {
    std::lock_guard lock(g_mutex);
    // Takes earlier frames too, since frames may pass without a key poll: an event for frame 5 is
    // applied at frame 7 if the polls fall at 4 and 7.
    while (!g_pending_input.empty() && g_pending_input.front().frame <= g_program_frames) {
      due.push_back(g_pending_input.front());
      g_pending_input.pop_front();
    }
  }
  for (const auto& event : due) {
    // The packing that OnStylus takes apart: x 10 and y 20 give 0x0014000A.
    const uint32_t position = event.x | (event.y << 16);
    switch (event.kind) {
      case Kind::kKeyDown:
        PressKey(event.key_code);
        break;
      case Kind::kKeyUp:
        ReleaseKey(event.key_code);
        break;
      case Kind::kStylusDown:
        OnStylus(StylusKind::kDown, position);
        break;
      case Kind::kStylusUp:
        OnStylus(StylusKind::kUp, position);
        break;
      case Kind::kStylusMove:
        OnStylus(StylusKind::kMove, position);
        break;
      case Kind::kTime:
      case Kind::kFps:
        break;
    }
  }
}

bool RecordInputTo(const std::string& path, std::string* error) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    if (error) *error = path + ": cannot be written";
    return false;
  }
  // The header starts with #, so ParseInputScript skips it. It is written before g_record is set,
  // so no event can come ahead of it.
  std::fputs(
      "# zorvik input script: FRAME key NAME down|up | FRAME stylus down|up|move X Y |"
      " FRAME time MS | FRAME fps N\n",
      file);
  std::lock_guard lock(g_mutex);
  g_record = file;
  return true;
}

void RecordEvent(ScriptEvent event) {
  std::lock_guard lock(g_mutex);
  if (!g_record) return;
  // Replaces the caller's frame; PressKey and ReleaseKey leave it at 0.
  event.frame = g_program_frames;
  const std::string line = FormatScriptEvent(event) + "\n";
  std::fputs(line.c_str(), g_record);
}

// The pointer is cleared under the same lock that the writers take, so a later event finds no file
// instead of a closed one, and a second call does nothing.
void FinishRecording() {
  std::lock_guard lock(g_mutex);
  if (g_record) std::fclose(g_record);
  g_record = nullptr;
}

void CountProgramFrame() {
  ++g_program_frames;
}
uint32_t ProgramFrames() {
  return g_program_frames;
}

uint32_t ReadProgramClock(uint32_t live_value) {
  return ReadValue(Kind::kTime, live_value);
}
uint32_t ReadProgramFps(uint32_t live_value) {
  return ReadValue(Kind::kFps, live_value);
}

}  // namespace shell
