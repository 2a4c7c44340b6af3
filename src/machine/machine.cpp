// The machine: the run's state, the device that natives reach, and the scheduler that lets the
// VM threads take turns.
#include "machine/machine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>

#include <zlib.h>

#include "graphics/screen.h"
#include "graphics/text.h"
#include "heap/census.h"
#include "heap/heap.h"
#include "natives/device.h"
#include "natives/native.h"
#include "natives/native_args.h"
#include "natives/zv_surface.h"
#include "resources/cp1252.h"
#include "resources/game_files.h"
#include "resources/png_encoder.h"
#include "vm/errors.h"
#include "vm/interpreter.h"
#include "vm/state_stream.h"
#include "vm/symbols.h"
#include "vm/vm.h"

namespace zorvik {

void Frontend::ShowFatalError(std::string_view text) {
  ShowMessage("Zorvik", text);
}
void Frontend::Console(std::string_view text) {
  // Plain ASCII, the common case, is its own UTF-8.
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    std::fwrite(text.data(), 1, text.size(), stdout);
  } else {
    const std::string utf8 =
        program_texts_ == ProgramTexts::kLatin1 ? res::Latin1ToUtf8(text) : res::Cp1252ToUtf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  }
  std::fflush(stdout);
}
void Frontend::ErrorConsole(std::string_view text) {
  std::fflush(stdout);
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  const std::string utf8 = ascii ? std::string(text) : res::Latin1ToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}
void Frontend::RuntimeLine(std::string_view text) {
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}
std::optional<std::string> Frontend::ReadSetting(std::string_view, std::string_view) {
  return std::nullopt;
}
void Frontend::WriteSetting(std::string_view, std::string_view, std::string_view) {}

std::string ResolveImagePath(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    return (std::filesystem::path(path) / "main.zvb").string();
  }
  return path;
}

namespace {

// The symbols file beside an image, read under the folder rule's care: a FIFO or device there
// is no symbols file, and no more than a symbols file can hold is read.
std::optional<vm::Symbols> ReadSymbols(const std::string& path) {
  const res::FileOpening opening = res::OpenRegularFile(path);
  if (!opening.file.IsOpen()) return std::nullopt;
  const res::FileBytes file = res::ReadFileBytes(opening.file, vm::Symbols::kMaxFileBytes);
  if (file.problem != res::FileProblem::kNone) return std::nullopt;
  return vm::Symbols::Parse(
      std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
}

using Kind = ScriptEvent::Kind;

// Safe points a thread runs before the next ready thread takes its turn; each comes after a few
// thousand calls, returns or backward branches.
constexpr uint64_t kSafePointsPerTurn = 1;
// Safe points of computing without a frame after which RunFrame lets its frontend look at its
// events (Step::kBusy).
constexpr uint64_t kSafePointsPerStep = 256;
// Turns ended by a sleep that is over at once (a yield: sleep(0), or a delay the clock has
// already passed) after which RunFrame ends an idle step. A thread that yields in a loop moves
// neither the safe-point count (every turn starts a fresh count of instructions) nor the clock,
// so without this bound such a step would never return. High enough that a program whose
// threads yield to one that computes never meets it before the safe points' bound.
constexpr uint32_t kYieldsPerStep = 4096;
// A clock that nothing moves (no frame, no sleep) still moves 1 ms every this many reads, so a
// program that waits by watching the clock sees time pass.
constexpr uint32_t kReadsPerMillisecond = 10000;
// The device slows down while the window lacks the focus.
constexpr uint32_t kUnfocusedFrameDelayMs = 50;

// A thread object's payload word: an index into the thread list under a tag, so that the marker
// of a fresh native object or some other object's word is not taken for a thread.
constexpr vm::Word kThreadTag = 0x54000000u;
constexpr vm::Word kThreadTagMask = 0x7F000000u;
constexpr vm::Word kThreadIndexMask = 0x00FFFFFFu;
constexpr uint16_t kRunMethodKey = 0x1801;
constexpr size_t kLocalsProbeMethod = 3;

// The millisecond clock of the run.
class MachineClock {
 public:
  // A read by the program or the frame counter.
  uint32_t Read() {
    if (++reads_ >= kReadsPerMillisecond) MoveOn(1);
    return static_cast<uint32_t>(now_);
  }
  uint64_t Now() const { return now_; }
  void MoveOn(uint64_t ms) {
    if (ms == 0) return;  // a yield is no wait: it must not restart the count of reads
    now_ += ms;
    reads_ = 0;
  }
  void MoveTo(uint64_t t) {
    if (t > now_) MoveOn(t - now_);
  }
  uint32_t Reads() const { return reads_; }
  void Restore(uint64_t now, uint32_t reads) {
    now_ = now;
    reads_ = reads < kReadsPerMillisecond ? reads : 0;
  }

 private:
  uint64_t now_ = 0;
  uint32_t reads_ = 0;  // reads since the clock last moved
};

// A state file:
//
//   "ZVSTATE" 0x1A | version u32 | image hash u64 | image size u32 | format u32 | frames u32 |
//   clock u64 | thumbnail (count u32, bytes) | body (count u32, bytes) | CRC-32 of all before u32
//
// little-endian. The header can be read without the body (a slot's picture); the body is the
// run's state, section after section, and is only taken in whole.
constexpr char kStateMagic[8] = {'Z', 'V', 'S', 'T', 'A', 'T', 'E', 0x1A};
// Goes up whenever what the body holds or how changes. Version 1 lacks the clock start (its runs
// all started at 0) and still loads; anything older or newer is refused.
constexpr uint32_t kStateVersion = 2;
constexpr uint32_t kOldestStateVersion = 1;
// Far above any real state (a full heap, every surface, a few thread stacks).
constexpr size_t kMaxStateBytes = size_t{1} << 30;

uint64_t HashImage(std::span<const uint8_t> bytes) {
  // 64-bit FNV-1a: identifies an image among a user's games, nothing more.
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint8_t b : bytes) {
    h ^= b;
    h *= 0x100000001b3ull;
  }
  return h;
}

uint32_t Crc32(std::span<const uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes lengths in unsigned int; states stay far below that.
  crc = crc32(crc, bytes.data(), static_cast<uInt>(bytes.size()));
  return static_cast<uint32_t>(crc);
}

const char* FormatName(gfx::PixelFormat format) {
  switch (format) {
    case gfx::PixelFormat::Rgb555:
      return "555";
    case gfx::PixelFormat::Rgb565:
      return "565";
    case gfx::PixelFormat::Rgb888:
      return "888";
    default:
      return "unknown";
  }
}

// A state file's header, and where its body lies.
struct StateHeader {
  uint32_t version = 0;
  uint64_t image_hash = 0;
  uint32_t image_size = 0;
  StateSummary summary;
  std::span<const uint8_t> body;
};

std::optional<StateHeader> ParseStateHeader(std::span<const uint8_t> bytes, std::string* error) {
  if (bytes.size() < sizeof kStateMagic ||
      std::memcmp(bytes.data(), kStateMagic, sizeof kStateMagic) != 0) {
    *error = "not a Zorvik state file";
    return std::nullopt;
  }
  vm::StateReader in(bytes.subspan(sizeof kStateMagic));
  const uint32_t version = in.U32();
  if (in.Ok() && (version < kOldestStateVersion || version > kStateVersion)) {
    *error = "the state was saved by another version of Zorvik (state format " +
             std::to_string(version) + "; this one reads formats " +
             std::to_string(kOldestStateVersion) + " to " + std::to_string(kStateVersion) + ")";
    return std::nullopt;
  }
  if (bytes.size() < sizeof kStateMagic + 4 + 4 ||
      Crc32(bytes.first(bytes.size() - 4)) != vm::StateReader(bytes.last(4)).U32()) {
    *error = bytes.size() < 64 ? "the state file is cut short"
                               : "the state file is damaged or cut short (its checksum does not "
                                 "match)";
    return std::nullopt;
  }
  StateHeader header;
  header.version = version;
  header.image_hash = in.U64();
  header.image_size = in.U32();
  header.summary.format = static_cast<gfx::PixelFormat>(in.U32());
  header.summary.frame = in.U32();
  header.summary.clock_ms = in.U64();
  const auto thumbnail = in.Blob(kMaxStateBytes);
  header.summary.thumbnail.assign(thumbnail.begin(), thumbnail.end());
  header.body = in.Blob(kMaxStateBytes);
  in.U32();  // the checksum
  const size_t thumbnail_bytes = size_t{StateSummary::kThumbnailWidth} *
                                 StateSummary::kThumbnailHeight *
                                 gfx::BytesPerPixel(header.summary.format);
  const auto format = header.summary.format;
  const bool known_format = format == gfx::PixelFormat::Rgb555 ||
                            format == gfx::PixelFormat::Rgb565 ||
                            format == gfx::PixelFormat::Rgb888;
  if (!in.Ok() || !in.AtEnd() || !known_format || thumbnail.size() != thumbnail_bytes) {
    *error = "the state file is damaged (its parts do not fit together)";
    return std::nullopt;
  }
  return header;
}

struct VmThread {
  enum class State : uint8_t { kCreated, kReady, kSleeping, kDone };
  State state = State::kCreated;
  bool main = false;
  bool begun = false;      // a created thread has printed its begin lines and found its method
  bool in_method = false;  // resume goes on in the method being run
  vm::ResumePoint resume;
  std::unique_ptr<vm::CStack> stack;  // the main thread runs on the VM's main stack
  std::vector<uint16_t> entries;      // main: the class initialisers, then main
  size_t next_entry = 0;
  vm::Word target = 0;
  uint64_t wake_at = 0;
};

// The fatal error as the author reads it: the error, what is known of it, then where it
// happened and who called. Frames of the runtime library (the zorvik.rt classes of programs built
// from Java) are left out, so that the author's own line comes first; a detail that such a frame
// made (its deliberate null store) says nothing about the author's code and goes too.
std::string DescribeFailure(const vm::FatalError& failure,
                            const std::vector<vm::CVM::TraceFrame>& frames,
                            const vm::Symbols* symbols) {
  if (!symbols) return failure.Describe();
  const auto library = [&](const vm::CVM::TraceFrame& frame) {
    return symbols->InRuntimeLibrary(frame.method);
  };
  std::vector<vm::CVM::TraceFrame> shown;
  std::copy_if(frames.begin(), frames.end(), std::back_inserter(shown),
               [&](const auto& frame) { return !library(frame); });
  // A failure wholly inside the library keeps its frames: they are all there is to show.
  if (shown.empty()) shown = frames;
  const int reached = failure.ReachedMethod();
  std::string message =
      !frames.empty() && library(frames.front()) && !shown.empty() && !library(shown.front())
          ? failure.Headline()
          : failure.Describe(reached >= 0 ? symbols->MethodName(static_cast<uint32_t>(reached))
                                          : std::string());
  for (size_t i = 0; i < shown.size(); ++i) {
    message += i == 0 ? " at " : ", called from ";
    message += symbols->Describe(shown[i].method, shown[i].offset);
  }
  return message;
}

double Milliseconds(std::chrono::nanoseconds t) {
  return std::chrono::duration<double, std::milli>(t).count();
}

}  // namespace

class Machine::Run final : public natives::Device {
 public:
  Run(Frontend& frontend, MachineOptions options)
      : frontend_(frontend), options_(std::move(options)), natives_(*this), vm_(&natives_) {}

  ~Run() {
    threads_.clear();
    vm_.Teardown();
  }

  bool Start(std::vector<uint8_t> image, std::optional<vm::Symbols> symbols);
  bool StartFile(const std::string& path);
  Step RunFrame();
  Step RunStep();
  void Stop();

  void Input(const ScriptEvent& event);
  void PlayScript(std::vector<ScriptEvent> events) { player_.Play(std::move(events)); }
  void RecordTo(std::function<void(const std::string&)> sink) { record_ = std::move(sink); }

  const uint8_t* Frame() const { return shown_.data(); }
  const uint8_t* BackBuffer() const { return static_cast<const uint8_t*>(screen_.BackBuffer()); }
  size_t FrameBytes() const { return shown_.size(); }
  gfx::PixelFormat Format() const { return options_.format; }
  uint32_t FramesPresented() const { return program_frames_; }
  uint64_t Now() const { return clock_.Now(); }
  uint32_t ClockStart() const { return options_.clock_start; }
  bool Ended() const { return ended_; }
  int ExitStatus() const { return status_; }
  std::vector<uint8_t> SaveState(StateSeal seal, std::vector<uint8_t> reuse) const;
  bool LoadState(std::span<const uint8_t> state, std::string* error,
                 std::unique_ptr<Machine::Run>* loaded);
  uint64_t ImageHash() const { return image_hash_; }
  size_t SurfaceSlots() const { return surfaces_.SlotCount(); }
  uint64_t SurfacesReleased() const { return surfaces_.ReleasedCount(); }

  // natives::Device
  void Console(std::string_view text) override { frontend_.Console(text); }
  void ErrorConsole(std::string_view text) override { frontend_.ErrorConsole(text); }
  // The runtime's own lines: a program built from Java keeps standard output for itself.
  void RuntimeLine(std::string_view text) {
    if (origin_ == vm::ImageOrigin::kJava) {
      frontend_.RuntimeLine(text);
    } else {
      Console(text);
    }
  }
  void ShowMessage(std::string_view caption, std::string_view text) override {
    frontend_.ShowMessage(caption, text);
  }
  void Report(std::string_view line) override {
    std::fflush(stdout);
    std::fprintf(stderr, "[Zorvik] %.*s\n", static_cast<int>(line.size()), line.data());
  }
  void BeginFrame() override { screen_.BeginFrame(); }
  void PresentFrame() override;
  uint32_t KeyFlags() override { return input_.KeyFlags(); }
  int32_t PenX() override { return input_.PenX(); }
  int32_t PenY() override { return input_.PenY(); }
  uint8_t PenDown() override { return input_.PenDown(); }
  uint32_t ElapsedMs() override {
    const uint32_t live = options_.clock_start + (clock_.Read() - start_ms_);
    return Recorded(Kind::kTime, player_.Answer(Kind::kTime, program_frames_, live));
  }
  uint32_t FramesPerSecond() override {
    return Recorded(Kind::kFps,
                    player_.Answer(Kind::kFps, program_frames_, screen_.FramesPerSecond()));
  }
  std::optional<std::string> ReadSetting(std::string_view key, std::string_view name) override {
    return frontend_.ReadSetting(key, name);
  }
  void WriteSetting(std::string_view key, std::string_view name, std::string_view value) override {
    frontend_.WriteSetting(key, name, value);
  }
  vm::Word CreateThread(vm::Word target) override;
  void StartThread(vm::Word thread) override;
  void Sleep(uint32_t milliseconds) override;
  gfx::Screen& Screen() override { return screen_; }
  natives::SurfaceRecords& Surfaces() override { return surfaces_; }
  const std::filesystem::path& GameFolder() const override { return options_.game_folder; }

 private:
  // The clock and frame-rate values the program read go into a recording too, so that a replay
  // by an older runtime, or one whose clock differs, reads the same.
  uint32_t Recorded(Kind kind, uint32_t value) {
    if (record_)
      record_(FormatScriptEvent({.frame = program_frames_, .kind = kind, .value = value}));
    return value;
  }
  // Applies one input event now; a recording gets it at the input point where it takes effect.
  void Apply(const ScriptEvent& event, uint32_t step);
  void ShowLoadingScreen();
  void CountShownFrame();
  void Show();
  // The key poll at the start of each step: script events due, then the keys.
  void InputPoint();
  VmThread* NextReady();
  bool AnotherReady(const VmThread* running) const;
  // Runs one thread until it pauses or ends; a fatal error stops the run.
  void RunTurn(VmThread& thread);
  void RunThread(VmThread& thread);
  void BeginThread(VmThread& thread);
  void EndRun();
  void ReportRunEnd();
  void PrintCensus(const heap::CHeap& heap, std::string_view title) const;
  void HeapEvent(const heap::CHeap& heap, heap::CHeap::Event event);
  void SaveBody(vm::StateWriter& out) const;
  void LoadBody(vm::StateReader& in, uint32_t version);
  // After a load: the script, recording sink and frontend-side input of the run it replaces.
  void TakeOverFrom(Run& old);

  Frontend& frontend_;
  MachineOptions options_;
  std::optional<vm::Symbols> symbols_;
  std::vector<uint8_t> image_;  // as given, for a run loaded from a saved state
  vm::ImageOrigin origin_ = vm::ImageOrigin::kDevice;
  uint64_t image_hash_ = 0;
  // Declared before the VM: the heap's release hooks reach the records as the heap goes.
  gfx::Screen screen_;
  natives::SurfaceRecords surfaces_;
  natives::NativeSet natives_;
  vm::CVM vm_;
  std::vector<std::unique_ptr<VmThread>> threads_;
  size_t turn_ = 0;  // the thread whose turn came last
  VmThread* running_ = nullptr;

  MachineClock clock_;
  uint32_t start_ms_ = 0;
  uint64_t pacing_ms_ = 0;
  bool focused_ = true;
  InputState input_;
  ScriptPlayer player_;
  std::function<void(const std::string&)> record_;
  uint32_t input_step_ = 0;  // input points since the last frame's
  bool stepped_ = false;     // an input point has been
  uint64_t busy_at_ = 0;     // the safe point count at which the step gives up
  uint32_t yields_ = 0;      // turns of this step that ended in a sleep over at once

  std::vector<uint8_t> shown_;  // the frame on screen
  uint32_t program_frames_ = 0;
  bool frame_presented_ = false;  // during a step: the program presented a frame
  bool after_frame_ = false;      // the last step ended with a frame: the next one paces

  bool started_ = false;
  bool ended_ = false;
  bool reports_done_ = false;
  // --stats: the wall time that the steps of each presented frame took to compute (waits of the
  // frontend between steps are not in it).
  std::chrono::nanoseconds frame_compute_{0}, compute_total_{0}, compute_worst_{0};
  uint32_t computed_frames_ = 0;
  int status_ = 0;
  heap::CollectorStats last_stats_;
  bool out_of_memory_shown_ = false;
};

bool Machine::Run::StartFile(const std::string& path) {
  const std::string image_path = ResolveImagePath(path);
  // A FIFO or device in the image's place is refused like a missing image, never waited on.
  const res::FileOpening opening = res::OpenRegularFile(image_path);
  if (!opening.file.IsOpen()) {
    ShowMessage("Zorvik", image_path);
    ended_ = true;
    status_ = 0;
    return false;
  }
  // One byte past the largest image is enough for the loader to refuse a larger file.
  std::vector<uint8_t> bytes(vm::CImage::kMaxImageBytes + 1);
  const auto n = opening.file.ReadAt(0, bytes.data(), bytes.size());
  bytes.resize(n ? *n : 0);
  options_.game_folder = std::filesystem::path(image_path).parent_path();
  std::optional<vm::Symbols> symbols = ReadSymbols(image_path + ".sym");
  if (symbols && !symbols->Describes(bytes.data(), bytes.size())) symbols.reset();
  return Start(std::move(bytes), std::move(symbols));
}

bool Machine::Run::Start(std::vector<uint8_t> image, std::optional<vm::Symbols> symbols) {
  if (started_) return !ended_;
  started_ = true;
  symbols_ = std::move(symbols);
  image_ = image;
  image_hash_ = HashImage(image_);
  origin_ = vm::OriginOf(image_.data(), image_.size());
  frontend_.SetProgramTexts(origin_ == vm::ImageOrigin::kJava
                                ? Frontend::ProgramTexts::kLatin1
                                : Frontend::ProgramTexts::kWindows1252);
  if (!screen_.Open(options_.format)) {
    ShowMessage("", "Incompatible native video mode format.");
    ended_ = true;
    status_ = 1;
    return false;
  }
  screen_.SetClipBand(0, gfx::kFrameHeight);
  screen_.InitSurfaceTable();
  ShowLoadingScreen();
  screen_.ClearFrame(255, 255, 255);
  start_ms_ = clock_.Read();
  pacing_ms_ = clock_.Read();

  vm_.SetConsole([this](std::string_view text) { RuntimeLine(text); });
  vm_.SetHeapListener(
      [this](const heap::CHeap& heap, heap::CHeap::Event event) { HeapEvent(heap, event); });
  vm_.SetSafePointLimit(options_.safe_point_limit);
  try {
    vm_.Start(image.data(), image.size());
  } catch (const vm::FatalError& error) {
    RuntimeLine(error.ConsoleLine());
    vm_.Fail(error);
    EndRun();
    return false;
  }
  auto main = std::make_unique<VmThread>();
  main->main = true;
  main->state = VmThread::State::kReady;
  main->entries = vm_.ClassInitializers();
  main->entries.push_back(vm_.Image().MainMethod());
  threads_.push_back(std::move(main));
  turn_ = threads_.size() - 1;
  return true;
}

void Machine::Run::ShowLoadingScreen() {
  screen_.BeginFrame();
  screen_.Ops().FillSpan(screen_.DrawTarget(), gfx::kFramePixelCount, 0, 0, 0);
  gfx::DrawTextAt(screen_, screen_.FontSurface(), 0, 0, "Loading...");
  CountShownFrame();
  Show();
}

void Machine::Run::CountShownFrame() {
  screen_.CountFrame(clock_.Read());
}

void Machine::Run::Show() {
  const auto* back = static_cast<const uint8_t*>(screen_.BackBuffer());
  shown_.assign(back, back + screen_.FrameByteSize());
}

void Machine::Run::PresentFrame() {
  // Counted first: the input applied after it belongs to the frames presented so far.
  ++program_frames_;
  CountShownFrame();
  Show();
  if (!focused_) clock_.MoveOn(kUnfocusedFrameDelayMs);
  // The thread goes on in the next step, after the frontend has shown the frame.
  frame_presented_ = true;
  vm_.RequestPause();
}

vm::Word Machine::Run::CreateThread(vm::Word target) {
  if (threads_.size() > kThreadIndexMask) vm::RaiseText("FATAL ERROR: cannot start thread\n");
  // The target is pinned until the thread has it on its own stack.
  if (vm::IsHeapReference(target)) vm_.Heap().Pin(target & vm::kPayloadMask);
  auto thread = std::make_unique<VmThread>();
  thread->target = target;
  threads_.push_back(std::move(thread));
  return kThreadTag | static_cast<vm::Word>(threads_.size() - 1);
}

void Machine::Run::StartThread(vm::Word word) {
  // A word that names no thread (an object that method 1 never saw) is ignored, and so is a
  // second start.
  if ((word & (kThreadTagMask | 0x80000000u)) != kThreadTag) return;
  const size_t index = word & kThreadIndexMask;
  if (index >= threads_.size()) return;
  VmThread& thread = *threads_[index];
  if (thread.state != VmThread::State::kCreated || thread.main) return;
  thread.state = VmThread::State::kReady;
  // The starting thread's turn ends at its next safe point, so the new one begins soon.
  vm_.PauseAtSafePoint(vm_.SafePoints() + kSafePointsPerTurn);
}

void Machine::Run::Sleep(uint32_t milliseconds) {
  running_->state = VmThread::State::kSleeping;
  running_->wake_at = clock_.Now() + milliseconds;
  vm_.RequestPause();
}

void Machine::Run::Input(const ScriptEvent& event) {
  // Live input waits for the next input point, where a replay applies it too.
  Apply(event, after_frame_ || !stepped_ ? 0 : input_step_ + 1);
}

void Machine::Run::Apply(const ScriptEvent& event, uint32_t step) {
  if (record_ && event.kind != Kind::kTime && event.kind != Kind::kFps &&
      event.kind != Kind::kClockStart && (event.kind != Kind::kStylusMove || input_.PenDown())) {
    ScriptEvent recorded = event;
    recorded.frame = program_frames_;
    recorded.step = step;
    record_(FormatScriptEvent(recorded));
  }
  switch (event.kind) {
    case Kind::kKeyDown:
      input_.PressKey(event.key_code);
      break;
    case Kind::kKeyUp:
      input_.ReleaseKey(event.key_code);
      break;
    case Kind::kStylusDown:
      input_.Stylus(StylusKind::kDown, event.x, event.y);
      break;
    case Kind::kStylusUp:
      input_.Stylus(StylusKind::kUp, event.x, event.y);
      break;
    case Kind::kStylusMove:
      input_.Stylus(StylusKind::kMove, event.x, event.y);
      break;
    case Kind::kFocus:
      focused_ = event.value != 0;
      break;
    case Kind::kTime:
    case Kind::kFps:
    case Kind::kClockStart:
      break;
  }
}

void Machine::Run::InputPoint() {
  if (after_frame_) {
    // The pacing step: the frame interval that began at the last one is waited out.
    clock_.MoveTo(pacing_ms_ + kFrameIntervalMs);
    pacing_ms_ = clock_.Read();
    input_step_ = 0;
    after_frame_ = false;
  } else if (stepped_) {
    ++input_step_;
  }
  stepped_ = true;
  for (const ScriptEvent& event : player_.TakeDue(program_frames_, input_step_))
    Apply(event, input_step_);
  input_.Poll();
}

Step Machine::Run::RunFrame() {
  if (!options_.reports.stats) return RunStep();
  const auto start = std::chrono::steady_clock::now();
  const Step step = RunStep();
  frame_compute_ += std::chrono::steady_clock::now() - start;
  if (step == Step::kFrame) {
    ++computed_frames_;
    compute_total_ += frame_compute_;
    compute_worst_ = std::max(compute_worst_, frame_compute_);
    frame_compute_ = {};
  }
  return step;
}

Step Machine::Run::RunStep() {
  if (!started_ || ended_) return Step::kEnded;
  InputPoint();
  const uint64_t step_start_ms = clock_.Now();
  busy_at_ = vm_.SafePoints() + kSafePointsPerStep;
  yields_ = 0;
  for (;;) {
    VmThread* thread = NextReady();
    if (thread == nullptr) {
      // Every thread sleeps: the clock moves on to the first waking, a frame interval at most per
      // step, so a frontend keeps long sleeps in real time.
      uint64_t wake = UINT64_MAX;
      for (const auto& t : threads_) {
        if (t && t->state == VmThread::State::kSleeping && t->wake_at < wake) wake = t->wake_at;
      }
      if (wake > step_start_ms + kFrameIntervalMs) {
        clock_.MoveTo(step_start_ms + kFrameIntervalMs);
        return Step::kIdle;
      }
      clock_.MoveTo(wake);
      continue;
    }
    RunTurn(*thread);
    if (ended_) return Step::kEnded;
    if (frame_presented_) {
      frame_presented_ = false;
      after_frame_ = true;
      return Step::kFrame;
    }
    if (thread->state == VmThread::State::kSleeping && thread->wake_at <= clock_.Now()) ++yields_;
    if (vm_.SafePoints() >= busy_at_) {
      // A step that computed all along has used its frame interval: sleepers wake by it, even
      // while another thread never waits.
      clock_.MoveTo(step_start_ms + kFrameIntervalMs);
      return Step::kBusy;
    }
    if (yields_ >= kYieldsPerStep) {
      // Yielding in a loop is waiting (for the clock, or another thread): a frame interval of it
      // is an idle step, which a frontend keeps in real time like a sleep.
      clock_.MoveTo(step_start_ms + kFrameIntervalMs);
      return Step::kIdle;
    }
  }
}

VmThread* Machine::Run::NextReady() {
  // Round robin from the thread after the last one that had its turn; sleepers whose time has
  // come are ready again.
  const size_t n = threads_.size();
  for (size_t i = 1; i <= n; ++i) {
    const size_t k = (turn_ + i) % n;
    VmThread* t = threads_[k].get();
    if (!t) continue;
    if (t->state == VmThread::State::kSleeping && t->wake_at <= clock_.Now()) {
      t->state = VmThread::State::kReady;
    }
    if (t->state == VmThread::State::kReady) {
      turn_ = k;
      return t;
    }
  }
  return nullptr;
}

bool Machine::Run::AnotherReady(const VmThread* running) const {
  for (const auto& t : threads_) {
    if (!t || t.get() == running) continue;
    if (t->state == VmThread::State::kReady) return true;
    if (t->state == VmThread::State::kSleeping && t->wake_at <= clock_.Now()) return true;
  }
  return false;
}

void Machine::Run::RunTurn(VmThread& thread) {
  running_ = &thread;
  vm_.ClearPauseRequest();
  // With another thread ready the turn ends at the next safe point; alone, at the step's end.
  vm_.PauseAtSafePoint(AnotherReady(&thread) ? vm_.SafePoints() + kSafePointsPerTurn : busy_at_);
  try {
    RunThread(thread);
  } catch (const vm::FatalError& error) {
    RuntimeLine(error.ConsoleLine());
    vm_.Fail(error);
  }
  running_ = nullptr;
  if (thread.state == VmThread::State::kDone && thread.main) {
    EndRun();
    return;
  }
  if (vm_.Stopping()) EndRun();
}

void Machine::Run::RunThread(VmThread& thread) {
  // A thread's own stack is made when it begins.
  const auto stack_of = [&]() -> vm::CStack& {
    return thread.main ? vm_.MainStack() : *thread.stack;
  };
  for (;;) {
    vm::RunOutcome outcome;
    if (thread.in_method) {
      outcome = vm::Resume(vm_, stack_of(), &thread.resume);
    } else if (thread.main) {
      if (thread.next_entry >= thread.entries.size()) {
        thread.state = VmThread::State::kDone;
        return;
      }
      const uint16_t method = thread.entries[thread.next_entry++];
      vm::CVM::ClearLocalsAbove(stack_of(), vm_.Image().Method(method).locals);
      thread.in_method = true;
      outcome = vm::Execute(vm_, stack_of(), method, &thread.resume);
    } else if (!thread.begun) {
      BeginThread(thread);
      thread.in_method = true;
      outcome = vm::Execute(vm_, *thread.stack, static_cast<uint16_t>(thread.resume.method),
                            &thread.resume);
    } else {
      // The run method returned.
      RuntimeLine("On thread end----------------\n");
      vm_.Heap().RemoveRootWords(thread.stack.get());
      thread.stack.reset();
      thread.state = VmThread::State::kDone;
      return;
    }
    if (outcome == vm::RunOutcome::kPaused) return;
    // The method returned: main goes on with the next entry, a thread prints its end line.
    thread.in_method = false;
  }
}

void Machine::Run::BeginThread(VmThread& thread) {
  thread.begun = true;
  RuntimeLine("On thread begin----------------\n");
  thread.stack = vm_.CreateStack();
  const vm::CImage& image = vm_.Image();
  const unsigned max_locals = image.MethodCount() > kLocalsProbeMethod
                                  ? static_cast<uint8_t>(image.Method(kLocalsProbeMethod).locals)
                                  : 0u;
  RuntimeLine("Max locals: " + std::to_string(max_locals) + "\n");
  // The target goes into word 0, where the run method finds it as local 0.
  heap::CHeap& heap = vm_.Heap();
  vm::CStack& stack = *thread.stack;
  stack.Adjust(-1);
  stack.Push(thread.target);
  heap.AddRootWords(vm_.StackRoots(stack));  // until the thread ends
  if (vm::IsHeapReference(thread.target)) heap.Unpin(thread.target & vm::kPayloadMask);
  heap.Resolve(thread.target);
  const vm::Word class_word = natives::LoadWord(heap.CheckedPayload(thread.target));
  const auto method = image.InterfaceMethod(image.GroupFor(class_word), kRunMethodKey);
  if (!method) vm::RaiseError(vm::ErrorIndex::kInvalidImage);
  stack.Adjust(-1);
  thread.resume.method = *method;
}

void Machine::Run::Stop() {
  // Nothing has failed (a failure ends the run at once): the run ends with status 0.
  EndRun();
}

void Machine::Run::EndRun() {
  if (ended_) return;
  ReportRunEnd();
  ended_ = true;
  // The threads go with the run; their stacks leave the heap's roots first.
  for (auto& t : threads_) {
    if (t && t->stack && vm_.Started()) vm_.Heap().RemoveRootWords(t->stack.get());
  }
  threads_.clear();
  const auto failure = vm_.Failure();
  const auto trace = vm_.FaultTrace();
  vm_.Teardown();
  if (failure) {
    frontend_.ShowFatalError(DescribeFailure(*failure, trace, symbols_ ? &*symbols_ : nullptr));
    status_ = 1;
  } else {
    status_ = 0;
  }
}

void Machine::Run::PrintCensus(const heap::CHeap& heap, std::string_view title) const {
  // Native classes are known by name; program classes by the symbols file's names when there is
  // one, else by number.
  const auto class_name = [this](uint32_t class_id) {
    const std::string_view native = natives::NativeClassName(class_id);
    if (native.empty() && symbols_) return symbols_->ClassName(class_id);
    return std::string(native);
  };
  std::fputs(heap::Census(heap, title, class_name).c_str(), stderr);
}

void Machine::Run::HeapEvent(const heap::CHeap& heap, heap::CHeap::Event event) {
  // The collector's figures outlive a heap that a failed start has already released.
  last_stats_ = heap.Stats();
  if (event == heap::CHeap::Event::kOutOfMemory) {
    PrintCensus(heap, "heap out of memory");
    out_of_memory_shown_ = true;
  } else if (options_.reports.gc_log) {
    PrintCensus(heap, "heap after collection " + std::to_string(last_stats_.collections));
  }
}

void Machine::Run::ReportRunEnd() {
  if (reports_done_) return;
  reports_done_ = true;
  heap::CHeap* heap = vm_.Started() ? &vm_.Heap() : nullptr;
  const heap::CollectorStats stats = heap ? heap->Stats() : last_stats_;
  // An array too large for any heap is refused before the heap is asked.
  const auto failure = vm_.Failure();
  if (heap && !out_of_memory_shown_ && failure &&
      failure->Describe().find("heap out of memory") != std::string::npos) {
    PrintCensus(*heap, "heap out of memory");
  }
  if (options_.reports.heap_report && heap) {
    // One more collection, not counted in the statistics, so that the census shows only what
    // the program still reaches.
    heap->Collect();
    PrintCensus(*heap, "heap at exit");
  }
  if (!options_.reports.stats) return;
  std::string peak = std::to_string(stats.peak_live_bytes) + " bytes, found by a collection";
  if (stats.collections == 0) {
    peak = std::to_string(heap ? heap->UsedBytes() : 0) + " bytes in use (nothing collected)";
  }
  std::fprintf(stderr,
               "run statistics:\n"
               "  frames presented  %u\n"
               "  collections       %llu\n"
               "  peak live         %s\n"
               "  time collecting   %.3f ms in all, longest pause %.3f ms\n"
               "  frame compute     %.3f ms mean, %.3f ms worst\n",
               program_frames_, static_cast<unsigned long long>(stats.collections), peak.c_str(),
               Milliseconds(stats.total_time), Milliseconds(stats.longest_pause),
               computed_frames_ ? Milliseconds(compute_total_) / computed_frames_ : 0.0,
               Milliseconds(compute_worst_));
}

std::vector<uint8_t> Machine::Run::SaveState(StateSeal seal, std::vector<uint8_t> reuse) const {
  if (!started_ || ended_) return {};
  vm::StateWriter out(std::move(reuse));
  out.ReserveBytes(size_t{1} << 20);
  out.Raw(kStateMagic, sizeof kStateMagic);
  out.U32(kStateVersion);
  out.U64(image_hash_);
  out.U32(static_cast<uint32_t>(image_.size()));
  out.U32(static_cast<uint32_t>(options_.format));
  out.U32(program_frames_);
  out.U64(clock_.Now());
  // The thumbnail: every fourth pixel of every fourth row of the frame shown.
  const size_t bpp = static_cast<size_t>(gfx::BytesPerPixel(options_.format));
  out.U32(static_cast<uint32_t>(size_t{StateSummary::kThumbnailWidth} *
                                StateSummary::kThumbnailHeight * bpp));
  for (int row = 0; row < StateSummary::kThumbnailHeight; ++row) {
    for (int col = 0; col < StateSummary::kThumbnailWidth; ++col) {
      const size_t at =
          (size_t{static_cast<size_t>(row) * 4} * gfx::kFrameWidth + static_cast<size_t>(col) * 4) *
          bpp;
      out.Raw(shown_.data() + at, bpp);
    }
  }
  const size_t body_length_at = out.Reserve32();
  SaveBody(out);
  out.Patch32(body_length_at, static_cast<uint32_t>(out.Size() - body_length_at - 4));
  out.U32(seal == StateSeal::kSealed ? Crc32(out.Bytes()) : 0);
  return std::move(out.Bytes());
}

void Machine::Run::SaveBody(vm::StateWriter& out) const {
  vm_.SaveState(out);
  screen_.SaveState(out);
  surfaces_.SaveState(out);
  out.U32(static_cast<uint32_t>(threads_.size()));
  for (const auto& t : threads_) {
    out.U8(static_cast<uint8_t>(t->state));
    out.Bool(t->main);
    out.Bool(t->begun);
    out.Bool(t->in_method);
    out.U32(t->resume.method);
    out.U32(t->resume.pc);
    out.U32(t->resume.locals);
    out.Bool(t->stack != nullptr);
    if (t->stack) t->stack->SaveState(out);
    out.U32(static_cast<uint32_t>(t->entries.size()));
    for (uint16_t m : t->entries)
      out.U16(m);
    out.U32(static_cast<uint32_t>(t->next_entry));
    out.U32(t->target);
    out.U64(t->wake_at);
  }
  out.U32(static_cast<uint32_t>(turn_));
  out.U64(clock_.Now());
  out.U32(clock_.Reads());
  out.U32(start_ms_);
  out.U32(options_.clock_start);
  out.U64(pacing_ms_);
  out.Bool(focused_);
  input_.SaveState(out);
  out.U32(input_step_);
  out.Bool(stepped_);
  out.Bool(after_frame_);
  out.Raw(shown_.data(), shown_.size());
  out.U32(program_frames_);
}

bool Machine::Run::LoadState(std::span<const uint8_t> state, std::string* error,
                             std::unique_ptr<Machine::Run>* loaded) {
  if (!started_ || image_.empty()) {
    *error = "no game is running";
    return false;
  }
  const auto header = ParseStateHeader(state, error);
  if (!header) return false;
  if (header->image_hash != image_hash_ || header->image_size != image_.size()) {
    *error = "the state belongs to another game";
    return false;
  }
  if (header->summary.format != options_.format) {
    *error = std::string("the state was saved with the ") + FormatName(header->summary.format) +
             " display format; this run uses " + FormatName(options_.format);
    return false;
  }
  // The state goes into a run started afresh from the same image; the running one is kept
  // until the new one is whole.
  auto fresh = std::make_unique<Run>(frontend_, options_);
  if (!fresh->Start(image_, symbols_)) {
    *error = "the game could not be started again";
    return false;
  }
  vm::StateReader in(header->body);
  fresh->LoadBody(in, header->version);
  if (in.Ok() && !in.AtEnd()) in.Fail("bytes are left over");
  if (!in.Ok()) {
    *error = "the state file is damaged (" + in.Error() + ")";
    return false;
  }
  fresh->TakeOverFrom(*this);
  *loaded = std::move(fresh);
  return true;
}

void Machine::Run::LoadBody(vm::StateReader& in, uint32_t version) {
  vm_.LoadState(in, [&records = surfaces_](vm::Word number) { records.Release(number); });
  if (!in.Ok()) return;
  screen_.LoadState(in);
  surfaces_.LoadState(in, screen_.Ops());
  if (!in.Ok()) return;

  const vm::CImage& image = vm_.Image();
  const uint32_t count = in.U32();
  // The first thread is main; thread objects name the others by their place in the list.
  if (count == 0 || count > kThreadIndexMask || count > in.Left()) {
    in.Fail("the thread list is damaged");
    return;
  }
  threads_.clear();
  for (uint32_t i = 0; i < count && in.Ok(); ++i) {
    auto t = std::make_unique<VmThread>();
    const uint8_t state = in.U8();
    t->main = in.Bool();
    t->begun = in.Bool();
    t->in_method = in.Bool();
    t->resume.method = in.U32();
    t->resume.pc = in.U32();
    t->resume.locals = in.U32();
    const bool has_stack = in.Bool();
    if (has_stack) {
      t->stack = vm_.CreateStack();
      t->stack->LoadState(in);
      vm_.Heap().AddRootWords(vm_.StackRoots(*t->stack));
    }
    const uint32_t entries = in.U32();
    if (entries > image.MethodCount()) {
      in.Fail("a thread's entry list is damaged");
      return;
    }
    for (uint32_t e = 0; e < entries; ++e)
      t->entries.push_back(in.U16());
    t->next_entry = in.U32();
    t->target = in.U32();
    t->wake_at = in.U64();
    if (!in.Ok()) return;
    const vm::CStack* stack = t->main ? &vm_.MainStack() : t->stack.get();
    const bool entries_fit = t->next_entry <= t->entries.size() &&
                             std::all_of(t->entries.begin(), t->entries.end(),
                                         [&](uint16_t m) { return m < image.MethodCount(); });
    const bool resume_fits =
        !t->in_method ||
        (stack != nullptr && t->resume.method < image.MethodCount() &&
         t->resume.pc < image.Size() &&
         t->resume.locals <= static_cast<size_t>(stack->TopAddress() - stack->LowestTop()));
    // Main is the first thread and runs on the VM's stack; another has a stack of its own from
    // its beginning to its end, and runs its method all that time.
    const bool done = state == static_cast<uint8_t>(VmThread::State::kDone);
    const bool stack_fits =
        t->main ? i == 0 && !has_stack
                : i != 0 && has_stack == (t->begun && !done) && (!has_stack || t->in_method);
    if (state > static_cast<uint8_t>(VmThread::State::kDone) || !entries_fit || !resume_fits ||
        !stack_fits) {
      in.Fail("a thread is damaged");
      return;
    }
    // A paused thread's stack is walked from where it goes on.
    if (t->in_method) {
      vm::CStack& walked = t->main ? vm_.MainStack() : *t->stack;
      walked.Running() = vm::FramePoint{image.Data() + t->resume.pc, t->resume.method,
                                        walked.LowestTop() + t->resume.locals};
    }
    t->state = static_cast<VmThread::State>(state);
    threads_.push_back(std::move(t));
  }
  turn_ = in.U32();
  if (turn_ >= threads_.size()) in.Fail("the thread whose turn it is is not there");
  const uint64_t now = in.U64();
  const uint32_t reads = in.U32();
  clock_.Restore(now, reads);
  start_ms_ = in.U32();
  // Runs saved before the clock start was kept all started at 0.
  options_.clock_start = version >= 2 ? in.U32() : 0;
  pacing_ms_ = in.U64();
  focused_ = in.Bool();
  input_.LoadState(in);
  input_step_ = in.U32();
  stepped_ = in.Bool();
  after_frame_ = in.Bool();
  in.Raw(shown_.data(), shown_.size());
  program_frames_ = in.U32();
  if (!in.Ok()) return;
  // Every reference on a stack, in a static field or in a chunk must name a live chunk.
  try {
    vm_.Heap().Verify();
  } catch (const vm::FatalError&) {
    in.Fail("a reference names no chunk");
  }
}

void Machine::Run::TakeOverFrom(Run& old) {
  player_ = std::move(old.player_);
  record_ = std::move(old.record_);
  // The script goes on from the loaded point, forwards or back.
  if (after_frame_ || !stepped_) {
    player_.Seek(program_frames_, 0);
  } else {
    player_.Seek(program_frames_, input_step_ + 1);
  }
}

Machine::Machine(Frontend& frontend, MachineOptions options)
    : run_(std::make_unique<Run>(frontend, std::move(options))) {}
Machine::~Machine() = default;

bool Machine::Start(std::vector<uint8_t> image) {
  return run_->Start(std::move(image), std::nullopt);
}
bool Machine::StartFile(const std::string& path) {
  return run_->StartFile(path);
}
Step Machine::RunFrame() {
  return run_->RunFrame();
}
void Machine::Stop() {
  run_->Stop();
}
void Machine::PressKey(uint16_t key_code) {
  run_->Input({.kind = Kind::kKeyDown, .key_code = key_code});
}
void Machine::ReleaseKey(uint16_t key_code) {
  run_->Input({.kind = Kind::kKeyUp, .key_code = key_code});
}
void Machine::Stylus(StylusKind kind, uint32_t x, uint32_t y) {
  const Kind k = kind == StylusKind::kDown ? Kind::kStylusDown
                 : kind == StylusKind::kUp ? Kind::kStylusUp
                                           : Kind::kStylusMove;
  run_->Input({.kind = k, .x = x & 0xFFFF, .y = y & 0xFFFF});
}
void Machine::SetFocus(bool focused) {
  run_->Input({.kind = Kind::kFocus, .value = focused ? 1u : 0u});
}
void Machine::PlayScript(std::vector<ScriptEvent> events) {
  run_->PlayScript(std::move(events));
}
void Machine::RecordTo(std::function<void(const std::string&)> sink) {
  run_->RecordTo(std::move(sink));
}
const uint8_t* Machine::Frame() const {
  return run_->Frame();
}
const uint8_t* Machine::BackBuffer() const {
  return run_->BackBuffer();
}
size_t Machine::FrameBytes() const {
  return run_->FrameBytes();
}
gfx::PixelFormat Machine::Format() const {
  return run_->Format();
}
bool Machine::WriteFramePng(const std::string& path) const {
  return FrameBytes() != 0 && res::WriteFramePng(path, Format(), Frame());
}
uint32_t Machine::FramesPresented() const {
  return run_->FramesPresented();
}
uint64_t Machine::Now() const {
  return run_->Now();
}
uint32_t Machine::ClockStart() const {
  return run_->ClockStart();
}
bool Machine::Ended() const {
  return run_->Ended();
}
int Machine::ExitStatus() const {
  return run_->ExitStatus();
}
std::vector<uint8_t> Machine::SaveState(StateSeal seal, std::vector<uint8_t> reuse) const {
  return run_->SaveState(seal, std::move(reuse));
}

void Machine::SealState(std::vector<uint8_t>& state) {
  if (state.size() < 4) return;
  const uint32_t crc = Crc32(std::span<const uint8_t>(state).first(state.size() - 4));
  std::memcpy(state.data() + state.size() - 4, &crc, 4);
}
bool Machine::LoadState(std::span<const uint8_t> state, std::string* error) {
  std::unique_ptr<Run> loaded;
  if (!run_->LoadState(state, error, &loaded)) return false;
  run_ = std::move(loaded);
  return true;
}
std::optional<StateSummary> Machine::ReadStateSummary(std::span<const uint8_t> state,
                                                      std::string* error) {
  auto header = ParseStateHeader(state, error);
  if (!header) return std::nullopt;
  return std::move(header->summary);
}
uint64_t Machine::ImageHash() const {
  return run_->ImageHash();
}
size_t Machine::SurfaceSlots() const {
  return run_->SurfaceSlots();
}
uint64_t Machine::SurfacesReleased() const {
  return run_->SurfacesReleased();
}

}  // namespace zorvik
