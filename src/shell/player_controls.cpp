// Slots, rewind, pause and frame advance.
#include "shell/player_controls.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "shell/byte_delta.h"
#include "shell/read_file.h"
#include "shell/settings_store.h"

namespace shell {
namespace {

// A state file larger than this is not one of ours.
constexpr size_t kMaxStateFileBytes = size_t{256} << 20;

}  // namespace

std::optional<std::vector<ControlEvent>> ParseControls(const std::string& text,
                                                       std::string* error) {
  using Action = ControlEvent::Action;
  std::vector<ControlEvent> events;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string frame, action, argument, extra;
    if (!(words >> frame)) continue;
    words >> action >> argument >> extra;
    const auto fail = [&](const std::string& why) {
      *error = std::to_string(number) + ": " + why;
      return std::nullopt;
    };
    ControlEvent event;
    char* end = nullptr;
    const unsigned long f = std::strtoul(frame.c_str(), &end, 10);
    if (frame.empty() || *end != '\0' || frame[0] == '-' || f > UINT32_MAX)
      return fail("\"" + frame + "\" is not a frame number");
    event.frame = static_cast<uint32_t>(f);
    const struct {
      const char* name;
      Action action;
      bool argument;
    } actions[] = {
        {"save-state", Action::kSaveState, true}, {"load-state", Action::kLoadState, true},
        {"rewind", Action::kRewind, true},        {"pause", Action::kPause, false},
        {"advance", Action::kAdvance, false},     {"resume", Action::kResume, false}};
    const auto* known = std::find_if(std::begin(actions), std::end(actions),
                                     [&](const auto& a) { return action == a.name; });
    if (known == std::end(actions)) {
      return fail("\"" + action +
                  "\" is not an action (save-state, load-state, rewind, pause, advance, resume)");
    }
    event.action = known->action;
    if (known->argument == argument.empty() || !extra.empty())
      return fail(action + (known->argument ? " takes one argument" : " takes no argument"));
    event.argument = argument;
    if (event.action == Action::kRewind) {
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
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  const std::filesystem::path temporary = path.string() + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      std::filesystem::remove(temporary, ec);
      *error = "cannot be written";
      return false;
    }
  }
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
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(image_hash));
  folder_ = std::move(folder) / hex;
}

std::filesystem::path StateSlots::PathOf(int slot) const {
  return folder_ / ("slot-" + std::to_string(slot) + ".state");
}

RewindBuffer::RewindBuffer(size_t max_states, size_t max_bytes)
    : max_states_(std::max<size_t>(max_states, 1)), max_bytes_(max_bytes) {}

void RewindBuffer::Push(std::vector<uint8_t> state) {
  if (!newest_.empty()) {
    differences_.push_back(MakeDelta(state, newest_));
    difference_bytes_ += differences_.back().size();
  }
  spare_ = std::exchange(newest_, std::move(state));
  while (!differences_.empty() && (differences_.size() + 1 > max_states_ || Bytes() > max_bytes_)) {
    difference_bytes_ -= differences_.front().size();
    differences_.pop_front();
  }
}

std::optional<std::vector<uint8_t>> RewindBuffer::Back() {
  if (differences_.empty()) return std::nullopt;
  ApplyDelta(newest_, differences_.back());
  difference_bytes_ -= differences_.back().size();
  differences_.pop_back();
  return newest_;
}

std::vector<uint8_t> RewindBuffer::TakeSpare() {
  return std::move(spare_);
}

void RewindBuffer::Clear() {
  newest_.clear();
  differences_.clear();
  difference_bytes_ = 0;
}

PlayerControls::PlayerControls(zorvik::Machine& machine, PlayerOptions options)
    : machine_(machine),
      options_(std::move(options)),
      slots_(options_.state_folder, machine.ImageHash()) {}

Notice PlayerControls::SaveSlot(int slot) {
  const std::vector<uint8_t> state = machine_.SaveState();
  const std::string n = std::to_string(slot);
  if (state.empty()) return {"Nothing to save: the game is over", {}};
  std::string error;
  if (!WriteFileWhole(slots_.PathOf(slot), state, &error))
    return {"State " + n + " not saved: " + error, {}};
  auto summary = zorvik::Machine::ReadStateSummary(state, &error);
  return {"State " + n + " saved",
          summary ? std::move(summary->thumbnail) : std::vector<uint8_t>{}};
}

Notice PlayerControls::LoadSlot(int slot) {
  const std::string n = std::to_string(slot);
  std::error_code ec;
  if (!std::filesystem::exists(slots_.PathOf(slot), ec)) return {"State " + n + " is empty", {}};
  std::string error;
  const auto state = ReadStateFile(slots_.PathOf(slot), &error);
  if (!state || !Load(*state, &error)) return {"State " + n + " not loaded: " + error, {}};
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

bool PlayerControls::Load(const std::vector<uint8_t>& state, std::string* error) {
  if (!machine_.LoadState(state, error)) return false;
  // Rewinding goes back through the run as it now is, from here.
  rewind_.Clear();
  if (options_.rewind) rewind_.Push(state);
  advancing_ = false;
  ++jumps_;
  return true;
}

void PlayerControls::AfterStep(zorvik::Step step) {
  if (step != zorvik::Step::kFrame) return;
  advancing_ = false;
  // Left unsealed, in the memory of the state before: a rewind point is sealed only if it is
  // ever loaded.
  if (options_.rewind && !machine_.Ended())
    rewind_.Push(machine_.SaveState(zorvik::StateSeal::kOpen, rewind_.TakeSpare()));
}

bool PlayerControls::RewindOneFrame() {
  auto state = rewind_.Back();
  if (!state) return false;
  zorvik::Machine::SealState(*state);
  std::string error;
  if (!machine_.LoadState(*state, &error)) {
    // A state the machine itself saved always loads; should one not, the buffer is no use.
    rewind_.Clear();
    return false;
  }
  ++jumps_;
  return true;
}

void PlayerControls::SetPaused(bool paused) {
  paused_ = paused;
  advancing_ = false;
}

void PlayerControls::AdvanceFrame() {
  if (paused_) advancing_ = true;
}

}  // namespace shell
