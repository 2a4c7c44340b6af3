// What a player does to a run besides playing it, the same in the window and headless: saved
// states in slots per game and in files, rewind through the last 20 seconds, pause and frame
// advance. The frontend asks before each step whether to take it (pause), tells after each step
// what it gave (rewind points), and shows the notices these return.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/rewind.h"
#include "shell/player_actions.h"

namespace shell {

// Where the slots of every game are kept: $XDG_DATA_HOME/zorvik/states, or
// ~/.local/share/zorvik/states.
std::filesystem::path DefaultStateFolder();

// Writes a whole file or nothing: the bytes go to a temporary file beside it, which then takes
// the name. False, with the reason, when it cannot be written.
bool WriteFileWhole(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                    std::string* error);
// The bytes of a state file (a regular file of at most 256 MiB); nothing, with the reason (the
// caller names the file), when it cannot be read.
std::optional<std::vector<uint8_t>> ReadStateFile(const std::filesystem::path& path,
                                                  std::string* error);

// The slots of one game, kept under its image's hash: FOLDER/<hash>/slot-N.state.
class StateSlots {
 public:
  StateSlots(std::filesystem::path folder, uint64_t image_hash);
  std::filesystem::path PathOf(int slot) const;

 private:
  std::filesystem::path folder_;
};

// A notice for the player: its text and, for a slot, the picture of the state in it.
struct Notice {
  std::string text;                // empty: nothing to tell
  std::vector<uint8_t> thumbnail;  // StateSummary's thumbnail; empty for none
  bool done = true;                // false: the action failed, and the text says why
};

// A headless run's player actions (--controls): "FRAME ACTION [ARGUMENT]" lines, taken when the
// program has presented FRAME frames, in the file's order; while paused, each next line is taken
// at once. Actions: the control names of player_actions.h (save-state SLOT|FILE, load-state
// SLOT|FILE, rewind FRAMES, pause, advance, resume). '#' starts a comment.
struct ControlEvent {
  using Action = shell::Action;
  uint32_t frame = 0;
  Action action = Action::kPause;
  std::string argument;  // a slot 1..9 or a file; the frames to rewind
  uint8_t slot = 0;      // save-state, load-state: the slot, or 0 for the file named
  uint32_t count = 0;    // rewind: the frames
};
// Nothing and "LINE: problem" in *error when a line is not understood.
std::optional<std::vector<ControlEvent>> ParseControls(const std::string& text, std::string* error);

struct PlayerOptions {
  std::filesystem::path state_folder = DefaultStateFolder();
  bool rewind = true;  // keep rewind points after every frame
};

class PlayerControls {
 public:
  PlayerControls(zorvik::Machine& machine, PlayerOptions options = {});

  Notice SaveSlot(int slot);
  Notice LoadSlot(int slot);
  // The same with a file the player names.
  bool SaveFile(const std::filesystem::path& path, std::string* error);
  bool LoadFile(const std::filesystem::path& path, std::string* error);

  // After every step: a frame shown becomes a rewind point.
  void AfterStep(zorvik::Step step);
  // One frame back; false when the buffer holds nothing earlier.
  bool RewindOneFrame();
  size_t RewindBytes() const { return rewind_.Bytes(); }
  size_t RewindStates() const { return rewind_.States(); }

  // Pause: no step is taken but the one a frame advance asks for.
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }
  // While paused, the steps up to the next frame shown.
  void AdvanceFrame();
  // Whether the frontend takes a step now.
  bool MayStep() const { return !paused_ || advancing_; }

  // Counts loads and rewinds: a frontend that records input says once that the recording no
  // longer replays the run.
  uint64_t Jumps() const { return jumps_; }

 private:
  bool Load(const std::vector<uint8_t>& state, std::string* error);

  zorvik::Machine& machine_;
  PlayerOptions options_;
  StateSlots slots_;
  zorvik::RewindPoints rewind_;
  bool paused_ = false;
  bool advancing_ = false;
  uint64_t jumps_ = 0;
};

}  // namespace shell
