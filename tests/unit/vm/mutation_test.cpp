// Random mutations of valid images: whatever the bytes, a run ends with a fatal error or
// normally, never with a crash or a read outside a buffer (the sanitizer build checks the
// latter). Runs that loop forever are stopped after a bounded number of safe points.
#include <gtest/gtest.h>

#include <random>

#include "image/image_writer.h"
#include "machine/machine.h"

namespace {

using tools::ImageDef;
using tools::MethodDef;

class SilentFrontend final : public zorvik::Frontend {
 public:
  void ShowMessage(std::string_view, std::string_view) override {}
  void Console(std::string_view) override {}
};

std::vector<std::vector<uint8_t>> Seeds() {
  std::vector<std::vector<uint8_t>> seeds;
  {
    ImageDef image;
    image.classes = {{0, 2}, {0, 1}};
    MethodDef main{.id = 0, .class_id = 0, .args = 0, .locals = 3};
    main.code = {187, 0x12, 0x00, 89, 183, 0x10, 0x00, 76,      // printer in local 1
                 16, 10, 188, 10, 77,                           // int[10] in local 2
                 3, 59,                                         // i = 0
                 28, 26, 26, 104, 79,                           // a[i] = i * i
                 132, 0, 1, 26, 16, 10, 161, 0xFF, 0xF6,        // loop while i < 10
                 43, 28, 6, 46, 182, 0x12, 0x02,                // print a[3]
                 187, 0x01, 0x00, 89, 6, 181, 0, 0, 182, 0, 1,  // new class 1, field 0
                                                                // = 3, virtual call
                 18, 0, 43, 95, 182, 0x12, 0x01,                // print string 0
                 5, 170, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 20, 0, 0, 0, 20,
                 0, 0, 0, 20, 0, 177};
    MethodDef get{.id = 1, .class_id = 1, .args = 1, .locals = 1};
    get.code = {42, 180, 0, 0, 87, 177};
    image.methods = {main, get};
    image.strings = {"hello"};
    image.groups = {{0, {{0, {{0x1801, 1}}}}}, {0, {{0, {{0x0005, 1}}}}}};
    seeds.push_back(tools::WriteImage(image));
  }
  {
    ImageDef image;
    image.classes = {{0, 0}};
    MethodDef main{.id = 0, .class_id = 0};
    main.code = {187, 0x12, 0x00, 89, 183, 0x10, 0x00, 16, 15, 184, 0, 1, 182, 0x12, 0x02, 177};
    MethodDef fib{.id = 1, .class_id = 0, .args = 1, .locals = 1};
    fib.code = {26, 5, 162, 0, 5, 26, 172, 26, 4, 100, 184, 0, 1, 26, 5, 100, 184, 0, 1, 96, 172};
    image.methods = {main, fib};
    seeds.push_back(tools::WriteImage(image));
  }
  return seeds;
}

TEST(Mutation, AnyBytesEndCleanly) {
  SilentFrontend frontend;
  std::mt19937 rng(20261215);
  const auto seeds = Seeds();
  int runs = 0;
  for (int i = 0; i < 3000; ++i) {
    std::vector<uint8_t> bytes = seeds[i % seeds.size()];
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
      switch (rng() % 4) {
        case 0:
        case 1:
          bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
          break;
        case 2:
          bytes.resize(rng() % (bytes.size() + 1));
          break;
        default:
          bytes.push_back(static_cast<uint8_t>(rng()));
          break;
      }
      if (bytes.empty()) bytes.push_back(0);
    }
    // Runs that loop for ever stop at a bounded number of safe points, or of frames.
    zorvik::Machine machine(frontend, {.safe_point_limit = 500});
    if (machine.Start(bytes)) {
      for (int step = 0; step < 200 && machine.RunFrame() != zorvik::Step::kEnded; ++step) {
      }
    }
    ++runs;
  }
  EXPECT_EQ(runs, 3000);
}

}  // namespace
