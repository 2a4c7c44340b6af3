// Slots, rewind, pause and frame advance, and the controls file.
#include "shell/player_controls.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "shell/read_file.h"
#include "shell/settings_store.h"

namespace shell {
namespace {

// A state file larger than this is not one of ours.
constexpr size_t kMaxStateFileBytes = size_t{256} << 20;

// A slot number 1..kStateSlots, or 0 for a file name.
uint8_t SlotOf(const std::string& argument) {
  // Only a single character from 1 to 9 is a slot: "3" gives 3, while "0" and "12" give 0 and so
  // are taken as file names.
  return argument.size() == 1 && argument[0] >= '1' && argument[0] <= '0' + kStateSlots
             ? static_cast<uint8_t>(argument[0] - '0')
             : 0;
}

}  // namespace

// Stops at the first line it can't take and returns none of the events before it. Frame numbers
// need not rise from line to line; the events stay in the text's order.
std::optional<std::vector<ControlEvent>> ParseControls(const std::string& text,
                                                       std::string* error) {
  // The names for the error text, taken from the table so that a new row with a control name shows
  // up here by itself.
  std::string names;
  for (const ActionRow& row : kActionTable) {
    if (!row.control_name.empty())
      names += (names.empty() ? "" : ", ") + std::string(row.control_name);
  }
  std::vector<ControlEvent> events;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // The cut is made anywhere in the line and the rest is split at white space, so a file name
    // here can hold neither '#' nor a space.
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string frame, action, argument, extra;
    // A blank or comment-only line is skipped but still counted, so the number in an error matches
    // the text.
    if (!(words >> frame)) continue;
    words >> action >> argument >> extra;
    const auto fail = [&](const std::string& why) {
      *error = std::to_string(number) + ": " + why;
      return std::nullopt;
    };
    ControlEvent event;
    char* end = nullptr;
    const unsigned long f = std::strtoul(frame.c_str(), &end, 10);
    // strtoul takes "-1" and wraps it to a huge value, hence the look at the sign. "12x" stops at
    // the x and fails on *end.
    if (frame.empty() || *end != '\0' || frame[0] == '-' || f > UINT32_MAX)
      return fail("\"" + frame + "\" is not a frame number");
    event.frame = static_cast<uint32_t>(f);
    // Rows without a control name must be passed over: a line with only a frame number leaves the
    // action empty, which would otherwise match the first such row, kFastForward.
    const auto* row = std::find_if(
        std::begin(kActionTable), std::end(kActionTable),
        [&](const ActionRow& r) { return !r.control_name.empty() && action == r.control_name; });
    if (row == std::end(kActionTable))
      return fail("\"" + action + "\" is not an action (" + names + ")");
    event.action = row->action;
    const bool takes_argument = row->argument != ControlArgument::kNone;
    // True for both mismatches: an argument needed but missing, or given but not wanted. A fourth
    // word is refused for every action.
    if (takes_argument == argument.empty() || !extra.empty())
      return fail(action + (takes_argument ? " takes one argument" : " takes no argument"));
    event.argument = argument;
    if (row->argument == ControlArgument::kSlotOrFile) event.slot = SlotOf(argument);
    if (row->argument == ControlArgument::kFrames) {
      const unsigned long n = std::strtoul(argument.c_str(), &end, 10);
      if (*end != '\0' || argument[0] == '-' || n == 0 || n > 100000)
        return fail("rewind takes a number of frames");
      event.count = static_cast<uint32_t>(n);
    }
    events.push_back(std::move(event));
  }
  return events;
}

std::filesystem::path DefaultStateFolder() {
  // Beside the settings store, in the per-user data folder.
  return std::filesystem::path(SettingsStore::DefaultPath()).parent_path() / "states";
}

bool WriteFileWhole(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                    std::string* error) {
  std::error_code ec;
  // The result is not looked at: if the folder can't be made, opening the temporary file fails and
  // the check below reports it.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  const std::filesystem::path temporary = path.string() + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes may fail only when they reach the disk, so they are pushed out before the
    // stream is tested.
    out.flush();
    if (!out) {
      std::filesystem::remove(temporary, ec);
      *error = "cannot be written";
      return false;
    }
  }
  // Comes after the block has closed the stream. Until this step a file already under the name is
  // untouched, so a failed save keeps the older state.
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    *error = "cannot be written";
    return false;
  }
  return true;
}

std::optional<std::vector<uint8_t>> ReadStateFile(const std::filesystem::path& path,
                                                  std::string* error) {
  // What the file holds, not the bound, is what is allocated: a small game's state loads as fast
  // as it was saved.
  return ReadFileUpTo<std::vector<uint8_t>>(path, kMaxStateFileBytes, FileKind::kRegular, error);
}

StateSlots::StateSlots(std::filesystem::path folder, uint64_t image_hash) {
  char hex[17];
  // Padded to 16 digits, which with the ending null fill the 17 bytes: a hash of 0x1f gives
  // "000000000000001f".
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(image_hash));
  folder_ = std::move(folder) / hex;
}

std::filesystem::path StateSlots::PathOf(int slot) const {
  return folder_ / ("slot-" + std::to_string(slot) + ".state");
}

// The slots read the folder from options_, not from the parameter, which has been moved from by
// then. This relies on options_ being declared before slots_.
PlayerControls::PlayerControls(zorvik::Machine& machine, PlayerOptions options)
    : machine_(machine),
      options_(std::move(options)),
      slots_(options_.state_folder, machine.ImageHash()),
      rewind_(machine) {}

Notice PlayerControls::SaveSlot(int slot) {
  const std::vector<uint8_t> state = machine_.SaveState();
  const std::string n = std::to_string(slot);
  if (state.empty()) return {"Nothing to save: the game is over", {}, false};
  std::string error;
  if (!WriteFileWhole(slots_.PathOf(slot), state, &error))
    return {"State " + n + " not saved: " + error, {}, false};
  // The state is already on disk here, so an unreadable summary costs only the picture, not the
  // success of the notice.
  auto summary = zorvik::Machine::ReadStateSummary(state, &error);
  return {"State " + n + " saved",
          summary ? std::move(summary->thumbnail) : std::vector<uint8_t>{}};
}

Notice PlayerControls::LoadSlot(int slot) {
  const std::string n = std::to_string(slot);
  std::error_code ec;
  // Tested first so that a slot never used is told apart from a file that fails to load.
  if (!std::filesystem::exists(slots_.PathOf(slot), ec))
    return {"State " + n + " is empty", {}, false};
  std::string error;
  const auto state = ReadStateFile(slots_.PathOf(slot), &error);
  if (!state || !Load(*state, &error)) return {"State " + n + " not loaded: " + error, {}, false};
  auto summary = zorvik::Machine::ReadStateSummary(*state, &error);
  return {"Loaded state " + n, summary ? std::move(summary->thumbnail) : std::vector<uint8_t>{}};
}

bool PlayerControls::SaveFile(const std::filesystem::path& path, std::string* error) {
  const std::vector<uint8_t> state = machine_.SaveState();
  if (state.empty()) {
    *error = "nothing to save: the game is over";
    return false;
  }
  return WriteFileWhole(path, state, error);
}

bool PlayerControls::LoadFile(const std::filesystem::path& path, std::string* error) {
  const auto state = ReadStateFile(path, error);
  return state && Load(*state, error);
}

// Both slot and file loads end here. When the machine refuses the state, the rewind points, a
// pending advance and the jump count stay as they were.
bool PlayerControls::Load(const std::vector<uint8_t>& state, std::string* error) {
  if (!machine_.LoadState(state, error)) return false;
  if (options_.rewind) {
    rewind_.StartFrom(state);
  } else {
    rewind_.Clear();
  }
  // The pause itself is kept: a state loaded while paused stands still, even if an advance was
  // under way.
  advancing_ = false;
  ++jumps_;
  return true;
}

void PlayerControls::AfterStep(zorvik::Step step) {
  // An advance may take several steps; those that show no frame leave it running.
  if (step == zorvik::Step::kFrame) advancing_ = false;
  if (options_.rewind) rewind_.AfterStep(step);
}

bool PlayerControls::RewindOneFrame() {
  if (!rewind_.StepBack()) return false;
  ++jumps_;
  return true;
}

void PlayerControls::SetPaused(bool paused) {
  paused_ = paused;
  // Dropped in both directions, or an advance left unfinished at a resume could let steps through
  // after the next pause.
  advancing_ = false;
}

void PlayerControls::AdvanceFrame() {
  // A flag, not a count: asking again before the frame is shown still gives one frame.
  if (paused_) advancing_ = true;
}

}  // namespace shell
