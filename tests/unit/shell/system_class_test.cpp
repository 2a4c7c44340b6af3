// The system class end to end: assembly programs run by `zorvik run --headless`, with input
// scripts, screenshots in each display format and the settings store across runs.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/zorvik_process.h"

namespace {

using testing_support::ProcessResult;
using testing_support::ReadPngRgb;
using testing_support::RunZorvik;
using testing_support::ScratchFolder;

// Local 0 holds the system object, local 1 the print stream; main's body follows.
std::string Program(const std::string& strings, int locals, const std::string& body) {
  return ".class Main\n" + strings +
         ".method main class=Main id=0 args=0 locals=" + std::to_string(locals) +
         "\n"
         "    new native 23\n    dup\n    invokespecial native 16:0\n    astore_0\n"
         "    new native 18\n    dup\n    invokespecial native 16:0\n    astore_1\n" +
         body + "    return\n";
}

// Prints the int that `push` leaves on the stack, followed by a space (console only).
std::string PrintInt(const std::string& push) {
  return "    aload_1\n" + push + "    invokevirtual native 18:5\n" +
         "    aload_1\n    bipush 32\n    invokevirtual native 18:6\n";
}
std::string PrintLineEnd() {
  return "    aload_1\n    bipush 10\n    invokevirtual native 18:6\n";
}
std::string Call(int method) {
  return "    aload_0\n    invokevirtual native 23:" + std::to_string(method) + "\n";
}
std::string Read(int method) {
  return "    aload_0\n    invokevirtual native 23:" + std::to_string(method) + "\n";
}
const std::string kBeginAndPresent = Call(1) + Call(2);

// Runs main's frame loop `frames` times; `each` runs before every begin/present pair and
// once more after the last.
std::string FrameLoop(int frames, const std::string& each) {
  return "    iconst_0\n    istore_2\nloop:\n" + each + kBeginAndPresent +
         "    iinc 2 1\n    iload_2\n    sipush " + std::to_string(frames) +
         "\n    if_icmplt loop\n" + each;
}

TEST(SystemClass, KeysStylusAndClockFollowAnInputScript) {
  ScratchFolder dir;
  const std::string line = PrintInt(Read(8)) + PrintInt(Read(6)) + PrintInt(Read(7)) +
                           PrintInt(Read(9)) + PrintInt(Read(10)) + PrintLineEnd();
  const auto image = dir.Assemble("input", Program("", 3, FrameLoop(6, line)));
  const auto script = dir.Write("keys.txt", R"(# keys and stylus by frame
0 key up down
0 key down down      # up wins over down
1 key up up
1 stylus down 10 0
2 key left down
2 key right down     # left wins over right
2 stylus move 300 10
3 key a down
3 key a up           # tapped between two polls: seen once
3 stylus up 20 319
4 stylus move 50 50  # the pen is up: nothing moves
5 key start down
5 key action down
6 key down up
6 key left up
6 key right up
6 key start up
6 key action up
)");
  const ProcessResult run = RunZorvik({"run", "--headless", "--input", script, image});
  EXPECT_EQ(run.status, 0) << run.err;
  // flags, pen x, pen y, pen down, milliseconds: one line per frame, the first before any.
  EXPECT_EQ(run.out,
            "1 239 0 0 0 \n"
            "2 10 319 1 20 \n"
            "6 239 310 1 40 \n"
            "22 20 1 0 60 \n"
            "6 20 1 0 80 \n"
            "390 20 1 0 100 \n"
            // Right was pressed while left was held, so it was never asked and still reports
            // that press once left goes.
            "8 20 1 0 120 \n");
}

// The pen reads the frame row under the stylus, counted from the bottom: the top row of the
// picture is pen y 319, the bottom row 0. Scripts without a version line were written when the
// pen read one row too many, and replay as they were recorded.
TEST(SystemClass, ThePenIsOnTheRowUnderTheStylusAndOldScriptsKeepTheirMeaning) {
  ScratchFolder dir;
  const std::string line = PrintInt(Read(6)) + PrintInt(Read(7)) + PrintLineEnd();
  const auto image = dir.Assemble("pen", Program("", 3, FrameLoop(4, line)));
  const std::string touches =
      "1 stylus down 10 0\n"      // the top row
      "2 stylus move 10 160\n"    // the row 160 from the top
      "3 stylus move 239 319\n"   // the bottom row, last column
      "4 stylus move 300 400\n";  // below and right of the picture: clamped
  const struct {
    const char* header;
    const char* pens;  // pen x and y at the start and after frames 1 to 4
  } kCases[] = {
      {"version 2\n", "239 0 \n10 319 \n10 159 \n239 0 \n239 0 \n"},
      {"", "239 0 \n10 319 \n10 160 \n239 1 \n239 0 \n"},
  };
  for (const auto& c : kCases) {
    const auto script = dir.Write("pen.txt", std::string(c.header) + touches);
    const ProcessResult run = RunZorvik({"run", "--headless", "--input", script, image});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.pens) << "header: " << c.header;
  }
}

TEST(SystemClass, FramesPerSecondAtTheDevicesPace) {
  ScratchFolder dir;
  const auto image = dir.Assemble(
      "fps", Program("", 3, FrameLoop(120, "") + PrintInt(Read(13)) + PrintInt(Read(10))));
  const ProcessResult run = RunZorvik({"--headless", image});
  ASSERT_EQ(run.status, 0) << run.err;
  // 120 frames 20 ms apart; the count of the last window of just over a second.
  EXPECT_TRUE(run.out == "50 2400 " || run.out == "51 2400 ") << run.out;
}

TEST(SystemClass, AProgramWaitingOnTheClockWithoutFramesSeesTimePass) {
  ScratchFolder dir;
  // Spins on the clock until 100 ms have passed, with no frame or sleep to move it.
  const auto image = dir.Assemble("spin", Program("", 3,
                                                  "wait:\n" + Read(10) +
                                                      "    dup\n    istore_2\n"
                                                      "    bipush 100\n    if_icmplt wait\n" +
                                                      PrintInt("    iload_2\n")));
  const ProcessResult run = RunZorvik({"--headless", image});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "100 ");
}

TEST(SystemClass, MethodsOutsideTheTableTakeNoWords) {
  ScratchFolder dir;
  // 0 and 3 take the receiver only; 14 and above take nothing.
  const auto image =
      dir.Assemble("none", Program("", 3,
                                   "    aload_1\n    bipush 7\n" + Call(0) + Call(3) +
                                       "    invokevirtual native 23:14\n"
                                       "    invokevirtual native 23:255\n"
                                       "    invokevirtual native 18:5\n"));
  const ProcessResult run = RunZorvik({"--headless", image});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "7");
}

// Persistent strings: a value written in one run is read back in the next under another case;
// a missing value and a value too long for the device read as the empty text.
TEST(SystemClass, SettingsLastAcrossRunsAndMatchWithoutCase) {
  ScratchFolder dir;
  const std::string db = (dir.path() / "settings.db").string();
  const std::string strings =
      ".string key \"Software\\\\Zorvik\\\\\xC4pfel\"\n"
      ".string KEY \"SOFTWARE\\\\zorvik\\\\\xE4PFEL\"\n"
      ".string name \"HighScore\"\n.string NAME \"highscore\"\n"
      ".string value \"12345\"\n.string other \"Missing\"\n";
  const auto writer =
      dir.Assemble("writer", Program(strings, 3,
                                     "    aload_0\n    ldc key\n    ldc name\n    ldc value\n"
                                     "    invokevirtual native 23:12\n"));
  const auto reader = dir.Assemble(
      "reader", Program(strings, 3,
                        "    aload_1\n    aload_0\n    ldc KEY\n    ldc NAME\n"
                        "    invokevirtual native 23:11\n    invokevirtual native 18:4\n" +
                            PrintLineEnd() +
                            "    aload_1\n    aload_0\n    ldc KEY\n    ldc other\n"
                            "    invokevirtual native 23:11\n    invokevirtual native 18:4\n" +
                            PrintLineEnd()));
  ASSERT_EQ(RunZorvik({"--headless", "--settings", db, writer}).status, 0);
  const ProcessResult run = RunZorvik({"--headless", "--settings", db, reader});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "12345\n\n");
  // The settings tool sees what the program wrote.
  const ProcessResult get = RunZorvik(
      {"settings", "--settings", db, "get", "software\\zorvik\\\xC3\xA4pfel", "HIGHSCORE"});
  EXPECT_EQ(get.out, "12345\n");

  // The default store lies under XDG_DATA_HOME.
  const std::string xdg = "XDG_DATA_HOME=" + (dir.path() / "xdg").string();
  ASSERT_EQ(RunZorvik({"--headless", writer}, {xdg}).status, 0);
  EXPECT_EQ(RunZorvik({"--headless", reader}, {xdg}).out, "12345\n\n");

  // A value of 1024 characters does not fit the device's buffer.
  ASSERT_EQ(RunZorvik({"settings", "--settings", db, "set", "Software\\Zorvik\\\xC3\x84pfel",
                       "HighScore", std::string(1024, 'x')})
                .status,
            0);
  EXPECT_EQ(RunZorvik({"--headless", "--settings", db, reader}).out, "\n\n");
}

}  // namespace

namespace {

// A channel as the screenshot shows it: cut to the format's width, then widened again by
// repeating its top bits.
int OnScreen(int value, int bits) {
  int out = (value >> (8 - bits)) << (8 - bits);
  for (int filled = bits; filled < 8; filled += bits)
    out |= out >> filled;
  return out;
}

struct Screenshot {
  std::vector<uint8_t> rgb;
  int width = 0, height = 0;
  // Row 0 is the top of the screen.
  std::array<int, 3> At(int x, int row) const {
    const size_t i = (static_cast<size_t>(row) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

Screenshot Take(const ScratchFolder& dir, const std::string& image,
                const std::vector<std::string>& options) {
  const std::string png = (dir.path() / "shot.png").string();
  std::vector<std::string> args = {"run", "--headless", "--screenshot", png};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(image);
  const ProcessResult run = RunZorvik(args);
  EXPECT_EQ(run.status, 0) << run.err;
  Screenshot shot;
  shot.rgb = ReadPngRgb(png, &shot.width, &shot.height);
  return shot;
}

// Clears to (266, 100, 50): only the low 8 bits of a component count. Then the text.
std::string ClearAndText(const std::string& text_calls) {
  return Program(".string ab \"AB\"\n.string b \"B\"\n", 3,
                 Call(1) +
                     "    aload_0\n    sipush 266\n    bipush 100\n    bipush 50\n"
                     "    invokevirtual native 23:5\n" +
                     text_calls + Call(2));
}

std::string Text(int x, int y, const std::string& string) {
  return "    aload_0\n    sipush " + std::to_string(x) + "\n    sipush " + std::to_string(y) +
         "\n    ldc " + string +
         "\n    sipush 255\n    sipush 255\n    iconst_0\n    invokevirtual native 23:4\n";
}

TEST(SystemClass, ScreenshotsShowTheFrameInEachFormat) {
  const struct {
    const char* format;
    int red_bits, green_bits, blue_bits;
  } formats[] = {{"555", 5, 5, 5}, {"565", 5, 6, 5}, {"888", 8, 8, 8}};
  ScratchFolder dir;
  // "AB" starting 8 pixels left of the edge shows only its B, as "B" at 0 does; both sit on
  // the bottom line, y counting upwards.
  const auto shifted =
      dir.Assemble("shifted", ClearAndText(Text(-8, 0, "ab") + Text(100, 150, "b")));
  const auto plain = dir.Assemble("plain", ClearAndText(Text(0, 0, "b") + Text(100, 150, "b")));
  for (const auto& f : formats) {
    SCOPED_TRACE(f.format);
    const Screenshot a = Take(dir, shifted, {"--format", f.format});
    const Screenshot b = Take(dir, plain, {"--format", f.format, "--frames", "1"});
    ASSERT_EQ(a.width, 240);
    ASSERT_EQ(a.height, 320);
    EXPECT_EQ(a.rgb, b.rgb);
    const std::array<int, 3> background = {OnScreen(10, f.red_bits), OnScreen(100, f.green_bits),
                                           OnScreen(50, f.blue_bits)};
    const std::array<int, 3> yellow = {255, 255, 0};
    EXPECT_EQ(a.At(0, 0), background);
    EXPECT_EQ(a.At(239, 319), background);
    // The glyph's pixels are yellow, inside its cell only: columns 0..7 of the bottom 8 rows
    // and columns 100..107 of rows 320 - 158 .. 320 - 151.
    int inside = 0, outside = 0;
    for (int row = 0; row < 320; ++row) {
      for (int x = 0; x < 240; ++x) {
        const bool cell = (x < 8 && row >= 312) || (x >= 100 && x < 108 && row >= 162 && row < 170);
        const auto pixel = a.At(x, row);
        if (pixel == yellow) (cell ? inside : outside)++;
        if (!cell) {
          ASSERT_EQ(pixel, background) << x << "," << row;
        }
      }
    }
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);
  }
}

TEST(SystemClass, TheLoadingScreenIsShownUntilTheFirstPresent) {
  ScratchFolder dir;
  const auto image = dir.Assemble("nothing", Program("", 3, ""));
  const Screenshot shot = Take(dir, image, {});
  ASSERT_EQ(shot.height, 320);
  // Black, with "Loading..." in white (as the 5-5-5 font shows on a 5-6-5 screen) in the
  // bottom-left corner.
  int white = 0;
  for (int row = 312; row < 320; ++row) {
    for (int x = 0; x < 80; ++x)
      white += shot.At(x, row) == std::array<int, 3>{255, 251, 255};
  }
  EXPECT_GT(white, 40);
  EXPECT_EQ(shot.At(100, 100), (std::array<int, 3>{0, 0, 0}));
}

}  // namespace

namespace {

// Every bundled example runs headless through its scripted session without a complaint.
TEST(Examples, RunHeadlessThroughTheirSessions) {
  const std::filesystem::path examples =
      std::filesystem::path(ZORVIK_TEST_DATA) / ".." / "examples";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(examples)) {
    const auto source = entry.path() / "main.zasm";
    if (!std::filesystem::exists(source)) continue;
    SCOPED_TRACE(source.string());
    ++count;
    ScratchFolder dir;
    // The image's folder holds the example's pictures too.
    for (const auto& file : std::filesystem::directory_iterator(entry.path())) {
      if (file.path().extension() == ".bmp") {
        std::filesystem::copy_file(file.path(), dir.path() / file.path().filename());
      }
    }
    std::ifstream in(source);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args = {"--headless", "--frames", "300"};
    if (const auto script = entry.path() / "demo-input.txt"; std::filesystem::exists(script)) {
      args.insert(args.end(), {"--input", script.string()});
    }
    args.push_back(dir.Assemble("main", text));
    const ProcessResult run = RunZorvik(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
  }
  EXPECT_GT(count, 0);
}

}  // namespace

namespace {

// How runs end: the status and what the user is told.
TEST(RunCommand, ExitStatusesAndMessages) {
  ScratchFolder dir;
  const auto image = dir.Assemble("ok", Program("", 3, ""));
  const auto broken = dir.Write("broken.zvb", "not a program image");
  const auto script = dir.Write("bad.txt", "0 key up down\n5 key fly down\n");
  const std::string missing = (dir.path() / "missing").string();
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err_start;
  } cases[] = {
      {{"--headless", image}, 0, ""},
      {{"run", "--headless", image}, 0, ""},
      // A folder stands for its main.zvb. An image the user names must be there; only the
      // default main.zvb beside zorvik may be missing, which a box names before status 0.
      {{"--headless", missing}, 2, "zorvik: no such file or folder: " + missing},
      {{"--headless", dir.path().string()},
       2,
       "zorvik: no such file or folder: " + (dir.path() / "main.zvb").string()},
      {{"run", "--headless", "/no/such/dir"}, 2, "zorvik: no such file or folder: /no/such/dir"},
      {{"--headless"}, 0, "[Zorvik] "},
      {{"--headless", broken}, 1, "[Zorvik] "},
      {{"--headless", "--frames", "0", image}, 2, "--frames: "},
      {{"--headless", "--format", "444", image}, 2, "--format: "},
      {{"--headless", "--scale", "0", image}, 2, "--scale: "},
      {{"--headless", "--input", script, image}, 2, "zorvik: " + script + ":2: unknown key"},
      {{"--headless", "--input", missing, image}, 2, "--input: "},
      {{"--headless", "--record", (dir.path() / "no" / "such" / "file").string(), image},
       2,
       "zorvik: "},
      {{"--headless", "--no-such-option", image}, 2, "The following argument"},
  };
  for (const auto& c : cases) {
    const ProcessResult run = RunZorvik(c.args);
    std::string trace;
    for (const auto& arg : c.args)
      trace += arg + " ";
    SCOPED_TRACE(trace);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_TRUE(run.err.starts_with(c.err_start)) << run.err;
  }
}

}  // namespace

namespace {

// A bad line in the player's key map file is reported the same way by both kinds of run: the
// file and line named, status 2, nothing run.
TEST(RunCommand, ABadKeyMapLineStopsHeadlessRunsAsItStopsTheWindow) {
  ScratchFolder dir;
  const auto image = dir.Assemble("frames", Program("", 3, FrameLoop(2, "")));
  std::filesystem::create_directories(dir.path() / "config" / "zorvik");
  dir.Write("config/zorvik/keys.conf", "pause = P\njump = J\n");
  const ProcessResult run = RunZorvik({"run", "--headless", image},
                                      {"XDG_CONFIG_HOME=" + (dir.path() / "config").string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("keys.conf:2: \"jump\" is not a control"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

// A headless run without --frames that shows no frame for 10 s of its clock says once that it
// goes on and how to end it; one with --frames, or one that keeps showing frames, says nothing.
TEST(RunCommand, AHeadlessRunWithoutFramesForTenSecondsSaysItGoesOn) {
  ScratchFolder dir;
  // Sleeps 25 s without a frame, then ends.
  const auto quiet = dir.Assemble("quiet", R"(
.class Main
.method main class=Main id=0 args=0 locals=0
    aconst_null
    sipush 25000
    invokevirtual native 22:3
    return
)");
  const auto busy = dir.Assemble("busy", Program("", 3, FrameLoop(1000, "")));
  const std::string hint = "zorvik: no frame for 10 s of the game's clock; the run goes on";
  const ProcessResult told = RunZorvik({"run", "--headless", quiet});
  EXPECT_EQ(told.status, 0) << told.err;
  const size_t at = told.err.find(hint);
  EXPECT_NE(at, std::string::npos) << told.err;
  EXPECT_EQ(told.err.find(hint, at + 1), std::string::npos) << "told once: " << told.err;
  EXPECT_EQ(RunZorvik({"run", "--headless", "--frames", "100000", quiet}).err.find(hint),
            std::string::npos);
  EXPECT_EQ(RunZorvik({"run", "--headless", busy}).err.find(hint), std::string::npos);
}

// Each command's help shows its own options: the window's key table is run's alone.
TEST(RunCommand, EachCommandsHelpShowsItsOwnOptions) {
  const ProcessResult run = RunZorvik({"run", "--help"});
  EXPECT_NE(run.out.find("Keys in the window"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("--main"), std::string::npos) << run.out;
  for (const char* command : {"export-web", "build", "asm"}) {
    const ProcessResult help = RunZorvik({command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_EQ(help.out.find("Keys in the window"), std::string::npos) << command << help.out;
  }
}

// A run that plays a script while recording writes the script back, with the program's clock
// and frame-rate reads added; playing that recording gives the same run.
TEST(RunCommand, RecordingAReplayGivesTheScriptBack) {
  ScratchFolder dir;
  const auto image =
      dir.Assemble("loop", Program("", 3,
                                   FrameLoop(6, PrintInt(Read(8)) + PrintInt(Read(6)) +
                                                    PrintInt(Read(10)) + PrintInt(Read(13)))));
  const std::string events =
      "0 key a down\n"
      "2 key a up\n"
      "2 stylus down 5 6\n"
      "3 stylus move 7 8\n"
      "4 stylus up 9 10\n";
  const auto script = dir.Write("script.txt", "version 2\n" + events + "5 stylus move 1 1\n");
  const std::string record = (dir.path() / "record.txt").string();
  const ProcessResult first =
      RunZorvik({"--headless", "--input", script, "--record", record, image});
  ASSERT_EQ(first.status, 0) << first.err;
  std::ifstream in(record);
  std::string line, recorded_events, reads;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_TRUE(line.starts_with("# zorvik input script")) << line;
  // Recordings are of the newest version: their stylus rows are the pixels seen.
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "version 2");
  while (std::getline(in, line)) {
    if (line.starts_with("#")) continue;
    const bool read =
        line.find(" time ") != std::string::npos || line.find(" fps ") != std::string::npos;
    (read ? reads : recorded_events) += line + "\n";
  }
  // The clock's start comes first (0 headless); the move while the pen is up is not an event the
  // program could see.
  EXPECT_EQ(recorded_events, "clock-start 0\n" + events);
  EXPECT_NE(reads.find("3 time 60\n"), std::string::npos) << reads;
  const ProcessResult replay = RunZorvik({"--headless", "--input", record, image});
  EXPECT_EQ(replay.out, first.out);
}

}  // namespace
