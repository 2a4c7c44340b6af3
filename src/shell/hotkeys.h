// The keyboard of a player: the device's controls and the player's own actions (their rows in
// player_actions.h), and the bindings made of the defaults, the key map file and --keys. Nothing
// here knows SDL: keys are numbers that a KeyNames object makes of key names (the window passes
// SDL's names; tests pass a small table of their own).
//
// Key map file: one `NAME = KEY` per line, NAME a control (up, down, left, right, a, b, c, start,
// action) or an action (pause, save-state-3...), KEY a key name with optional Shift+, Ctrl+,
// Alt+ in front, or `none`; `#` starts a comment. --keys takes NAME=KEY pairs, comma-separated.
// A name given keys loses its default keys; naming it again adds a key. --keys wins over the file.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/player_actions.h"

namespace shell {

enum Modifier : uint8_t { kShift = 1, kCtrl = 2, kAlt = 4 };

// A key with the modifiers held with it.
struct KeyChord {
  int32_t key = 0;
  uint8_t modifiers = 0;
  auto operator<=>(const KeyChord&) const = default;
};

// The frontend's key names.
struct KeyNames {
  std::function<int32_t(std::string_view name)> code;  // 0: no such key (any case)
  std::function<std::string(int32_t code)> name;
};

// A row of the key table, for the defaults, --help and the docs.
struct KeyTableRow {
  std::string_view name;     // in key map files ("save-state-N" for the nine slots)
  std::string_view keys;     // the default keys, " / " between several
  std::string_view meaning;  // what it does, one line
};
const std::vector<KeyTableRow>& KeyTable();
// The table as lines for `zorvik run --help`.
std::string KeyTableHelp();

class KeyBindings {
 public:
  // The defaults, then the key map file's lines (file_name names it in messages), then the
  // --keys pairs. False with the problem in *error (nothing else changes); *notes gets what the
  // player should know, such as a key that is both a control's and an action's (the control wins).
  static std::optional<KeyBindings> Build(const KeyNames& names, std::string_view file_name,
                                          std::string_view file_text, std::string_view keys_option,
                                          std::string* error, std::vector<std::string>* notes);

  // The control key code a key presses (whatever modifiers are held), or 0.
  uint16_t Control(int32_t key) const;
  // The action of a key with its modifiers; controls' keys have none.
  std::optional<PlayerAction> ActionOf(KeyChord chord) const;

  const std::map<int32_t, uint16_t>& Controls() const { return controls_; }
  const std::map<KeyChord, PlayerAction>& Actions() const { return actions_; }

 private:
  std::map<int32_t, uint16_t> controls_;
  std::map<KeyChord, PlayerAction> actions_;
};

// $XDG_CONFIG_HOME/zorvik/keys.conf, or ~/.config/zorvik/keys.conf.
std::string DefaultKeyFilePath();

// Reads the key map file (key_file, or the default place when empty: a missing default file is
// no key map file) and builds the bindings with --keys.
std::optional<KeyBindings> LoadKeyBindings(const KeyNames& names, const std::string& key_file,
                                           std::string_view keys_option, std::string* error,
                                           std::vector<std::string>* notes);

}  // namespace shell
