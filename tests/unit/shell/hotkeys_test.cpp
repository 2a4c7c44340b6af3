// The player's keys: defaults, the key map file's lines good and bad, --keys over the file, and a
// key shared by a control and an action.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "machine/input.h"
#include "shell/hotkeys.h"
#include "support/zorvik_process.h"

namespace shell {
namespace {

// A small keyboard of its own instead of SDL's: a key's code is its place in the list.
const std::vector<std::string> kKeys = {
    "Up",  "Down", "Left", "Right", "Z", "X", "C", "Return", "Keypad Enter", "Space", "Backspace",
    "Tab", "P",    "N",    "F",     "J", "K", "W", "#",      "Keypad +",     "`"};

// Builds the two lookups that KeyBindings::Build works with, each the inverse of the other. The 21
// listed keys get codes 1 to 21 and F1 to F12 get 101 to 112, so the ranges cannot meet: "Z" is 5,
// "F10" is 110.
KeyNames TestNames() {
  KeyNames names;
  names.code = [](std::string_view name) -> int32_t {
    for (size_t i = 0; i < kKeys.size(); ++i) {
      // Lengths must match before the characters are compared, so the inner loop stays inside both
      // strings and "Keypad" does not pass for "Keypad +".
      if (kKeys[i].size() != name.size()) continue;
      bool same = true;
      for (size_t j = 0; j < name.size(); ++j)
        same &= std::tolower(kKeys[i][j]) == std::tolower(name[j]);
      // Counting from 1 leaves 0 free to mean that no key has this name.
      if (same) return static_cast<int32_t>(i + 1);
    }
    // The list is searched first, so a plain "F" has already been found there as the letter. The
    // size test also keeps an empty name from being indexed.
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
      // atoi gives 0 for text that is no number, which the range test below turns into an unknown
      // key.
      const int n = std::atoi(std::string(name.substr(1)).c_str());
      if (n >= 1 && n <= 12) return 100 + n;
    }
    return 0;
  };
  // Takes only codes that the lookup above gives out: 103 becomes "F3" and 5 becomes kKeys[4],
  // "Z". A code of 0 would index outside the list.
  names.name = [](int32_t code) {
    return code > 100 ? "F" + std::to_string(code - 100) : kKeys[static_cast<size_t>(code - 1)];
  };
  return names;
}

// A name that is not known gives a chord with key 0 and no failure here, so a row's key must be
// spelled as in kKeys, in either case, or be F1 to F12.
KeyChord Chord(const std::string& key, uint8_t modifiers = 0) {
  return {TestNames().code(key), modifiers};
}

// What one build gave: bindings is empty when the input was refused, and error then says why.
// Notes can come with a build that succeeded.
struct Built {
  std::optional<KeyBindings> bindings;
  std::string error;
  std::vector<std::string> notes;
};

// The file's text is passed in directly, and "keys.conf" serves as the name that messages quote.
// Both texts empty leaves the default keys.
Built Build(const std::string& file, const std::string& keys = "") {
  Built b;
  b.bindings = KeyBindings::Build(TestNames(), "keys.conf", file, keys, &b.error, &b.notes);
  return b;
}

// Puts a chord's effect into one string, so that a table row can expect a control, an action or
// nothing in the same way.
std::string Describe(const KeyBindings& k, KeyChord chord) {
  // The control is asked for first and by key alone, so Shift+Z still reads as "control a". Only a
  // key without a control gets as far as the action, where the modifiers count.
  if (const uint16_t control = k.Control(chord.key))
    return "control " + std::string(zorvik::ControlName(control));
  if (const auto action = k.ActionOf(chord)) return ActionName(*action);
  return "nothing";
}

TEST(HotKeys, DefaultsFollowTheKeyTable) {
  const Built b = Build("");
  ASSERT_TRUE(b.bindings) << b.error;
  EXPECT_TRUE(b.notes.empty());
  const struct {
    KeyChord chord;
    std::string does;
  } cases[] = {
      {Chord("Z"), "control a"},
      {Chord("Z", kShift), "control a"},  // controls ignore modifiers
      {Chord("Keypad Enter"), "control start"},
      {Chord("F1"), "load-state-1"},
      {Chord("F9"), "load-state-9"},
      {Chord("F3", kShift), "save-state-3"},
      {Chord("F3", kCtrl), "nothing"},
      {Chord("Backspace"), "rewind"},
      {Chord("P"), "pause"},
      {Chord("N"), "frame-advance"},
      {Chord("Tab"), "fast-forward"},
      {Chord("F"), "overlay"},
      {Chord("`"), "console"},
      {Chord("F10"), "gif-last-seconds"},
      {Chord("F10", kShift), "gif-record"},
      {Chord("F11"), "full-screen"},
      {Chord("F12"), "screenshot"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Describe(*b.bindings, c.chord), c.does) << TestNames().name(c.chord.key);
  EXPECT_TRUE(IsHeld(Action::kRewind) && IsHeld(Action::kFastForward));
  EXPECT_FALSE(IsHeld(Action::kPause));
}

TEST(HotKeys, GoodLines) {
  const struct {
    std::string file;
    KeyChord chord;
    std::string does;
  } cases[] = {
      {"pause = J", Chord("J"), "pause"},
      {"pause = J", Chord("P"), "nothing"},  // a name given keys loses its defaults
      {"pause=J\npause = K", Chord("K"), "pause"},
      {"pause=J\npause = K", Chord("J"), "pause"},
      {"  PAUSE   =   j  ", Chord("J"), "pause"},
      {"save-state-3 = Shift+J", Chord("J", kShift), "save-state-3"},
      {"save-state-3 = ctrl+alt+J", Chord("J", kCtrl | kAlt), "save-state-3"},
      {"fast-forward = Keypad +", Chord("Keypad +"), "fast-forward"},
      {"overlay = #", Chord("#"), "overlay"},
      {"# a comment\n\npause = J  # trailing comment\r\n", Chord("J"), "pause"},
      {"pause = none", Chord("P"), "nothing"},
      {"up = W", Chord("W"), "control up"},
      {"up = W", Chord("Up"), "nothing"},
      {"a = Up", Chord("Up"), "control a"},  // taken from the default control
      {"overlay = F10", Chord("F10"), "overlay"},
      {"load-state-1 = F2", Chord("F2"), "load-state-1"},
  };
  // Each row is built afresh from the defaults, so no row sees the keys that another one set.
  for (const auto& c : cases) {
    const Built b = Build(c.file);
    ASSERT_TRUE(b.bindings) << c.file << ": " << b.error;
    EXPECT_EQ(Describe(*b.bindings, c.chord), c.does) << c.file;
  }
}

TEST(HotKeys, BadLinesNameTheFileAndLine) {
  const struct {
    std::string file;
    std::string message;
  } cases[] = {
      {"pause = P\njump = J", "keys.conf:2: \"jump\" is not a control"},
      {"pause J", "keys.conf:1: \"pause J\" is not NAME = KEY"},
      {"pause = Nope", "keys.conf:1: \"Nope\" is not a key name"},
      {"pause =", "keys.conf:1: \"\" is not a key name"},
      {"pause = Shift+", "keys.conf:1: \"Shift+\" is not a key name"},
      {"save-state-0 = J", "keys.conf:1: \"save-state-0\" is not"},
      {"load-state-10 = J", "keys.conf:1: \"load-state-10\" is not"},
      {"a = Shift+J", "keys.conf:1: the control a takes a key without Shift"},
      {"pause = J\n\nrewind = J", "keys.conf:3: J is already the key of pause (keys.conf:1)"},
      {"a = J\nb = J", "keys.conf:2: J is already the key of a"},
  };
  for (const auto& c : cases) {
    const Built b = Build(c.file);
    EXPECT_FALSE(b.bindings) << c.file;
    EXPECT_NE(b.error.find(c.message), std::string::npos) << c.file << " -> " << b.error;
  }
  // The option's entries are separated by commas, and its errors begin with "--keys" where the
  // file's give a name and line.
  const Built bad_option = Build("", "pause=J,jump=K");
  EXPECT_FALSE(bad_option.bindings);
  EXPECT_NE(bad_option.error.find("--keys: \"jump\" is not"), std::string::npos);
}

TEST(HotKeys, KeysOptionWinsOverTheFile) {
  // Two pause lines in one file add up, but here K from the option replaces the file's J.
  const Built b = Build("pause = J\nup = W", "pause=K");
  ASSERT_TRUE(b.bindings) << b.error;
  EXPECT_EQ(Describe(*b.bindings, Chord("K")), "pause");
  EXPECT_EQ(Describe(*b.bindings, Chord("J")), "nothing");
  EXPECT_EQ(Describe(*b.bindings, Chord("W")), "control up");  // the file's other lines stay
  // A key the file gave an action goes to the control --keys gives it, with a note.
  const Built taken = Build("pause = J", "a=J");
  ASSERT_TRUE(taken.bindings) << taken.error;
  EXPECT_EQ(Describe(*taken.bindings, Chord("J")), "control a");
}

TEST(HotKeys, AControlWinsOverAnActionOnItsKeyAndSaysSoOnce) {
  const Built b = Build("a = F\nb = Backspace");
  ASSERT_TRUE(b.bindings) << b.error;
  EXPECT_EQ(Describe(*b.bindings, Chord("F")), "control a");
  EXPECT_EQ(Describe(*b.bindings, Chord("F", kShift)), "control a");
  // Stops the test unless there are exactly two notes, as both are indexed next.
  ASSERT_EQ(b.notes.size(), 2u);
  // Joined into one text so that the order of the two notes does not matter.
  const std::string notes = b.notes[0] + "\n" + b.notes[1];
  EXPECT_NE(notes.find("F is the key of the control a (keys.conf:1) and of overlay (default): "
                       "the control wins"),
            std::string::npos)
      << notes;
  EXPECT_NE(notes.find("Backspace is the key of the control b (keys.conf:2) and of rewind"),
            std::string::npos)
      << notes;
}

TEST(HotKeys, NamesRoundTripAndHelpListsEveryKey) {
  for (const KeyTableRow& row : KeyTable()) {
    // A row ending in "-N" stands for a numbered set such as save-state-1 and up, so its name is
    // not that of a single action.
    if (row.name.ends_with("-N")) continue;
    // Rows that name no action, such as those for controls, are passed over.
    if (const auto action = ActionFromName(row.name)) {
      EXPECT_EQ(ActionName(*action), row.name);
    }
  }
  // Covers a numbered name, which the loop skips, and shows that capitals are accepted but the
  // name comes back in lower case.
  EXPECT_EQ(ActionName(*ActionFromName("Save-State-7")), "save-state-7");
  // `zorvik run --help` lists every row of the table.
  const auto help = testing_support::RunZorvik({"run", "--help"});
  ASSERT_EQ(help.status, 0);
  for (const KeyTableRow& row : KeyTable()) {
    // The space marks the end of the keys, so a row for "F1" could not be satisfied by "F10" in
    // the help text.
    const std::string line = std::string(row.keys) + " ";
    EXPECT_NE(help.out.find(line), std::string::npos) << row.keys;
    // The brackets do the same for names: a bare "a" would be found in almost any text.
    EXPECT_NE(help.out.find("[" + std::string(row.name) + "]"), std::string::npos) << row.name;
  }
}

}  // namespace
}  // namespace shell
