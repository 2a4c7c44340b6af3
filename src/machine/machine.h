// Machine: one run of a hosted program, whole and on its own: the image, the VM with its heap,
// statics and threads, the surfaces, the frame and back buffer, the frame counters, keys and
// stylus, the clock, the settings handle and the recording. A frontend (a window, headless mode,
// a test, a program that embeds Zorvik) steps it one frame at a time:
//
//   zorvik::Machine machine(frontend, options);
//   if (machine.StartFile("game/main.zvb"))
//     while (machine.RunFrame() != zorvik::Step::kEnded) show(machine.Frame());
//
// The machine never creates an OS thread, never blocks and never reads a platform clock: its VM
// threads take turns on the caller's thread in a fixed order, and its clock moves only with the
// frames, the sleeps and the steps it runs. So the same image with the same input is the same
// run, to the byte, every time; a frontend keeps it in real time by waiting between steps until
// the wall clock has caught up with Now(). Two machines in one process do not see each other.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/pixel_format.h"
#include "machine/input.h"
#include "machine/input_script.h"

namespace zorvik {

// What the frontend lends the machine: message boxes, the console and the settings store.
class Frontend {
 public:
  // A message box with an OK button; returns once the user has closed it. Windows-1252 texts.
  virtual void ShowMessage(std::string_view caption, std::string_view text) = 0;
  // The fatal error that ended the run, with its trace when the symbols give one; by default a
  // message box captioned "Zorvik".
  virtual void ShowFatalError(std::string_view text);
  // What the program prints, in the program's 8-bit texts: by default written to standard
  // output in UTF-8, as terminals expect ("café" as the bytes 63 61 66 C3 A9).
  virtual void Console(std::string_view text);
  // How the program's texts are encoded: a device image's in Windows-1252, a program built from
  // Java's in Latin-1 (Java's characters 0 to 255). The machine sets it when a run starts.
  enum class ProgramTexts : uint8_t { kWindows1252, kLatin1 };
  void SetProgramTexts(ProgramTexts texts) { program_texts_ = texts; }
  ProgramTexts Texts() const { return program_texts_; }
  // The runtime's own lines about a program built from Java (its fatal error, thread begin and
  // end lines), which keep out of the program's standard output: standard error by default. A
  // device image's such lines go to Console, as the device prints them.
  virtual void RuntimeLine(std::string_view text);
  // What a program built from Java prints on System.err, in its 8-bit texts: standard error in
  // UTF-8 by default; never a message box.
  virtual void ErrorConsole(std::string_view text);
  // Persistent strings; by default there is no store (nothing is read, writes are lost).
  virtual std::optional<std::string> ReadSetting(std::string_view key, std::string_view name);
  virtual void WriteSetting(std::string_view key, std::string_view name, std::string_view value);

 protected:
  ~Frontend() = default;

 private:
  ProgramTexts program_texts_ = ProgramTexts::kWindows1252;
};

// What a run reports on standard error besides its messages. Whatever is asked, a run that ends
// with "heap out of memory" prints the heap census first.
struct RunReports {
  bool heap_report = false;  // the heap census when the run ends
  bool gc_log = false;       // the census after every collection
  bool stats = false;        // frames, collections, peak live bytes, time collecting
};

struct MachineOptions {
  // The display's pixel format: Rgb555, Rgb565 or Rgb888.
  gfx::PixelFormat format = gfx::PixelFormat::Rgb565;
  // Where resource and BMP files are looked up (StartFile sets it to the image's folder); empty:
  // the working directory.
  std::filesystem::path game_folder;
  RunReports reports;
  // Ends the run (status 0 unless a thread failed first) after this many safe points of all
  // threads together; 0: never. For harnesses that run any image for a bounded time.
  uint64_t safe_point_limit = 0;
  // Where the clock that the program reads starts, in milliseconds. Tests and headless runs keep
  // 0, so every run is the same; a live frontend passes a value of its own choosing (see
  // LiveClockStart in the shell), so that each launch is a different game. Saved states carry
  // it, and so do recordings.
  uint32_t clock_start = 0;
};

// What a state file says about itself, read without loading it: for a slot's picture and
// caption.
struct StateSummary {
  static constexpr int kThumbnailWidth = 60;
  static constexpr int kThumbnailHeight = 80;
  uint32_t frame = 0;     // frames the program had presented
  uint64_t clock_ms = 0;  // the machine's clock
  gfx::PixelFormat format = gfx::PixelFormat::Rgb565;
  // The frame shown, a quarter of its size each way, in the format, rows bottom-up.
  std::vector<uint8_t> thumbnail;
};

// Whether a saved state ends with its checksum. A state kept in memory for a while and most
// likely dropped (a rewind point) is left open, its checksum bytes zero, and sealed only if it
// is ever loaded: the checksum reads every byte.
enum class StateSeal : uint8_t { kSealed, kOpen };

// Why RunFrame returned.
enum class Step : uint8_t {
  kFrame,  // the program presented a frame: Frame() holds it
  kIdle,   // every thread waits (a sleep, or yields in a loop) and a frame interval has passed
  kBusy,   // the program computed for a long time without presenting; call again
  kEnded,  // the run is over: ExitStatus() says how
};

class Machine {
 public:
  static constexpr uint32_t kFrameIntervalMs = 20;

  Machine(Frontend& frontend, MachineOptions options = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Loads the image and shows the loading screen in Frame(). False when the run is already over:
  // the image was refused (a fatal error, status 1, shown in a message box "Zorvik").
  bool Start(std::vector<uint8_t> image);
  // The same from a file (a folder means its main.zvb). A missing or unreadable image is shown
  // in a message box naming it and ends the run with status 0. A symbols file beside the image
  // (main.zvb.sym) names the methods and lines in fatal errors and the classes in census reports.
  bool StartFile(const std::string& path);

  // Runs the program's threads until it presents a frame, every thread waits past one frame
  // interval, it has computed for a while, or it ends.
  Step RunFrame();
  // Ends a run that has not ended: the end-of-run reports, then status 0 (a frame limit reached).
  void Stop();

  // Input, applied at the next input point (the start of the next RunFrame) and recorded there.
  void PressKey(uint16_t key_code);
  void ReleaseKey(uint16_t key_code);
  // x and y are frame pixels from the top-left corner.
  void Stylus(StylusKind kind, uint32_t x, uint32_t y);
  // While the window lacks the focus the device slows down: each frame takes 50 ms longer.
  void SetFocus(bool focused);
  // Plays a script's events at their input points.
  void PlayScript(std::vector<ScriptEvent> events);
  // Every input event, as a script line (without the line end), from now on.
  void RecordTo(std::function<void(const std::string& line)> sink);

  // The frame last shown: 240 x 320 pixels in the display format, rows bottom-up.
  const uint8_t* Frame() const;
  size_t FrameBytes() const;
  gfx::PixelFormat Format() const;
  // What the program is drawing: the back buffer, laid out like Frame().
  const uint8_t* BackBuffer() const;
  // Writes Frame() as an RGB PNG file, upright; false when it cannot be written.
  bool WriteFramePng(const std::string& path) const;
  // Frames the program has presented, and the machine's clock in milliseconds (from 0 at the
  // start; the program reads it plus the clock start).
  uint32_t FramesPresented() const;
  uint64_t Now() const;
  // Where the program's clock started (MachineOptions::clock_start, or a loaded state's).
  uint32_t ClockStart() const;

  bool Ended() const;
  int ExitStatus() const;

  // Saved states. A state is the whole run between two steps (heap, statics, every thread with
  // its stack, surfaces, screen, frame, clock, keys and stylus) in one file's bytes; loading it
  // goes on exactly as the run went on from there. It belongs to its image and display format;
  // the settings store, the script being played and the recording are the frontend's and stay as
  // they are (script events before the loaded point are dropped). Empty when there is no run
  // to save (not started, or over).
  // The bytes go into `reuse`'s memory when it has room.
  std::vector<uint8_t> SaveState(StateSeal seal = StateSeal::kSealed,
                                 std::vector<uint8_t> reuse = {}) const;
  // Writes the checksum of a state saved open.
  static void SealState(std::vector<uint8_t>& state);
  // False, with the reason in *error and the run as it was, for a state of another image or
  // display format, of another version of the file format, or damaged or cut short.
  bool LoadState(std::span<const uint8_t> state, std::string* error);
  // The header of a state file, checked against nothing but itself and its checksum.
  static std::optional<StateSummary> ReadStateSummary(std::span<const uint8_t> state,
                                                      std::string* error);
  // Identifies the image (a 64-bit hash of its bytes): saved states are kept by it.
  uint64_t ImageHash() const;

  // The surface records' table: its slots (the most records held at once) and the records
  // released so far (objects collected or loaded again, or the run's heap gone).
  size_t SurfaceSlots() const;
  uint64_t SurfacesReleased() const;

 private:
  class Run;
  std::unique_ptr<Run> run_;
};

// A folder is taken to hold main.zvb.
std::string ResolveImagePath(const std::string& path);

}  // namespace zorvik
