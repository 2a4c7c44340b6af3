// ZvSurface driven by small programs: loading from BMP files and resource entries, moving,
// drawing, the colour key, hit tests, objects without a record, and the stack discipline.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "asm/assembler.h"
#include "natives/zv_surface.h"
#include "pack/resource_pack.h"
#include "resources/png_encoder.h"
#include "support/gc_stress.h"
#include "support/program_files.h"
#include "support/run_capture.h"
#include "vm/errors.h"

namespace natives {
namespace {

using tools::ImageDef;
using tools::MethodDef;

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// new ZvSurface; dup; Object.<init>; astore_0: the surface object in local 0.
const std::vector<uint8_t> kNewSurface = {187, 0x19, 0x00, 89, 183, 0x10, 0x00, 75};
const std::vector<uint8_t> kNewPrinter = {187, 0x12, 0x00, 89, 183, 0x10, 0x00};
const std::vector<uint8_t> kPrintInt = {182, 0x12, 0x02};
std::vector<uint8_t> Call(uint8_t method) {
  return {182, 0x19, method};
}
std::vector<uint8_t> Push(int8_t v) {
  return {16, static_cast<uint8_t>(v)};
}
const std::vector<uint8_t> kSurface = {42};  // aload_0
// Prints HitTest(x, y) of the surface in local 0.
std::vector<uint8_t> PrintHit(int8_t x, int8_t y) {
  return Concat({kNewPrinter, kSurface, Push(x), Push(y), Call(6), kPrintInt});
}

class ZvSurfaceProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing_support::TestFolder("zorvik_zvsurface");
    std::filesystem::create_directories(folder_);
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(folder_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // Runs main (one local) with the given strings, in the test folder.
  testing_support::RunOutput Run(const std::vector<uint8_t>& code,
                                 std::vector<std::string> strings = {}) {
    ImageDef image;
    image.classes = {{0, 0}};
    MethodDef main{.id = 0, .class_id = 0, .flags = 0, .args = 0, .locals = 2};
    main.code = Concat({code, {177}});
    image.methods = {main};
    image.strings = std::move(strings);
    return testing_support::RunBytes(tools::WriteImage(image),
                                     {.game_folder = folder_,
                                      .format = gfx::PixelFormat::Rgb888,
                                      .after = [this](const zorvik::Machine& machine) {
                                        drawn_.assign(machine.BackBuffer(),
                                                      machine.BackBuffer() + machine.FrameBytes());
                                      }});
  }
  // The pixel at (col, row) of what the last run drew, rows from the bottom (8-8-8).
  uint32_t Pixel(int col, int row) const {
    uint32_t pixel = 0;
    std::memcpy(&pixel, drawn_.data() + (size_t{240} * row + col) * 4, 4);
    return pixel;
  }

  std::filesystem::path folder_;
  std::vector<uint8_t> drawn_;
};

// A 2 x 2 24-bit BMP: bottom row red, green; top row blue, magenta.
std::vector<uint8_t> TwoByTwoBmp() {
  std::vector<uint8_t> b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                            2,   0,   0,  0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0,  0, 0, 0};
  b.resize(54, 0);
  const std::vector<uint8_t> rows = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0, 0};
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

TEST_F(ZvSurfaceProgram, BmpSurfaceMovesDrawsAndHitTests) {
  Write("dot.bmp", TwoByTwoBmp());
  const auto run = Run(Concat({kNewSurface,
                               kSurface,
                               {18, 0},
                               Call(1),  // load "dot.bmp"
                               kSurface,
                               Push(10),
                               Push(20),
                               Call(4),  // move
                               kSurface,
                               Call(3),  // draw
                               PrintHit(10, 20),
                               PrintHit(11, 21),
                               PrintHit(12, 20),
                               PrintHit(9, 20),
                               kSurface,
                               Call(5),  // key := red
                               PrintHit(10, 20),
                               PrintHit(11, 20)}),
                       {"dot.bmp"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "1\n0\n0\n0\n0\n1\n");
  EXPECT_EQ(Pixel(10, 20), 0x00FF0000u);
  EXPECT_EQ(Pixel(11, 20), 0x0000FF00u);
  EXPECT_EQ(Pixel(10, 21), 0x000000FFu);
  // Magenta is the key: not drawn on the frame, white since the run began.
  EXPECT_EQ(Pixel(11, 21), 0x00FFFFFFu);
}

TEST_F(ZvSurfaceProgram, NegativePositionsInBothIntegerForms) {
  Write("dot.bmp", TwoByTwoBmp());
  // -5 from bipush (32-bit form) and from 0 - 5 (31-bit form).
  const auto run = Run(Concat({kNewSurface,
                               kSurface,
                               {18, 0},
                               Call(1),
                               kSurface,
                               Push(-5),
                               {3, 8, 100},
                               Call(4),  // move to (-5, -5)
                               PrintHit(-5, -5),
                               PrintHit(-4, -4),
                               PrintHit(-3, -5),
                               PrintHit(0, 0)}),
                       {"dot.bmp"});
  EXPECT_EQ(run.out, "1\n0\n0\n0\n");  // (-4, -4) is the magenta corner
}

TEST_F(ZvSurfaceProgram, ResourceSurfaceDrawsItsPicture) {
  // 2 x 1: opaque (10, 20, 30) and fully transparent.
  const uint8_t rgba[] = {10, 20, 30, 255, 99, 99, 99, 0};
  Write("sc1_sprites",
        tools::PackResources({{}, res::EncodePng(rgba, 2, 1, res::PngChannels::Rgba)}));
  const auto run = Run(Concat({kNewSurface,
                               kSurface,
                               {18, 0},
                               {4},
                               Call(2),  // entry 1
                               kSurface,
                               Push(3),
                               Push(4),
                               Call(4),
                               kSurface,
                               Call(3),
                               PrintHit(3, 4),
                               PrintHit(4, 4)}),
                       {"sprites"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "1\n0\n");
  EXPECT_EQ(Pixel(3, 4), 0x000A141Eu);
  EXPECT_EQ(Pixel(4, 4), 0x00FFFFFFu);  // the run's white frame shows through
}

TEST_F(ZvSurfaceProgram, LoadFailures) {
  Write("sc1_sprites", tools::PackResources({{}}));
  struct Case {
    std::vector<uint8_t> code;
    int status;
    std::string out, err;
  };
  const std::string folder = folder_.string() + "/";
  const Case cases[] = {
      {Concat({kNewSurface, kSurface, {18, 0}, {3}, Call(2), PrintHit(0, 0)}), 0, "0\n",
       "[Can't find this resource id] surface\n[ZvPrint] 0\n"},
      {Concat({kNewSurface, kSurface, {18, 1}, {3}, Call(2), PrintHit(0, 0)}), 1, "",
       "[Resource file not found] " + folder + "sc1_nothing\n[Zorvik] Resource not found\n"},
      {Concat({kNewSurface, kSurface, {18, 2}, Call(1), PrintHit(0, 0)}), 0,
       "1\n",  // the black fallback pixel differs from the magenta key
       "[Inaccessible :] " + folder + "../escape.bmp\n[ZvPrint] 1\n"},
  };
  for (const Case& c : cases) {
    const auto run = Run(c.code, {"sprites", "nothing", "../escape.bmp"});
    EXPECT_EQ(run.status, c.status) << c.err;
    EXPECT_EQ(run.out, c.out) << c.err;
    EXPECT_EQ(run.err, c.err);
  }
}

TEST_F(ZvSurfaceProgram, ObjectsWithoutARecordAndTheStack) {
  // Draw, move and key do nothing on a fresh object; the hit test misses. Method 7 takes no
  // word: 42 stays below the receiver and is printed after the receiver is dropped.
  const auto run = Run(Concat({kNewSurface,
                               kSurface,
                               Call(3),
                               kSurface,
                               Push(1),
                               Push(2),
                               Call(4),
                               kSurface,
                               Call(5),
                               PrintHit(0, 0),
                               kNewPrinter,
                               Push(42),
                               kSurface,
                               Call(7),
                               {87},
                               kPrintInt,
                               kSurface,
                               Call(0)}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "0\n42\n");
  EXPECT_EQ(Pixel(0, 0), 0x00FFFFFFu);
}

TEST_F(ZvSurfaceProgram, NonReferencesAreFatal) {
  const auto run = Run(Concat({{4}, Call(3)}));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "[Zorvik] FATAL ERROR: vm illegal reference\n");
  const auto text = Run(Concat({kNewSurface, kSurface, {4}, Call(1)}));
  EXPECT_EQ(text.status, 1);
  EXPECT_EQ(text.err, "[Zorvik] FATAL ERROR: vm illegal reference\n");
}

}  // namespace
}  // namespace natives

namespace natives {
namespace {

struct Loads {
  uint64_t released = 0;  // records released by the end of the run
  size_t slots = 0;       // the most records held at once
};

// Loads dot.bmp `loads` times, into fresh objects or again and again into one object.
Loads RunLoads(int loads, bool fresh_objects) {
  const std::string loop = fresh_objects ? "loop:\n    new native 25\n    dup\n"
                                           "    invokespecial native 16:0\n"
                                         : "    new native 25\n    astore_1\nloop:\n    aload_1\n";
  const std::string source =
      ".class Main\n.string file \"dot.bmp\"\n"
      ".method main class=Main id=0 args=0 locals=2\n"
      "    sipush " +
      std::to_string(loads) + "\n    istore_0\n" + loop +
      "    ldc file\n"
      "    invokevirtual native 25:1\n"
      "    iinc 0 -1\n"
      "    iload_0\n"
      "    ifgt loop\n"
      "    return\n";
  Loads seen;
  const auto run = testing_support::RunBytes(
      tools::Assemble(source),
      {.game_folder = std::filesystem::path(ZORVIK_TEST_DATA) / "programs" / "surface",
       .after = [&](const zorvik::Machine& machine) {
         seen.released = machine.SurfacesReleased();
         seen.slots = machine.SurfaceSlots();
       }});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  return seen;
}

// A record goes with its object: collected, loaded again, or left when the run ends. The table
// of records then never holds more than the heap holds surface objects (about 4000 of 16 bytes).
TEST(ZvSurfaceRecords, AreReleasedWithTheirObjects) {
  const Loads fresh = RunLoads(20000, true);
  EXPECT_EQ(fresh.released, 20000u);
  EXPECT_LE(fresh.slots, 4200u);
  EXPECT_EQ(RunLoads(500, false).released, 500u);
}

TEST(ZvSurfaceRecords, AreReleasedWithTheirObjectsUnderGcStress) {
  testing_support::GcStressScope stress;
  // Every allocation collects: only the newest objects' records are held at any time.
  const Loads loads = RunLoads(3000, true);
  EXPECT_EQ(loads.released, 3000u);
  EXPECT_LE(loads.slots, 4u);
}

}  // namespace
}  // namespace natives
