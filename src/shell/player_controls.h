// What a player does to a run besides playing it, the same in the window and headless: saved
// states in nine slots per game and in files, rewind through the last 20 seconds, pause and frame
// advance. The frontend asks before each step whether to take it (pause), tells after each step
// what it gave (rewind points), and shows the notices these return.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"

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

// The nine slots of one game, kept under its image's hash: FOLDER/<hash>/slot-N.state.
class StateSlots {
 public:
  static constexpr int kSlots = 9;
  StateSlots(std::filesystem::path folder, uint64_t image_hash);
  std::filesystem::path PathOf(int slot) const;

 private:
  std::filesystem::path folder_;
};

// The last states of a run, newest last, each kept as its delta from the one after it
// (byte_delta.h), so that 20 seconds of play take a few megabytes. Bounded both in states and in
// bytes: the oldest go first.
class RewindBuffer {
 public:
  static constexpr size_t kDefaultStates = 1000;             // 20 s at 50 frames a second
  static constexpr size_t kDefaultBytes = size_t{48} << 20;  // whatever the states hold
  explicit RewindBuffer(size_t max_states = kDefaultStates, size_t max_bytes = kDefaultBytes);

  // The state after a step; it becomes the newest.
  void Push(std::vector<uint8_t> state);
  // Goes one state back: the state before the newest, which becomes the newest. Nothing when
  // there is no earlier state.
  std::optional<std::vector<uint8_t>> Back();
  void Clear();
  // The memory of the state that was newest before the last Push, for the next state to be
  // written into (a state is a megabyte; taking a fresh one every frame costs page faults).
  std::vector<uint8_t> TakeSpare();

  size_t States() const { return newest_.empty() ? 0 : differences_.size() + 1; }
  // Bytes held: the newest state and the differences.
  size_t Bytes() const { return newest_.size() + difference_bytes_; }

 private:
  size_t max_states_;
  size_t max_bytes_;
  std::vector<uint8_t> newest_;
  std::vector<uint8_t> spare_;
  // differences_[i] turns state i+1 back into state i (the newest is state size()).
  std::deque<std::vector<uint8_t>> differences_;
  size_t difference_bytes_ = 0;
};

// A notice for the player: its text and, for a slot, the picture of the state in it.
struct Notice {
  std::string text;
  std::vector<uint8_t> thumbnail;  // StateSummary's thumbnail; empty for none
};

// A headless run's player actions (--controls): "FRAME ACTION [ARGUMENT]" lines, taken when the
// program has presented FRAME frames, in the file's order; while paused, each next line is taken
// at once. Actions: save-state SLOT|FILE, load-state SLOT|FILE, rewind FRAMES, pause, advance,
// resume. '#' starts a comment.
struct ControlEvent {
  enum class Action { kSaveState, kLoadState, kRewind, kPause, kAdvance, kResume };
  uint32_t frame = 0;
  Action action = Action::kPause;
  std::string argument;  // a slot 1..9 or a file; the frames to rewind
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
  RewindBuffer rewind_;
  bool paused_ = false;
  bool advancing_ = false;
  uint64_t jumps_ = 0;
};

}  // namespace shell
