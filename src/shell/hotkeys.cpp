// Hot keys, the key map file and --keys.
#include "shell/hotkeys.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "machine/input.h"
#include "shell/read_file.h"

namespace shell {
namespace {

// A key map is a few dozen short lines; a file far larger is not one.
constexpr size_t kMaxKeyFileBytes = size_t{1} << 20;

// The device's controls; the player's actions follow them in the key table.
constexpr KeyTableRow kControlRows[] = {
    {"up", "Up", "direction pad up"},
    {"down", "Down", "direction pad down"},
    {"left", "Left", "direction pad left"},
    {"right", "Right", "direction pad right"},
    {"a", "Z", "button A"},
    {"b", "X", "button B"},
    {"c", "C", "button C"},
    {"start", "Return / Keypad Enter", "start"},
    {"action", "Space", "action"},
};

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

// What a name binds: a control's key code, or an action.
struct Target {
  uint16_t control = 0;
  PlayerAction action{Action::kPause};
  bool operator==(const Target&) const = default;
};

std::optional<Target> TargetOf(std::string_view name) {
  if (const uint16_t code = zorvik::ControlKeyCode(name)) return Target{code};
  if (const auto action = ActionFromName(name)) return Target{0, *action};
  return std::nullopt;
}

std::string TargetName(const Target& target) {
  return target.control ? std::string(zorvik::ControlName(target.control))
                        : ActionName(target.action);
}

std::string ChordName(const KeyNames& names, KeyChord chord) {
  std::string out;
  if (chord.modifiers & kCtrl) out += "Ctrl+";
  if (chord.modifiers & kAlt) out += "Alt+";
  if (chord.modifiers & kShift) out += "Shift+";
  return out + names.name(chord.key);
}

// A binding and where it was given (empty: a default).
struct Binding {
  Target target;
  KeyChord chord;
  std::string where;
};

// One NAME = KEY of a source; no chord for `none`.
struct Entry {
  Target target;
  std::optional<KeyChord> chord;
  std::string where;
};

// What a NAME may be, for messages: "a control (up, ...) or an action (load-state-1 ..
// load-state-9, ..., screenshot)".
std::string NameHelp() {
  std::string controls, actions;
  for (const KeyTableRow& row : kControlRows)
    controls += (controls.empty() ? "" : ", ") + std::string(row.name);
  for (const ActionRow& row : kActionTable) {
    if (row.key_name.empty()) continue;
    std::string name(row.key_name);
    if (name.ends_with("-N")) {
      name.pop_back();
      name = name + "1 .. " + name + std::to_string(kStateSlots);
    }
    actions += (actions.empty() ? "" : ", ") + name;
  }
  return "a control (" + controls + ") or an action (" + actions + ")";
}

// Parses `NAME = KEY` (or NAME=KEY of --keys); false with the message in *error.
bool ParseEntry(const KeyNames& names, std::string_view text, const std::string& where,
                Entry* entry, std::string* error) {
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    *error = where + ": \"" + std::string(text) + "\" is not NAME = KEY";
    return false;
  }
  const std::string_view name = Trim(text.substr(0, equals));
  const auto target = TargetOf(name);
  if (!target) {
    *error = where + ": \"" + std::string(name) + "\" is not " + NameHelp();
    return false;
  }
  std::string_view key = Trim(text.substr(equals + 1));
  entry->target = *target;
  entry->where = where;
  if (Lower(key) == "none") {
    entry->chord.reset();
    return true;
  }
  KeyChord chord;
  // Modifiers in front; what remains is the key's name, which may itself hold a '+'
  // ("Keypad +").
  for (bool more = true; more;) {
    more = false;
    for (const auto& [prefix, bit] : {std::pair<std::string_view, Modifier>{"shift+", kShift},
                                      {"ctrl+", kCtrl},
                                      {"alt+", kAlt}}) {
      if (key.size() > prefix.size() && Lower(key.substr(0, prefix.size())) == prefix) {
        chord.modifiers |= bit;
        key = Trim(key.substr(prefix.size()));
        more = true;
      }
    }
  }
  chord.key = key.empty() ? 0 : names.code(key);
  if (chord.key == 0) {
    *error = where + ": \"" + std::string(key) +
             "\" is not a key name (such as W, Return, Space, Left, F5, Shift+F5, none)";
    return false;
  }
  if (target->control && chord.modifiers) {
    *error =
        where + ": the control " + std::string(name) + " takes a key without Shift, Ctrl or Alt";
    return false;
  }
  entry->chord = chord;
  return true;
}

// Applies one source's entries: the names it gives lose their earlier keys, then get the new
// ones. A key given twice in one source is refused; a key taken from an earlier binding is
// noted.
bool Apply(const KeyNames& names, const std::vector<Entry>& entries, std::vector<Binding>& bindings,
           std::string* error, std::vector<std::string>* notes) {
  for (const Entry& e : entries) {
    std::erase_if(bindings, [&](const Binding& b) { return b.target == e.target; });
  }
  const size_t earlier = bindings.size();
  for (const Entry& e : entries) {
    if (!e.chord) continue;
    // Controls ignore modifiers, so a control's key clashes with a control's key only.
    auto same_key = [&](const Binding& b) {
      return (b.target.control != 0) == (e.target.control != 0) && b.chord == *e.chord &&
             !(b.target == e.target);
    };
    for (size_t i = earlier; i < bindings.size(); ++i) {
      if (same_key(bindings[i])) {
        *error = e.where + ": " + ChordName(names, *e.chord) + " is already the key of " +
                 TargetName(bindings[i].target) + " (" + bindings[i].where + ")";
        return false;
      }
    }
    for (size_t i = 0; i < earlier; ++i) {
      if (same_key(bindings[i])) {
        notes->push_back(e.where + ": " + ChordName(names, *e.chord) + " is now the key of " +
                         TargetName(e.target) + ", no longer of " + TargetName(bindings[i].target));
      }
    }
    std::erase_if(bindings, [&](const Binding& b) { return same_key(b); });
    bindings.push_back({e.target, *e.chord, e.where});
  }
  return true;
}

}  // namespace

const std::vector<KeyTableRow>& KeyTable() {
  static const std::vector<KeyTableRow> table = [] {
    std::vector<KeyTableRow> rows(std::begin(kControlRows), std::end(kControlRows));
    for (const ActionRow& row : kActionTable) {
      if (!row.key_name.empty()) rows.push_back({row.key_name, row.keys, row.meaning});
    }
    return rows;
  }();
  return table;
}

std::string KeyTableHelp() {
  std::string out;
  for (const KeyTableRow& row : KeyTable()) {
    std::string line = "  " + std::string(row.keys);
    line.resize(std::max<size_t>(line.size() + 1, 26), ' ');
    line += std::string(row.meaning) + " [" + std::string(row.name) + "]\n";
    out += line;
  }
  return out;
}

std::optional<KeyBindings> KeyBindings::Build(const KeyNames& names, std::string_view file_name,
                                              std::string_view file_text,
                                              std::string_view keys_option, std::string* error,
                                              std::vector<std::string>* notes) {
  // The defaults, as if given by a source of their own.
  std::vector<Binding> bindings;
  auto add_default = [&](const Target& target, std::string_view keys) {
    while (!keys.empty()) {
      const size_t slash = keys.find(" / ");
      const std::string_view one = keys.substr(0, slash);
      Entry entry;
      std::string ignored;
      if (ParseEntry(names, "pause=" + std::string(one), "", &entry, &ignored) && entry.chord) {
        bindings.push_back({target, *entry.chord, "default"});
      }
      keys = slash == std::string_view::npos ? std::string_view() : keys.substr(slash + 3);
    }
  };
  for (const KeyTableRow& row : KeyTable()) {
    if (const auto target = TargetOf(row.name)) add_default(*target, row.keys);
  }
  // A slot row's keys read "K1 .. K9": slot N's key is KN.
  for (int slot = 1; slot <= kStateSlots; ++slot) {
    for (const ActionRow& row : kActionTable) {
      if (!row.key_name.ends_with("-N")) continue;
      const std::string_view first = row.keys.substr(0, row.keys.find(" .. "));
      add_default(Target{0, {row.action, static_cast<uint8_t>(slot)}},
                  std::string(first.substr(0, first.size() - 1)) + std::to_string(slot));
    }
  }

  std::vector<Entry> file_entries;
  size_t line_number = 0;
  for (size_t start = 0; start < file_text.size();) {
    size_t end = file_text.find('\n', start);
    if (end == std::string_view::npos) end = file_text.size();
    std::string_view line = file_text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    // A comment is a line that starts with '#', or '#' after a space following the key's
    // first character (so that `# = ...` stays a comment and `x = #` binds '#').
    line = Trim(line);
    if (line.empty() || line.front() == '#') continue;
    if (const size_t equals = line.find('='); equals != std::string_view::npos) {
      const size_t value = line.find_first_not_of(" \t", equals + 1);
      for (size_t i = value == std::string_view::npos ? line.size() : value + 1; i < line.size();
           ++i) {
        if (line[i] == '#' && std::isspace(static_cast<unsigned char>(line[i - 1]))) {
          line = Trim(line.substr(0, i));
          break;
        }
      }
    }
    Entry entry;
    if (!ParseEntry(names, line, std::string(file_name) + ":" + std::to_string(line_number), &entry,
                    error)) {
      return std::nullopt;
    }
    file_entries.push_back(entry);
  }

  std::vector<Entry> option_entries;
  for (size_t start = 0; start < keys_option.size();) {
    size_t end = keys_option.find(',', start);
    if (end == std::string_view::npos) end = keys_option.size();
    const std::string_view pair = keys_option.substr(start, end - start);
    start = end + 1;
    Entry entry;
    if (!ParseEntry(names, pair, "--keys", &entry, error)) return std::nullopt;
    option_entries.push_back(entry);
  }

  std::vector<std::string> found;
  if (!Apply(names, file_entries, bindings, error, &found) ||
      !Apply(names, option_entries, bindings, error, &found)) {
    return std::nullopt;
  }

  KeyBindings out;
  std::map<int32_t, std::string> control_where;
  for (const Binding& b : bindings) {
    if (!b.target.control) continue;
    out.controls_[b.chord.key] = b.target.control;
    control_where[b.chord.key] = b.where;
  }
  // A key that a control and an action share presses the control; told once per key.
  for (const Binding& b : bindings) {
    if (b.target.control) continue;
    if (const auto it = out.controls_.find(b.chord.key); it != out.controls_.end()) {
      found.push_back(names.name(b.chord.key) + " is the key of the control " +
                      std::string(zorvik::ControlName(it->second)) + " (" +
                      control_where[b.chord.key] + ") and of " + ActionName(b.target.action) +
                      " (" + b.where + "): the control wins");
      continue;
    }
    out.actions_[b.chord] = b.target.action;
  }
  notes->insert(notes->end(), found.begin(), found.end());
  return out;
}

uint16_t KeyBindings::Control(int32_t key) const {
  const auto it = controls_.find(key);
  return it == controls_.end() ? 0 : it->second;
}

std::optional<PlayerAction> KeyBindings::ActionOf(KeyChord chord) const {
  const auto it = actions_.find(chord);
  if (it == actions_.end()) return std::nullopt;
  return it->second;
}

std::string DefaultKeyFilePath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config) return std::string(config) + "/zorvik/keys.conf";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : ".") + "/.config/zorvik/keys.conf";
}

std::optional<KeyBindings> LoadKeyBindings(const KeyNames& names, const std::string& key_file,
                                           std::string_view keys_option, std::string* error,
                                           std::vector<std::string>* notes) {
  const std::string path = key_file.empty() ? DefaultKeyFilePath() : key_file;
  std::string text;
  std::error_code ec;
  // Only a file the player names must be there.
  if (!key_file.empty() || std::filesystem::exists(path, ec)) {
    std::string reason;
    auto read = ReadFileUpTo<std::string>(path, kMaxKeyFileBytes, FileKind::kReadable, &reason);
    if (!read) {
      *error = path + ": the key map file cannot be used: " + reason;
      return std::nullopt;
    }
    text = std::move(*read);
  }
  return KeyBindings::Build(names, path, text, keys_option, error, notes);
}

}  // namespace shell
