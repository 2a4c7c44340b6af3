// The player's actions, one row each: its name in key map files, its default keys and what it
// does (for `zorvik run --help` and the docs), whether it lasts while its key is held, and its
// name and argument in a headless run's --controls file. The key bindings, the controls file's
// parser and the session read them here; nothing else lists them.
//
// A new action is a row here, then a case in Session::Act when it acts on the run, or in the
// window's own switch when it acts on the window alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The state slots of a game: F1..F9 in the window, "save-state 1".."9" in a controls file.
inline constexpr int kStateSlots = 9;

enum class Action : uint8_t {
  kLoadState,
  kSaveState,
  kRewind,
  kPause,
  kFrameAdvance,
  kResume,
  kFastForward,
  kOverlay,
  kConsole,
  kGifLastSeconds,
  kGifRecord,
  kFullScreen,
  kScreenshot,
};

// An action; the state actions carry their slot (1..kStateSlots).
struct PlayerAction {
  Action action;
  uint8_t slot = 0;
  auto operator<=>(const PlayerAction&) const = default;
};

// A key's action either happens when the key goes down, or lasts until it comes up again.
enum class Hold : uint8_t { kPress, kWhileHeld };

// What follows an action's name in a controls file line.
enum class ControlArgument : uint8_t {
  kNone,
  kSlotOrFile,  // a slot 1..9, or a state file
  kFrames,      // a number of frames
};

struct ActionRow {
  Action action;
  std::string_view key_name;  // in key map files, "-N" standing for a slot; empty: no key
  std::string_view keys;      // the default keys, " / " between several; "K1 .. K9" for slots
  std::string_view meaning;   // one line
  Hold hold;
  std::string_view control_name;  // in controls files; empty: not there
  ControlArgument argument;
};

// In the order `zorvik run --help` lists them.
inline constexpr ActionRow kActionTable[] = {
    {Action::kLoadState, "load-state-N", "F1 .. F9", "load the state in slot N (1 to 9)",
     Hold::kPress, "load-state", ControlArgument::kSlotOrFile},
    {Action::kSaveState, "save-state-N", "Shift+F1 .. Shift+F9", "save the run into slot N",
     Hold::kPress, "save-state", ControlArgument::kSlotOrFile},
    {Action::kRewind, "rewind", "Backspace", "hold: go back in time (up to 20 seconds)",
     Hold::kWhileHeld, "rewind", ControlArgument::kFrames},
    {Action::kPause, "pause", "P", "pause or resume", Hold::kPress, "pause",
     ControlArgument::kNone},
    {Action::kFrameAdvance, "frame-advance", "N", "while paused: one frame on", Hold::kPress,
     "advance", ControlArgument::kNone},
    {Action::kResume, "", "", "resume a paused run", Hold::kPress, "resume",
     ControlArgument::kNone},
    {Action::kFastForward, "fast-forward", "Tab", "hold: run as fast as the computer allows",
     Hold::kWhileHeld, "", ControlArgument::kNone},
    {Action::kOverlay, "overlay", "F", "show or hide frames per second and speed", Hold::kPress, "",
     ControlArgument::kNone},
    {Action::kConsole, "console", "`",
     "show or hide the console: the last lines the program printed", Hold::kPress, "",
     ControlArgument::kNone},
    {Action::kGifLastSeconds, "gif-last-seconds", "F10", "save the last 8 seconds as a GIF file",
     Hold::kPress, "", ControlArgument::kNone},
    {Action::kGifRecord, "gif-record", "Shift+F10", "start or stop recording a GIF file",
     Hold::kPress, "", ControlArgument::kNone},
    {Action::kFullScreen, "full-screen", "F11", "full screen on or off", Hold::kPress, "",
     ControlArgument::kNone},
    {Action::kScreenshot, "screenshot", "F12", "save the frame as a PNG file", Hold::kPress, "",
     ControlArgument::kNone},
};

// The action's row.
const ActionRow& RowOf(Action action);

// Actions that last while their key is held down (the frontend ends them on the key's release).
bool IsHeld(Action action);
// The action's name in key map files: "pause", "save-state-3".
std::string ActionName(PlayerAction action);
std::optional<PlayerAction> ActionFromName(std::string_view name);

}  // namespace shell
