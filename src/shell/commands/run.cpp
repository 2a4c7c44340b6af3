// `zorvik run [options] [PATH]` (also plain `zorvik [options] [PATH]`): runs a program image in
// a window, or headless.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "machine/input_script.h"
#include "resources/game_files.h"
#include "shell/command.h"
#include "shell/commands/java_project.h"
#include "shell/headless/headless_frontend.h"
#include "shell/hotkeys.h"
#include "shell/live_clock.h"
#include "shell/player_controls.h"
#include "shell/read_file.h"
#include "shell/settings_store.h"
#include "shell/window_backend.h"

namespace shell {
namespace {

struct Arguments {
  std::string path;
  bool headless = false;
  uint32_t frames = 0;
  std::string screenshot;
  std::string input;
  std::string record;
  std::string format = "565";
  int scale = 2;
  bool fullscreen = false;
  std::string settings;
  bool realtime = false;
  std::string keys;
  std::string keys_file;
  std::string gif;
  zorvik::RunReports reports;
  std::string load_state;
  std::string save_state;
  uint32_t at_frame = 0;
  std::string controls;
  double ff_ratio = 0;
  std::string main_class;  // the build options of a folder of Java sources
  std::string sdk;
  std::optional<uint32_t> clock_start;
};

std::string DefaultImagePath() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ((ec ? std::filesystem::path() : exe.parent_path()) / "main.zvb").string();
}

gfx::PixelFormat FormatOf(const std::string& format) {
  if (format == "555") return gfx::PixelFormat::Rgb555;
  if (format == "888") return gfx::PixelFormat::Rgb888;
  return gfx::PixelFormat::Rgb565;
}

// The most the player's own files may hold: far above any real one, low enough that a wrong file
// (/dev/zero, a video) is refused at once instead of filling the memory.
constexpr size_t kMaxInputScriptBytes = size_t{64} << 20;
constexpr size_t kMaxControlsBytes = size_t{16} << 20;

// A message and status 2 for arguments that do not hold.
void BadArgument(const std::string& message) {
  std::cerr << "zorvik: " << message << "\n";
  std::exit(2);
}

void Run(const Arguments& a) {
  RunOptions options;
  if (!a.input.empty()) {
    std::string error;
    const auto text =
        ReadFileUpTo<std::string>(a.input, kMaxInputScriptBytes, FileKind::kReadable, &error);
    if (!text) BadArgument(a.input + ": " + error);
    auto events = zorvik::ParseInputScript(*text, &error);
    if (!events) BadArgument(a.input + ":" + error);
    options.script = std::move(*events);
  }
  if (!a.controls.empty()) {
    if (!a.headless) BadArgument("--controls is for headless runs; the window has hot keys");
    std::string error;
    const auto text =
        ReadFileUpTo<std::string>(a.controls, kMaxControlsBytes, FileKind::kReadable, &error);
    if (!text) BadArgument(a.controls + ": " + error);
    auto events = ParseControls(*text, &error);
    if (!events) BadArgument(a.controls + ":" + error);
    options.controls = std::move(*events);
  }
  if (!a.save_state.empty() && a.at_frame == 0 && a.frames == 0)
    BadArgument("--save-state needs --at-frame N (or --frames N) to say when");
  if (!a.load_state.empty()) {
    // Read when the run starts; one that is there but cannot be a state is refused then.
    std::error_code ec;
    if (!std::filesystem::exists(a.load_state, ec))
      BadArgument("no such state file: " + a.load_state);
  }
  // A folder of Java sources is built first (into its cache folder, only when something changed),
  // before any window opens.
  std::string path = a.path.empty() ? DefaultImagePath() : a.path;
  if ((!a.main_class.empty() || !a.sdk.empty()) && !IsJavaProject(path)) {
    BadArgument("--main and --sdk are for a folder of Java sources; " + path + " is not one");
  }
  try {
    path = PrepareRunPath(path, a.main_class, a.sdk);
  } catch (const std::exception& e) {
    std::cerr << BuildErrorText("zorvik build", e.what());
    std::exit(1);
  }
  // A path the user names must be there: only the default image beside zorvik may be missing
  // (the program then shows a box naming it).
  if (!a.path.empty()) {
    const std::string image = zorvik::ResolveImagePath(path);
    std::error_code ec;
    if (!std::filesystem::exists(image, ec)) {
      BadArgument("no such file or folder: " +
                  (std::filesystem::exists(a.path, ec) ? image : a.path));
    }
    // Opened as a game file is: a FIFO or device there is refused, not waited on.
    const res::FileOpening opening = res::OpenRegularFile(image);
    if (opening.problem == res::FileProblem::kNotAllowed) BadArgument("not a file: " + image);
    if (!opening.file.IsOpen()) BadArgument("cannot read " + image);
  }
  const WindowBackend* backend = a.headless ? nullptr : GetWindowBackend();
  if (!a.headless && !backend) BadArgument(WindowBackendError() + "; use --headless");
  std::string error;
  const WindowOptions window{a.scale, a.fullscreen, a.keys, a.keys_file};
  // Headless runs read no keys, but the key map is checked as the window checks it: a bad line
  // of the player's key map file stops either kind of run with the same message and status 2,
  // rather than going unnoticed until the next window run.
  std::error_code key_ec;
  const bool keys_used = !a.headless || !a.keys.empty() || !a.keys_file.empty() ||
                         std::filesystem::exists(DefaultKeyFilePath(), key_ec);
  const WindowBackend* keys_backend = keys_used ? GetWindowBackend() : nullptr;
  if (keys_backend && !keys_backend->check_key_map(window, &error)) {
    BadArgument(error);
  }
  if (!a.record.empty()) {
    // Checked before anything runs, so a bad path is a bad argument.
    if (!std::ofstream(a.record)) BadArgument(a.record + ": cannot be written");
  }
  if (!a.gif.empty()) {
    if (!std::ofstream(a.gif)) BadArgument(a.gif + ": cannot be written");
  }
  options.gif_path = a.gif;
  options.image_path = path;
  options.settings_path = a.settings.empty() ? SettingsStore::DefaultPath() : a.settings;
  options.format = FormatOf(a.format);
  options.frame_limit = a.frames;
  options.screenshot = a.screenshot;
  options.reports = a.reports;
  options.record_path = a.record;
  options.real_time = a.realtime;
  options.load_state = a.load_state;
  options.ff_ratio = a.ff_ratio;
  // The clock starts where it is asked to, else where a script's recorded run started; else a
  // window run is a new game each launch and a headless run the same every time.
  options.clock_start = a.clock_start.value_or(
      zorvik::ScriptClockStart(options.script).value_or(a.headless ? 0 : LiveClockStart()));
  options.save_state = a.save_state;
  options.save_at_frame = a.at_frame != 0 ? a.at_frame : a.frames;
  const int status = a.headless ? RunHeadless(options) : backend->run(options, window);
  std::fflush(stdout);
  std::fflush(stderr);
  // The run is over and everything it wrote is out: the process ends at once, without running
  // the exit handlers of the libraries a window loaded (D-Bus keeps allocations for the life of
  // the process, which the leak checker of a sanitizer build would report at a normal exit).
  std::_Exit(status);
}

std::string HotKeys() {
  return "\nKeys in the window (the mouse is the stylus; a game controller works too), with their\n"
         "names for --keys and the key map file in brackets:\n" +
         KeyTableHelp();
}

void Setup(CLI::App& app, CommandContext& context) {
  auto* cmd = app.add_subcommand(
      "run", "Run a program image (a file, a folder with main.zvb, or a folder of Java sources)");
  Arguments& a = context.Keep<Arguments>();
  cmd->add_option("path", a.path, "Image file or folder; default: main.zvb beside zorvik");
  cmd->add_flag("--headless", a.headless,
                "No window: message boxes go to standard error, frames run as fast as they can");
  cmd->add_option("--frames", a.frames, "End with status 0 after N presented frames")
      ->check(CLI::Range(uint32_t{1}, uint32_t{0x7FFFFFFF}));
  cmd->add_option("--screenshot", a.screenshot, "At the end, write the last frame shown as PNG");
  cmd->add_option("--input", a.input, "Play keys and stylus from a script (docs/input-scripts.md)")
      ->check(CLI::ExistingFile);
  cmd->add_option("--record", a.record, "Write this session's keys, stylus and clock as a script");
  cmd->add_option(
      "--gif", a.gif,
      "Record every frame presented as an animated GIF until the run ends (see --frames)");
  cmd->add_option("--format", a.format, "Display pixel format: 555, 565 or 888 (default 565)")
      ->check(CLI::IsMember({"555", "565", "888"}));
  cmd->add_option("--scale", a.scale, "Window size as a multiple of 240 x 320 (default 2)")
      ->check(CLI::Range(1, 16));
  cmd->add_flag("--fullscreen", a.fullscreen, "Start in full screen");
  cmd->add_option("--settings", a.settings,
                  "Settings database (default " + SettingsStore::DefaultPath() + ")");
  cmd->add_flag("--realtime", a.realtime,
                "Headless runs keep to the wall clock, 20 ms a frame, as the window does");
  cmd->add_option("--load-state", a.load_state, "Start from a saved state file");
  cmd->add_option("--save-state", a.save_state,
                  "Save the run's state to FILE once --at-frame N frames have been presented");
  cmd->add_option("--at-frame", a.at_frame, "The frame after which --save-state saves")
      ->check(CLI::PositiveNumber);
  cmd->add_option("--ff-ratio", a.ff_ratio,
                  "Fast-forward (Tab held) at R times normal speed; default: as fast as can be")
      ->check(CLI::Range(1.0, 100.0));
  cmd->add_option("--clock-start", a.clock_start,
                  "Start the program's millisecond clock at N (default: 0 headless, a new value "
                  "each window launch; a recording's --input replays its own)")
      ->check(CLI::Range(uint32_t{0}, uint32_t{0x7FFFFFFF}));
  cmd->add_option("--controls", a.controls,
                  "Headless: player actions by frame (save-state, load-state, rewind, pause, "
                  "advance, resume; docs/running.md)");
  cmd->add_option("--keys", a.keys,
                  "Keys NAME=KEY,... e.g. a=J,b=K,up=W,pause=F5; wins over the key map file");
  cmd->add_option("--keys-file", a.keys_file,
                  "Key map file (default " + DefaultKeyFilePath() + " if it is there)");
  cmd->add_flag("--heap-report", a.reports.heap_report,
                "At the end, print what fills the heap to standard error (docs/running.md)");
  cmd->add_flag("--gc-log", a.reports.gc_log, "Print the heap census after every collection");
  cmd->add_flag("--stats", a.reports.stats,
                "At the end, print frames, collections, peak live bytes and time collecting");
  cmd->add_option("--main", a.main_class,
                  "Java sources: the class whose main(String[]) starts the program");
  cmd->add_option("--sdk", a.sdk, "Java sources: folder with the compiled Zorvik API classes");
  cmd->footer(HotKeys());
  cmd->callback([&a] { Run(a); });
}

const CommandRegistration registration(0, Setup);

}  // namespace
}  // namespace shell
