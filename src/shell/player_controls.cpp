// Slots, rewind, pause and frame advance.
#include "shell/player_controls.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "shell/read_file.h"
#include "shell/settings_store.h"

namespace shell {
namespace {

// A state file larger than this is not one of ours.
constexpr size_t kMaxStateFileBytes = size_t{256} << 20;

// A difference between two states: the older state's length, then the runs of bytes where the
// two differ, each as its offset, its length and the two XORed byte for byte (past the end of the
// shorter state its bytes count as zeros); the whole compressed. Consecutive frames differ in a
// few places (the frame, the chunks the program touched), so the runs are short and few.
std::vector<uint8_t> Difference(const std::vector<uint8_t>& older,
                                const std::vector<uint8_t>& newer) {
  const size_t length = std::max(older.size(), newer.size());
  const auto byte_at = [](const std::vector<uint8_t>& v, size_t i) -> uint8_t {
    return i < v.size() ? v[i] : 0;
  };
  const auto words_differ = [&](size_t i) {
    if (i + 8 <= older.size() && i + 8 <= newer.size())
      return std::memcmp(older.data() + i, newer.data() + i, 8) != 0;
    for (size_t k = i; k < std::min(i + 8, length); ++k)
      if (byte_at(older, k) != byte_at(newer, k)) return true;
    return false;
  };
  std::vector<uint8_t> runs;
  const auto put32 = [&runs](uint32_t v) {
    runs.insert(runs.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4);
  };
  // Runs of differing 8-byte words; a gap of fewer than four equal words does not end a run.
  constexpr size_t kGap = 32;
  size_t i = 0;
  while (i < length) {
    if (!words_differ(i)) {
      i += 8;
      continue;
    }
    const size_t start = i;
    size_t end = std::min(i + 8, length);
    for (size_t j = end; j < length && j < end + kGap; j += 8) {
      if (words_differ(j)) end = std::min(j + 8, length);
    }
    put32(static_cast<uint32_t>(start));
    put32(static_cast<uint32_t>(end - start));
    for (size_t k = start; k < end; ++k)
      runs.push_back(byte_at(older, k) ^ byte_at(newer, k));
    i = end;
  }

  std::vector<uint8_t> out(8 + compressBound(static_cast<uLong>(runs.size())));
  const auto older_length = static_cast<uint32_t>(older.size());
  const auto runs_length = static_cast<uint32_t>(runs.size());
  std::memcpy(out.data(), &older_length, 4);
  std::memcpy(out.data() + 4, &runs_length, 4);
  uLongf packed = static_cast<uLongf>(out.size() - 8);
  compress2(out.data() + 8, &packed, runs.data(), static_cast<uLong>(runs.size()), 1);
  out.resize(8 + packed);
  out.shrink_to_fit();
  return out;
}

// The older state, from the newer and their difference.
std::vector<uint8_t> Undo(const std::vector<uint8_t>& newer, const std::vector<uint8_t>& diff) {
  uint32_t older_length = 0, runs_length = 0;
  std::memcpy(&older_length, diff.data(), 4);
  std::memcpy(&runs_length, diff.data() + 4, 4);
  std::vector<uint8_t> runs(runs_length);
  uLongf produced = runs_length;
  uncompress(runs.data(), &produced, diff.data() + 8, static_cast<uLong>(diff.size() - 8));
  std::vector<uint8_t> older = newer;
  older.resize(std::max<size_t>(older_length, newer.size()), 0);
  for (size_t at = 0; at + 8 <= runs.size();) {
    uint32_t start = 0, count = 0;
    std::memcpy(&start, runs.data() + at, 4);
    std::memcpy(&count, runs.data() + at + 4, 4);
    at += 8;
    for (uint32_t k = 0; k < count; ++k)
      older[start + k] ^= runs[at + k];
    at += count;
  }
  older.resize(older_length);
  return older;
}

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
    differences_.push_back(Difference(newest_, state));
    difference_bytes_ += differences_.back().size();
  }
  newest_ = std::move(state);
  while (!differences_.empty() && (differences_.size() + 1 > max_states_ || Bytes() > max_bytes_)) {
    difference_bytes_ -= differences_.front().size();
    differences_.pop_front();
  }
}

std::optional<std::vector<uint8_t>> RewindBuffer::Back() {
  if (differences_.empty()) return std::nullopt;
  std::vector<uint8_t> older = Undo(newest_, differences_.back());
  difference_bytes_ -= differences_.back().size();
  differences_.pop_back();
  newest_ = older;
  return older;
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
  if (options_.rewind && !machine_.Ended()) rewind_.Push(machine_.SaveState());
}

bool PlayerControls::RewindOneFrame() {
  auto state = rewind_.Back();
  if (!state) return false;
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
