// The window for real: zorvik on an Xvfb display shows the frame upright and scaled, takes a key
// and a click, and ends with status 0 when the window is closed; the player's hot keys show the
// overlay and capture screenshots and GIFs without it. Skipped when Xvfb, xdotool or
// xwd is missing.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "machine/machine.h"
#include "support/zorvik_process.h"
#include "window/x11_close.h"

namespace {

using namespace std::chrono_literals;
using testing_support::ReadPngRgb;
using testing_support::RunZorvik;
using testing_support::ScratchFolder;

bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a command with DISPLAY set and returns its standard output.
std::string Capture(const std::string& display, const std::string& command) {
  std::string out;
  FILE* pipe = popen(("DISPLAY=" + display + " " + command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The player's window as xdotool names it, once it is shown; empty until then.
std::string ShownWindow(const std::string& display) {
  const std::string found = Capture(display, "xdotool search --onlyvisible --name 'Tumbo v0.91'");
  return found.substr(0, found.find('\n'));
}

pid_t Spawn(const std::vector<std::string>& args, const std::string& display,
            const std::string& out, const std::string& err) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(126);
    std::vector<char*> argv;
    for (const auto& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// The exit status, or -1 when the process is still running after the time-out.
int WaitFor(pid_t pid, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(20ms);
  }
  return -1;
}

template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds timeout = 30s) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// An X window dump (xwd) as 8-bit RGB, rows from the top.
struct WindowImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

WindowImage ReadXwd(const std::string& bytes) {
  WindowImage image;
  auto word = [&](size_t i) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + 4 * i;
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
  };
  if (bytes.size() < 100) return image;
  const uint32_t header = word(0), format = word(2), width = word(4), height = word(5);
  const uint32_t byte_order = word(7), bits = word(11), stride = word(12);
  const uint32_t masks[3] = {word(14), word(15), word(16)};
  const uint32_t colours = word(19);
  const size_t data = header + size_t{colours} * 12;
  if (format != 2 || bits != 32 || bytes.size() < data + size_t{stride} * height) return image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + data + y * stride + 4 * x;
      const uint32_t v =
          byte_order == 0
              ? uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24
              : uint32_t{p[3]} | uint32_t{p[2]} << 8 | uint32_t{p[1]} << 16 | uint32_t{p[0]} << 24;
      for (const uint32_t mask : masks)
        image.rgb.push_back(static_cast<uint8_t>((v & mask) >> __builtin_ctz(mask)));
    }
  }
  return image;
}

// Blue frames with yellow "AB" in the bottom-left corner; prints "K flags" whenever the key
// flags change and "P x y down" whenever the pen goes down or up, on the console only.
const char* kInteractive = R"(
.class Main
.string ab "AB"
.method main class=Main id=0 args=0 locals=5
    new native 23
    dup
    invokespecial native 16:0
    astore_0
    new native 18
    dup
    invokespecial native 16:0
    astore_1
    iconst_0
    istore_2        ; the key flags last printed
    iconst_0
    istore_3        ; pen down last printed
loop:
    aload_0
    invokevirtual native 23:1
    aload_0
    iconst_0
    iconst_0
    sipush 128
    invokevirtual native 23:5
    aload_0
    iconst_0
    iconst_0
    ldc ab
    sipush 255
    sipush 255
    iconst_0
    invokevirtual native 23:4
    aload_0
    invokevirtual native 23:2
    aload_0
    invokevirtual native 23:8
    istore 4
    iload 4
    iload_2
    if_icmpeq keys_same
    iload 4
    istore_2
    aload_1
    bipush 75
    invokevirtual native 18:6
    aload_1
    bipush 32
    invokevirtual native 18:6
    aload_1
    iload_2
    invokestatic number
    aload_1
    bipush 10
    invokevirtual native 18:6
keys_same:
    aload_0
    invokevirtual native 23:9
    istore 4
    iload 4
    iload_3
    if_icmpeq loop
    iload 4
    istore_3
    aload_1
    bipush 80
    invokevirtual native 18:6
    aload_1
    bipush 32
    invokevirtual native 18:6
    aload_1
    aload_0
    invokevirtual native 23:6
    invokestatic number
    aload_1
    bipush 32
    invokevirtual native 18:6
    aload_1
    aload_0
    invokevirtual native 23:7
    invokestatic number
    aload_1
    bipush 32
    invokevirtual native 18:6
    aload_1
    iload_3
    invokestatic number
    aload_1
    bipush 10
    invokevirtual native 18:6
    goto loop

; Prints a non-negative number with character prints only: number prints open a message box.
.method number class=Main id=1 args=2 locals=2
    iload_1
    bipush 10
    if_icmplt last_digit
    aload_0
    iload_1
    bipush 10
    idiv
    invokestatic number
last_digit:
    aload_0
    iload_1
    bipush 10
    irem
    bipush 48
    iadd
    invokevirtual native 18:6
    return
)";

class XvfbDisplay {
 public:
  explicit XvfbDisplay(const std::string& geometry = "1024x768") {
    for (int n = 91; n < 200 && name_.empty(); ++n) {
      const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (std::filesystem::exists(lock) || std::filesystem::exists(socket)) continue;
      // -noreset: by default the server resets when its last client leaves, and a client that
      // connects during the reset (SDL probes the display, then opens it again) is turned away.
      const std::string name = ":" + std::to_string(n);
      pid_ = Spawn({"Xvfb", name, "-screen", "0", geometry + "x24", "-nolisten", "tcp", "-noreset"},
                   "", "/dev/null", "/dev/null");
      // Ready once a client can talk to it, not merely once its socket is there.
      if (Eventually([&] { return !Capture(name, "xdotool getdisplaygeometry").empty(); }, 15s)) {
        name_ = name;
      } else {
        Stop();
      }
    }
  }
  ~XvfbDisplay() { Stop(); }
  const std::string& name() const { return name_; }

  // Ends the server at once, as a crash or a closed remote session would.
  void Stop(int signal = SIGTERM) {
    if (pid_ > 0) {
      kill(pid_, signal);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// Why the window tests cannot run here ("xwd is not installed"), or nothing.
std::string MissingWindowTool() {
  for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
    if (!HaveTool(tool)) return std::string(tool) + " is not installed";
  }
  return "";
}

// The second frame of a headless run of the image in 8-8-8, as RGB rows; empty when it failed.
std::vector<uint8_t> HeadlessFrame(const ScratchFolder& dir, const std::string& image) {
  const std::string png = (dir.path() / "headless.png").string();
  if (RunZorvik({"--headless", "--format", "888", "--frames", "2", "--screenshot", png, image})
          .status != 0) {
    return {};
  }
  int width = 0, height = 0;
  return ReadPngRgb(png, &width, &height);
}

TEST(SdlWindow, ShowsTheFrameTakesKeysAndClicksAndCloses) {
  if (const std::string missing = MissingWindowTool(); !missing.empty()) GTEST_SKIP() << missing;
  XvfbDisplay display;
  if (display.name().empty()) GTEST_SKIP() << "Xvfb did not start";
  ScratchFolder dir;
  const std::string image = dir.Assemble("interactive", kInteractive);

  // The frame as the headless run shows it, for comparison.
  const auto frame = HeadlessFrame(dir, image);
  ASSERT_EQ(frame.size(), size_t{240} * 320 * 3);

  const std::string out = (dir.path() / "out").string(), err = (dir.path() / "err").string();
  const std::string record = (dir.path() / "session.txt").string();
  const pid_t zorvik = Spawn({ZORVIK_BINARY, "--format", "888", "--scale", "2", "--settings",
                              (dir.path() / "s.db").string(), "--record", record, image},
                             display.name(), out, err);
  std::string window;
  ASSERT_TRUE(Eventually([&] {
    return !Capture(display.name(), "xdotool search --name 'Tumbo v0.91'").empty();
  })) << Slurp(err);

  // Upright and doubled: window pixel (x, y) is frame pixel (x / 2, y / 2). The window is looked
  // up again at each try: SDL may replace the first window it makes when it sets up rendering.
  WindowImage shot;
  ASSERT_TRUE(Eventually([&] {
    window = ShownWindow(display.name());
    if (window.empty()) return false;
    shot = ReadXwd(Capture(display.name(), "xwd -silent -id " + window));
    return shot.width == 480 && shot.height == 640 && shot.rgb[0] == 0 && shot.rgb[2] == 128;
  })) << "window '"
      << window << "' " << shot.width << "x" << shot.height;
  int wrong = 0;
  for (int y = 0; y < 640; ++y) {
    for (int x = 0; x < 480; ++x) {
      for (int c = 0; c < 3; ++c) {
        wrong += shot.rgb[(size_t{640} * 0 + y * 480 + x) * 3 + c] !=
                 frame[(static_cast<size_t>(y / 2) * 240 + x / 2) * 3 + c];
      }
    }
  }
  EXPECT_EQ(wrong, 0);

  // Z is button A; a click at window (21, 41) is frame pixel (10, 20), pen y 299 from the bottom
  // (319 - 20).
  Capture(display.name(), "xdotool windowfocus --sync " + window);
  Capture(display.name(), "xdotool keydown z");
  EXPECT_TRUE(Eventually([&] { return Slurp(out).find("K 16\n") != std::string::npos; }))
      << Slurp(out);
  Capture(display.name(), "xdotool keyup z");
  // Held long enough for the program to see it: a tap between two frames would be missed.
  Capture(display.name(), "xdotool mousemove --window " + window + " 21 41 mousedown 1");
  EXPECT_TRUE(Eventually([&] { return Slurp(out).find("P 10 299 1\n") != std::string::npos; }))
      << Slurp(out);
  Capture(display.name(), "xdotool mouseup 1");
  EXPECT_TRUE(Eventually([&] { return Slurp(out).find("P 10 299 0\n") != std::string::npos; }))
      << Slurp(out);
  // At 700 x 700 the frame is still doubled, centred at (110, 30).
  Capture(display.name(), "xdotool windowsize --sync " + window + " 700 700");
  Capture(display.name(), "xdotool mousemove --window " + window + " 211 231 mousedown 1");
  EXPECT_TRUE(Eventually([&] { return Slurp(out).find("P 50 219 1\n") != std::string::npos; }))
      << Slurp(out);
  Capture(display.name(), "xdotool mouseup 1");
  EXPECT_TRUE(Eventually([&] { return Slurp(out).find("P 50 219 0\n") != std::string::npos; }));
  EXPECT_EQ(Slurp(out), "K 16\nK 0\nP 10 299 1\nP 10 299 0\nP 50 219 1\nP 50 219 0\n");

  ASSERT_TRUE(CloseX11Window(display.name(), std::stoul(window)));
  const int status = WaitFor(zorvik, 30s);
  if (status < 0) kill(zorvik, SIGKILL);
  EXPECT_EQ(status, 0) << Slurp(err);

  // The recorded session, replayed headless, makes the program print the same.
  const std::string session = Slurp(record);
  const size_t last_line = session.rfind('\n', session.size() - 2);
  ASSERT_NE(last_line, std::string::npos) << session;
  const int last_frame = std::stoi(session.substr(last_line + 1));
  const auto replay = RunZorvik(
      {"--headless", "--input", record, "--frames", std::to_string(last_frame + 2), image});
  EXPECT_EQ(replay.status, 0) << replay.err;
  EXPECT_EQ(replay.out, Slurp(out)) << session;
}

}  // namespace

namespace {

// The stylus on the frame pixel under the mouse, at the scales 1 and 3: the picture's top row
// is pen y 319, its bottom row 0. A scale too large for the display gives way to one that fits.
TEST(SdlWindow, TheStylusIsOnThePixelUnderItAtEachScale) {
  if (const std::string missing = MissingWindowTool(); !missing.empty()) GTEST_SKIP() << missing;
  ScratchFolder dir;
  const std::string image = dir.Assemble("interactive", kInteractive);
  const struct {
    int scale;
    std::string screen;
    int shown_scale;  // the window's scale once it fits the screen
    struct Click {
      int x, y;  // in the window
      const char* pen;
    } clicks[3];
  } kCases[] = {
      {1, "1024x768", 1, {{0, 0, "0 319"}, {239, 319, "239 0"}, {10, 20, "10 299"}}},
      {3, "1024x1024", 3, {{2, 2, "0 319"}, {719, 959, "239 0"}, {32, 62, "10 299"}}},
      // 960 rows do not fit 768: the window is doubled instead.
      {3, "1024x768", 2, {{1, 1, "0 319"}, {479, 639, "239 0"}, {21, 41, "10 299"}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("scale " + std::to_string(c.scale) + " on " + c.screen);
    XvfbDisplay display(c.screen);
    if (display.name().empty()) GTEST_SKIP() << "Xvfb did not start";
    const std::string out = (dir.path() / "out").string(), err = (dir.path() / "err").string();
    const pid_t zorvik = Spawn({ZORVIK_BINARY, "--scale", std::to_string(c.scale), "--settings",
                                (dir.path() / "s.db").string(), "--keys-file", "/dev/null", image},
                               display.name(), out, err);
    std::string window;
    ASSERT_TRUE(Eventually([&] {
      window = ShownWindow(display.name());
      if (window.empty()) return false;
      const std::string size = Capture(display.name(), "xdotool getwindowgeometry " + window);
      return size.find(std::to_string(240 * c.shown_scale) + "x" +
                       std::to_string(320 * c.shown_scale)) != std::string::npos;
    })) << Slurp(err);
    EXPECT_EQ(Slurp(err).find("does not fit the display") != std::string::npos,
              c.shown_scale != c.scale)
        << Slurp(err);
    // The machine takes the stylus once the program runs, which it does at once; a click that
    // only gives the window the focus does not reach it.
    std::this_thread::sleep_for(1s);
    Capture(display.name(), "xdotool windowfocus --sync " + window);
    std::string expected;
    for (const auto& click : c.clicks) {
      const std::string down = std::string("P ") + click.pen + " 1\n";
      const std::string up = std::string("P ") + click.pen + " 0\n";
      Capture(display.name(), "xdotool mousemove --window " + window + " " +
                                  std::to_string(click.x) + " " + std::to_string(click.y) +
                                  " mousedown 1");
      EXPECT_TRUE(Eventually([&] { return Slurp(out).find(down) != std::string::npos; }))
          << Slurp(out);
      Capture(display.name(), "xdotool mouseup 1");
      EXPECT_TRUE(Eventually([&] { return Slurp(out).find(up) != std::string::npos; }))
          << Slurp(out);
      expected += down + up;
    }
    EXPECT_EQ(Slurp(out), expected);
    ASSERT_TRUE(CloseX11Window(display.name(), std::stoul(window)));
    const int status = WaitFor(zorvik, 30s);
    if (status < 0) kill(zorvik, SIGKILL);
    EXPECT_EQ(status, 0) << Slurp(err);
  }
}

// A fatal error in the window reaches the terminal whole, as in a headless run: what went wrong
// on standard error, while the box waits for the player.
TEST(SdlWindow, AFatalErrorIsWrittenToStandardErrorToo) {
  if (!HaveTool("Xvfb") || !HaveTool("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is missing";
  XvfbDisplay display;
  if (display.name().empty()) GTEST_SKIP() << "Xvfb did not start";
  ScratchFolder dir;
  const std::string image = dir.Assemble("null", R"(
.class Main
.method main class=Main id=0 args=0 locals=0
    aconst_null
    getfield 1
    return
)");
  const std::string out = (dir.path() / "out").string(), err = (dir.path() / "err").string();
  const pid_t zorvik = Spawn({ZORVIK_BINARY, "--settings", (dir.path() / "s.db").string(),
                              "--keys-file", "/dev/null", image},
                             display.name(), out, err);
  EXPECT_TRUE(Eventually([&] {
    return Slurp(err).find("[Zorvik] VM: illegal reference: null reference reaching field 1\n") !=
           std::string::npos;
  })) << Slurp(err);
  // The device's console line stays on standard output.
  EXPECT_EQ(Slurp(out), "Zorvik error: VM: illegal reference\n");
  kill(zorvik, SIGTERM);
  if (WaitFor(zorvik, 5s) < 0) kill(zorvik, SIGKILL);
}

// Waits until zorvik's window is on the display.
bool WindowShown(const std::string& display) {
  return Eventually(
      [&] { return !Capture(display, "xdotool search --name 'Tumbo v0.91'").empty(); });
}

// Losing the X server ends the run with status 1 and a line on standard error, at once: not
// through Xlib's exit(), whose clean-up would wait for the worker, which waits for a frame to be
// shown. A second is asked; the test leaves room for a loaded machine.
TEST(SdlWindow, LosingTheDisplayEndsTheRun) {
  if (!HaveTool("Xvfb") || !HaveTool("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is missing";
  XvfbDisplay display;
  if (display.name().empty()) GTEST_SKIP() << "Xvfb did not start";
  ScratchFolder dir;
  const std::string image = dir.Assemble("interactive", kInteractive);
  const std::string out = (dir.path() / "out").string(), err = (dir.path() / "err").string();
  const pid_t zorvik = Spawn({ZORVIK_BINARY, "--settings", (dir.path() / "s.db").string(), image},
                             display.name(), out, err);
  ASSERT_TRUE(WindowShown(display.name())) << Slurp(err);
  // Lost while the program presents its frames: the window shows before the run has started.
  std::this_thread::sleep_for(1s);
  display.Stop(SIGKILL);
  const auto lost = std::chrono::steady_clock::now();
  const int status = WaitFor(zorvik, 5s);
  if (status < 0) kill(zorvik, SIGKILL);
  EXPECT_EQ(status, 1) << Slurp(err);
  EXPECT_LT(std::chrono::steady_clock::now() - lost, 3s);
  EXPECT_NE(Slurp(err).find("display was lost"), std::string::npos) << Slurp(err);
}

// SIGTERM and SIGINT end the process at any moment: while a message box is open, while the
// program sleeps, and while it presents frames.
TEST(SdlWindow, SignalsEndTheRunAtAnyMoment) {
  if (!HaveTool("Xvfb") || !HaveTool("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is missing";
  XvfbDisplay display;
  if (display.name().empty()) GTEST_SKIP() << "Xvfb did not start";
  ScratchFolder dir;
  const std::string box = dir.Assemble("box", R"(
.class Main
.method main class=Main id=0 args=0 locals=0
    new native 18
    iconst_5
    invokevirtual native 18:2
    return
)");
  const std::string sleep = dir.Assemble("sleep", R"(
.class Main
.method main class=Main id=0 args=0 locals=0
    aconst_null
    sipush 30000
    invokevirtual native 22:3
    return
)");
  const std::string frames = dir.Assemble("frames", kInteractive);
  const struct {
    std::string name, image;
    int signal;
  } cases[] = {{"box", box, SIGTERM}, {"sleep", sleep, SIGTERM}, {"frames", frames, SIGTERM},
               {"box", box, SIGINT},  {"sleep", sleep, SIGINT},  {"frames", frames, SIGINT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.signal));
    const std::string err = (dir.path() / "err").string();
    const pid_t zorvik =
        Spawn({ZORVIK_BINARY, "--settings", (dir.path() / "s.db").string(), c.image},
              display.name(), "/dev/null", err);
    ASSERT_TRUE(WindowShown(display.name())) << Slurp(err);
    // The program opens its box, starts its sleep or runs its frames at once.
    std::this_thread::sleep_for(1s);
    kill(zorvik, c.signal);
    const int status = WaitFor(zorvik, 3s);
    if (status < 0) kill(zorvik, SIGKILL);
    EXPECT_EQ(status, 128 + c.signal) << Slurp(err);
    // The next case's window must not be taken for this one's.
    ASSERT_TRUE(Eventually(
        [&] { return Capture(display.name(), "xdotool search --name 'Tumbo v0.91'").empty(); }));
  }
}

}  // namespace

namespace {

// The player's keys in the window: F shows the overlay on screen, a screenshot (given another key
// by a key map file) and the GIFs of F10 and Shift+F10 hold the program's frame without it, and
// every capture goes to the current folder under a name of its own.
TEST(SdlWindow, HotKeysOverlayAndCaptures) {
  if (const std::string missing = MissingWindowTool(); !missing.empty()) GTEST_SKIP() << missing;
  XvfbDisplay display;
  if (display.name().empty()) GTEST_SKIP() << "Xvfb did not start";
  ScratchFolder dir;
  const std::string image = dir.Assemble("interactive", kInteractive);
  const auto frame = HeadlessFrame(dir, image);
  ASSERT_EQ(frame.size(), size_t{240} * 320 * 3);

  const std::filesystem::path captures = dir.path() / "captures";
  std::filesystem::create_directory(captures);
  const std::string keys = dir.Write("keys.conf", "# screenshots on S\nscreenshot = S\n");
  const std::string out = (dir.path() / "out").string(), err = (dir.path() / "err").string();
  const pid_t zorvik =
      Spawn({"sh", "-c",
             "cd '" + captures.string() + "' && exec " + ZORVIK_BINARY +
                 " --format 888 --scale 2 --keys-file '" + keys + "' --settings '" +
                 (dir.path() / "s.db").string() + "' '" + image + "'"},
            display.name(), out, err);
  std::string window;
  WindowImage shot;
  ASSERT_TRUE(Eventually([&] {
    window = ShownWindow(display.name());
    if (window.empty()) return false;
    shot = ReadXwd(Capture(display.name(), "xwd -silent -id " + window));
    return shot.width == 480 && shot.height == 640 && shot.rgb[2] == 128;
  })) << Slurp(err);
  Capture(display.name(), "xdotool windowfocus --sync " + window);

  // The overlay's box darkens the top-left corner of the blue frame on screen.
  Capture(display.name(), "xdotool key f");
  ASSERT_TRUE(Eventually([&] {
    shot = ReadXwd(Capture(display.name(), "xwd -silent -id " + window));
    return shot.width == 480 && shot.rgb[(12 * 480 + 12) * 3 + 2] == 32;
  })) << Slurp(err);

  auto files = [&](const std::string& extension) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(captures)) {
      if (entry.path().extension() == extension) found.push_back(entry.path());
    }
    return found;
  };
  Capture(display.name(), "xdotool key s");
  ASSERT_TRUE(Eventually([&] { return files(".png").size() == 1; })) << Slurp(err);
  // A second of play in the ring, then the last seconds; a recording started and stopped.
  std::this_thread::sleep_for(1s);
  Capture(display.name(), "xdotool key F10");
  ASSERT_TRUE(Eventually([&] { return files(".gif").size() == 1; })) << Slurp(err);
  Capture(display.name(), "xdotool key shift+F10");
  std::this_thread::sleep_for(500ms);
  Capture(display.name(), "xdotool key shift+F10");
  ASSERT_TRUE(Eventually([&] { return files(".gif").size() == 2; })) << Slurp(err);
  std::this_thread::sleep_for(200ms);  // the recording's last bytes

  ASSERT_TRUE(CloseX11Window(display.name(), std::stoul(window)));
  const int status = WaitFor(zorvik, 30s);
  if (status < 0) kill(zorvik, SIGKILL);
  EXPECT_EQ(status, 0) << Slurp(err);
  EXPECT_EQ(Slurp(err).find("zorvik:"), std::string::npos) << Slurp(err);

  int width = 0, height = 0;
  EXPECT_EQ(ReadPngRgb(files(".png")[0].string(), &width, &height), frame);
  for (const auto& gif_path : files(".gif")) {
    SCOPED_TRACE(gif_path.string());
    int error = 0;
    GifFileType* gif = DGifOpenFileName(gif_path.c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_GE(gif->ImageCount, 10);
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& picture = gif->SavedImages[i];
      ASSERT_NE(picture.ImageDesc.ColorMap, nullptr);
      std::vector<uint8_t> rgb;
      for (size_t p = 0; p < size_t{240} * 320; ++p) {
        const GifColorType c = picture.ImageDesc.ColorMap->Colors[picture.RasterBits[p]];
        rgb.insert(rgb.end(), {c.Red, c.Green, c.Blue});
      }
      ASSERT_EQ(rgb, frame) << "image " << i;
    }
    DGifCloseFile(gif, &error);
  }
}

// The frame's blue steps up every 25 frames (half a second): the run's point in time, on screen.
const char* kSteppingBlue = R"(
.class Main
.method main class=Main id=0 args=0 locals=2
    new native 23
    dup
    invokespecial native 16:0
    astore_0
    iconst_0
    istore_1
loop:
    aload_0
    invokevirtual native 23:1
    aload_0
    iconst_0
    iconst_0
    iload_1
    bipush 25
    idiv
    bipush 20
    imul
    sipush 255
    iand
    invokevirtual native 23:5
    aload_0
    invokevirtual native 23:2
    iinc 1 1
    goto loop
)";

// Shift+F1 saves slot 1 with a picture of the frame; F1, a while later, brings that frame back.
TEST(SdlWindow, HotKeysSaveAndLoadAState) {
  if (const std::string missing = MissingWindowTool(); !missing.empty()) GTEST_SKIP() << missing;
  XvfbDisplay display;
  if (display.name().empty()) GTEST_SKIP() << "Xvfb did not start";
  ScratchFolder dir;
  const std::string image = dir.Assemble("blue", kSteppingBlue);
  const std::string out = (dir.path() / "out").string(), err = (dir.path() / "err").string();
  const std::filesystem::path data = dir.path() / "data";
  const pid_t zorvik = Spawn({"sh", "-c",
                              "XDG_DATA_HOME='" + data.string() + "' exec " + ZORVIK_BINARY +
                                  " --format 888 --scale 2 --keys-file /dev/null '" + image + "'"},
                             display.name(), out, err);
  std::string window;
  ASSERT_TRUE(Eventually([&] {
    window = ShownWindow(display.name());
    return !window.empty();
  })) << Slurp(err);
  Capture(display.name(), "xdotool windowfocus --sync " + window);
  // The blue on screen, away from the corner where messages go.
  auto blue = [&] {
    const WindowImage shot = ReadXwd(Capture(display.name(), "xwd -silent -id " + window));
    return shot.width == 480 && shot.height == 640 ? int{shot.rgb[(600 * 480 + 400) * 3 + 2]} : -1;
  };
  ASSERT_TRUE(Eventually([&] { return blue() >= 40; })) << Slurp(err);

  Capture(display.name(), "xdotool key shift+F1");
  std::filesystem::path slot;
  ASSERT_TRUE(Eventually([&] {
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data, ec)) {
      if (entry.path().filename() == "slot-1.state") slot = entry.path();
    }
    return !slot.empty();
  })) << Slurp(err);
  std::ifstream in(slot, std::ios::binary);
  const std::vector<uint8_t> state((std::istreambuf_iterator<char>(in)), {});
  std::string error;
  const auto summary = zorvik::Machine::ReadStateSummary(state, &error);
  ASSERT_TRUE(summary) << error;
  const int saved_blue = summary->thumbnail[0];  // 8-8-8 pixels: blue comes first
  // Time goes on, the blue steps away; F1 brings the saved frame back.
  ASSERT_TRUE(Eventually([&] { return blue() != saved_blue; })) << saved_blue;
  Capture(display.name(), "xdotool key F1");
  ASSERT_TRUE(Eventually([&] { return blue() == saved_blue; })) << saved_blue << " " << Slurp(err);

  ASSERT_TRUE(CloseX11Window(display.name(), std::stoul(window)));
  const int status = WaitFor(zorvik, 30s);
  if (status < 0) kill(zorvik, SIGKILL);
  EXPECT_EQ(status, 0) << Slurp(err);
}

// A Java program that prints (one line with a number from an unseeded Random), then presents blue
// frames for ever.
const char* kPrintingJava = R"(
import java.util.Random;
import zorvik.ZvISL;

public class Main {
  public static void main(String[] args) {
    ZvISL isl = new ZvISL();
    System.out.println("hello from Java");
    System.out.println("random " + new Random().nextInt());
    while (true) {
      isl.beginFrame();
      isl.clear(0, 0, 128);
      isl.present();
    }
  }
}
)";

// A program built from Java prints to standard output without a box while its frames go on; the
// console key shows the lines over the frame. Each window launch is another game (another
// Random), a headless run the same every time, and a recorded window run replays exactly.
TEST(SdlWindow, JavaPrintsToTheConsoleAndEachLaunchIsAnotherGame) {
  if (const std::string missing = MissingWindowTool(); !missing.empty()) GTEST_SKIP() << missing;
  if (!HaveTool("javac")) GTEST_SKIP() << "javac is not installed";
  XvfbDisplay display;
  if (display.name().empty()) GTEST_SKIP() << "Xvfb did not start";
  ScratchFolder dir;
  std::filesystem::create_directory(dir.path() / "src");
  dir.Write("src/Main.java", kPrintingJava);
  const std::string game = (dir.path() / "game").string();
  const auto built = RunZorvik({"build", (dir.path() / "src").string(), "-o", game});
  ASSERT_EQ(built.status, 0) << built.err;

  const auto random_line = [](const std::string& text) {
    const size_t at = text.find("random ");
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
  };
  const std::string record = (dir.path() / "session.txt").string();
  std::string first_out;
  for (int launch = 0; launch < 2; ++launch) {
    SCOPED_TRACE("launch " + std::to_string(launch));
    const std::string out = (dir.path() / ("out" + std::to_string(launch))).string();
    const std::string err = (dir.path() / ("err" + std::to_string(launch))).string();
    std::vector<std::string> command = {
        ZORVIK_BINARY, "--format", "888", "--settings", (dir.path() / "s.db").string(), game};
    if (launch == 0) command.insert(command.end() - 1, {"--record", record});
    const pid_t zorvik = Spawn(command, display.name(), out, err);
    std::string window;
    WindowImage shot;
    ASSERT_TRUE(Eventually([&] {
      window = ShownWindow(display.name());
      if (window.empty()) return false;
      shot = ReadXwd(Capture(display.name(), "xwd -silent -id " + window));
      return shot.width == 480 && shot.height == 640 && shot.rgb[2] == 128;
    })) << Slurp(err);
    // Both lines are out while the frames go on: no box waits for an answer.
    ASSERT_TRUE(Eventually([&] { return !random_line(Slurp(out)).empty(); })) << Slurp(err);
    EXPECT_EQ(Slurp(out).rfind("hello from Java\nrandom ", 0), 0u) << Slurp(out);
    EXPECT_EQ(Capture(display.name(), "xdotool search --name ZvPrint"), "");

    if (launch == 0) {
      // The console: a dark box under the top row with the two lines in light green. A pixel of
      // the box's right end (no text reaches it) is the blue at a quarter.
      Capture(display.name(), "xdotool windowfocus --sync " + window);
      Capture(display.name(), "xdotool key grave");
      int ink = 0;
      ASSERT_TRUE(Eventually([&] {
        shot = ReadXwd(Capture(display.name(), "xwd -silent -id " + window));
        if (shot.width != 480 || shot.rgb[(50 * 480 + 460) * 3 + 2] != 32) return false;
        ink = 0;
        for (int y = 40; y < 90; ++y) {
          for (int x = 8; x < 472; ++x)
            ink += shot.rgb[(y * 480 + x) * 3 + 1] > 200;
        }
        return true;
      })) << Slurp(err);
      EXPECT_GT(ink, 200);
      // Off again: the frame as the program drew it.
      Capture(display.name(), "xdotool key grave");
      EXPECT_TRUE(Eventually([&] {
        shot = ReadXwd(Capture(display.name(), "xwd -silent -id " + window));
        return shot.width == 480 && shot.rgb[(50 * 480 + 460) * 3 + 2] == 128;
      }));
    }
    ASSERT_TRUE(CloseX11Window(display.name(), std::stoul(window)));
    const int status = WaitFor(zorvik, 30s);
    if (status < 0) kill(zorvik, SIGKILL);
    EXPECT_EQ(status, 0) << Slurp(err);
    if (launch == 0) {
      first_out = Slurp(out);
    } else {
      EXPECT_NE(random_line(Slurp(out)), random_line(first_out));
    }
  }

  // Headless: the same game every time; the recording replays the first launch.
  const auto headless = [&](std::vector<std::string> options) {
    options.insert(options.begin(), {"--headless", "--frames", "3"});
    options.push_back(game);
    const auto run = RunZorvik(options);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  };
  EXPECT_EQ(headless({}), headless({}));
  EXPECT_NE(random_line(headless({})), random_line(headless({"--clock-start", "1234"})));
  EXPECT_EQ(headless({"--input", record}), first_out) << Slurp(record);
}

// Headless runs do not load the window module: a zorvik copied without it still runs them, and
// asked for a window it names what could not be loaded and points at --headless.
TEST(SdlWindow, WithoutItsModuleZorvikRunsHeadlessAndNamesTheModule) {
  ScratchFolder folder;
  const std::filesystem::path copy = folder.path() / "zorvik";
  std::filesystem::copy_file(ZORVIK_BINARY, copy);
  const std::string image = std::string(ZORVIK_EXAMPLES) + "/hello/main.zvb";
  const std::string out = (folder.path() / "out").string();
  const std::string err = (folder.path() / "err").string();

  EXPECT_EQ(
      WaitFor(Spawn({copy.string(), "run", "--headless", "--frames", "3", image}, "", out, err),
              20s),
      0)
      << Slurp(err);

  const int status = WaitFor(Spawn({copy.string(), "run", image}, "", out, err), 20s);
  EXPECT_EQ(status, 2);
  const std::string message = Slurp(err);
  EXPECT_NE(message.find("zorvik_window.so"), std::string::npos) << message;
  EXPECT_NE(message.find("use --headless"), std::string::npos) << message;
}

// A headless run beside the module does not load it either (the loader's own log names every
// object it maps); one that asks for keys loads it to check them.
TEST(SdlWindow, AHeadlessRunLeavesTheWindowModuleUnloaded) {
  ScratchFolder folder;
  const std::string image = std::string(ZORVIK_EXAMPLES) + "/hello/main.zvb";
  const std::string out = (folder.path() / "out").string();
  const std::string err = (folder.path() / "err").string();
  const auto run = [&](std::vector<std::string> options) {
    std::vector<std::string> command = {
        "/usr/bin/env", "LD_DEBUG=files", ZORVIK_BINARY, "run", "--headless", "--frames", "3"};
    command.insert(command.end(), options.begin(), options.end());
    command.push_back(image);
    EXPECT_EQ(WaitFor(Spawn(command, "", out, err), 20s), 0) << Slurp(err);
    return Slurp(err).find("zorvik_window.so") != std::string::npos;
  };
  EXPECT_FALSE(run({}));
  EXPECT_TRUE(run({"--keys", "a=Z"}));
}

}  // namespace
