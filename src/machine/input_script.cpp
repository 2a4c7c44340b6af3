// Parsing, formatting and playing input scripts.
#include "machine/input_script.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "machine/input.h"

namespace zorvik {
namespace {

using Kind = ScriptEvent::Kind;

// The whole word must be digits: an empty word, a sign or trailing letters fail. On failure out
// may already hold a value, as with a number over the limit, so callers must drop it.
bool ParseNumber(std::string_view word, uint32_t limit, uint32_t& out) {
  const auto* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, out);
  return ec == std::errc() && ptr == end && out <= limit;
}

// The words are views into the line's text, which must outlive them. Counting '\r' as a space lets
// files with CRLF line ends parse.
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

// FRAME or FRAME+STEP.
bool ParseFrame(std::string_view word, ScriptEvent& event) {
  // "12+3" gives frame 12, step 3, and a plain "12" leaves the step at 0. "12+" fails, because the
  // part after the plus is empty.
  const size_t plus = word.find('+');
  if (plus == std::string_view::npos) return ParseNumber(word, 0x7FFFFFFF, event.frame);
  return ParseNumber(word.substr(0, plus), 0x7FFFFFFF, event.frame) &&
         ParseNumber(word.substr(plus + 1), 0x7FFFFFFF, event.step);
}

// One line's event, or the problem with it.
std::optional<ScriptEvent> ParseLine(const std::vector<std::string_view>& w, std::string& problem) {
  ScriptEvent event;
  // This comes before the frame check because the line has no frame. Reading w[0] relies on the
  // caller skipping lines without words.
  if (w[0] == "clock-start") {
    event.kind = Kind::kClockStart;
    if (w.size() != 2 || !ParseNumber(w[1], 0x7FFFFFFF, event.value)) {
      problem = "expected \"clock-start MS\", MS a number from 0 to 2147483647";
      return std::nullopt;
    }
    return event;
  }
  if (w.size() < 3 || !ParseFrame(w[0], event)) {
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
    // The limit matches the 16 bits that InputState::Stylus keeps, so no accepted coordinate is
    // cut there.
    if (!ParseNumber(w[3], 0xFFFF, event.x) || !ParseNumber(w[4], 0xFFFF, event.y)) {
      problem = "stylus coordinates are numbers from 0 to 65535";
      return std::nullopt;
    }
    return event;
  }
  if (w[1] == "focus" && w.size() == 3) {
    if (w[2] != "on" && w[2] != "off") {
      problem = "focus goes on or off";
      return std::nullopt;
    }
    event.kind = Kind::kFocus;
    event.value = w[2] == "on" ? 1 : 0;
    return event;
  }
  // A step is accepted here too, but it only orders the reads within a frame, since
  // ScriptPlayer::Answer looks at the frame alone.
  if ((w[1] == "time" || w[1] == "fps") && w.size() == 3) {
    event.kind = w[1] == "time" ? Kind::kTime : Kind::kFps;
    if (!ParseNumber(w[2], 0xFFFFFFFF, event.value)) {
      problem = "expected a number";
      return std::nullopt;
    }
    return event;
  }
  // Known kinds with the wrong number of words end up here as well, so the message lists each
  // form.
  problem =
      "expected \"key NAME down|up\", \"stylus down|up|move X Y\", \"focus on|off\", \"time MS\", "
      "\"fps N\" or \"clock-start MS\"";
  return std::nullopt;
}

}  // namespace

// Parsing is all or nothing: the first bad line drops the events read so far. A null error pointer
// is allowed and just loses the message.
std::optional<std::vector<ScriptEvent>> ParseInputScript(std::string_view text,
                                                         std::string* error) {
  std::vector<ScriptEvent> events;
  uint32_t version = 1;
  bool versioned = false;
  size_t line_number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // For a last line without a newline this goes one past the end of the text, which ends the
    // loop.
    start = end + 1;
    // Blank and comment lines are counted too, so that the number in a message matches the file.
    ++line_number;
    if (const size_t hash = line.find('#'); hash != std::string_view::npos)
      line = line.substr(0, hash);
    const auto words = Words(line);
    if (words.empty()) continue;
    std::string problem;
    if (words[0] == "version") {
      if (words.size() != 2 || !ParseNumber(words[1], kScriptVersion, version) || version == 0) {
        problem = "expected \"version 1\" or \"version 2\"";
      } else if (versioned || !events.empty()) {
        // The row shift below applies to the whole script, so the version has to be settled before
        // the first event.
        problem = "the version line comes once, before the events";
      }
      versioned = true;
      if (problem.empty()) continue;
      if (error) *error = std::to_string(line_number) + ": " + problem;
      return std::nullopt;
    }
    auto event = ParseLine(words, problem);
    // The test is whether an earlier clock start exists, not its value, so a first "clock-start 0"
    // also makes a second one an error.
    if (event && event->kind == Kind::kClockStart && ScriptClockStart(events)) {
      problem = "the clock start is given twice";
      event.reset();
    }
    if (!event) {
      if (error) *error = std::to_string(line_number) + ": " + problem;
      return std::nullopt;
    }
    events.push_back(*event);
  }
  // Scripts of the first version were made when the pen read one row too many (320 - row): a
  // row one higher up gives their pen positions now, so old recordings replay the same.
  if (version == 1) {
    // Row 100 used to read as 320 - 100 = 220; moved to 99 it reads as 319 - 99 = 220. Row 0
    // stays, since y is unsigned and would wrap.
    for (ScriptEvent& event : events) {
      const bool stylus = event.kind == Kind::kStylusDown || event.kind == Kind::kStylusUp ||
                          event.kind == Kind::kStylusMove;
      if (stylus && event.y > 0) --event.y;
    }
  }
  return events;
}

std::optional<uint32_t> ScriptClockStart(const std::vector<ScriptEvent>& events) {
  for (const ScriptEvent& event : events) {
    if (event.kind == Kind::kClockStart) return event.value;
  }
  return std::nullopt;
}

// The result has the form ParseLine reads, without a line end. A step of 0 is left out, as the
// parser assumes it.
std::string FormatScriptEvent(const ScriptEvent& event) {
  if (event.kind == Kind::kClockStart) return "clock-start " + std::to_string(event.value);
  std::ostringstream out;
  out << event.frame;
  if (event.step != 0) out << '+' << event.step;
  out << ' ';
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
    case Kind::kFocus:
      out << "focus " << (event.value ? "on" : "off");
      break;
    // Already returned at the top, since its line must not start with a frame.
    case Kind::kClockStart:
      break;
  }
  return out.str();
}

// The parser drops the first line as a comment. The number in the second must be kept in step with
// kScriptVersion, and the header must be written before any event.
const char* const kScriptHeader =
    "# zorvik input script: FRAME[+STEP] key NAME down|up | FRAME[+STEP] stylus down|up|move X Y"
    " | FRAME[+STEP] focus on|off | FRAME time MS | FRAME fps N | clock-start MS\n"
    "version 2\n";

void ScriptPlayer::Play(std::vector<ScriptEvent> events) {
  // The sort has to be stable: a key that goes down and up at the same input point must keep that
  // order.
  std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
    return a.frame != b.frame ? a.frame < b.frame : a.step < b.step;
  });
  // Events already played are dropped, so Seek cannot return to them after a new Play. Those still
  // waiting stay ahead of the new ones.
  input_.erase(input_.begin(), input_.begin() + static_cast<ptrdiff_t>(next_input_));
  reads_.erase(reads_.begin(), reads_.begin() + static_cast<ptrdiff_t>(next_read_));
  next_input_ = next_read_ = 0;
  for (const auto& event : events) {
    // The clock start is the frontend's, given to the machine before the run.
    if (event.kind == Kind::kClockStart) continue;
    auto& queue = event.kind == Kind::kTime || event.kind == Kind::kFps ? reads_ : input_;
    queue.push_back(event);
  }
}

std::vector<ScriptEvent> ScriptPlayer::TakeDue(uint32_t frame, uint32_t step) {
  std::vector<ScriptEvent> due;
  // Overdue events are taken as well: one at frame 5, step 2 comes out at point (6, 0) if no call
  // reached it before. The cursor moves past each event, so it is handed out once unless Seek goes
  // back.
  while (next_input_ < input_.size() &&
         (input_[next_input_].frame < frame ||
          (input_[next_input_].frame == frame && input_[next_input_].step <= step))) {
    due.push_back(input_[next_input_++]);
  }
  return due;
}

uint32_t ScriptPlayer::Answer(Kind kind, uint32_t frame, uint32_t live_value) {
  // Values that the program did not read in their own frame are skipped, so they cannot answer
  // reads of a later one.
  while (next_read_ < reads_.size() && reads_[next_read_].frame < frame)
    ++next_read_;
  // A read of the other kind waiting first means the recorded run read in another order; then
  // the live value serves.
  if (next_read_ < reads_.size() && reads_[next_read_].frame == frame &&
      reads_[next_read_].kind == kind) {
    return reads_[next_read_++].value;
  }
  return live_value;
}

void ScriptPlayer::Seek(uint32_t frame, uint32_t step) {
  // The comparison is strict, so events at the point itself are still to come: with events at 3,
  // 3+1 and 4, seeking to (3, 1) makes 3+1 the next. The binary search needs the queue in the
  // order Play sorts by.
  const auto before = [&](const ScriptEvent& e) {
    return e.frame < frame || (e.frame == frame && e.step < step);
  };
  next_input_ = static_cast<size_t>(std::partition_point(input_.begin(), input_.end(), before) -
                                    input_.begin());
  // Steps are ignored for reads, so even a seek into the middle of a frame starts again at that
  // frame's first value.
  next_read_ = static_cast<size_t>(
      std::partition_point(reads_.begin(), reads_.end(),
                           [&](const ScriptEvent& e) { return e.frame < frame; }) -
      reads_.begin());
}

}  // namespace zorvik
