// The window's overlay draws into a copy, shows a message for its time only, with its picture,
// its marks, and measures frames per second and speed.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/screen.h"
#include "shell/overlay.h"

namespace shell {
namespace {

using namespace std::chrono_literals;
using Clock = Overlay::Clock;

constexpr int kW = gfx::kFrameWidth, kH = gfx::kFrameHeight;

// A frame of one colour in Rgb565, rows bottom-up.
std::vector<uint8_t> Frame565(uint16_t colour) {
  std::vector<uint16_t> pixels(gfx::kFramePixelCount, colour);
  std::vector<uint8_t> bytes(pixels.size() * 2);
  std::memcpy(bytes.data(), pixels.data(), bytes.size());
  return bytes;
}

uint16_t At(const std::vector<uint8_t>& frame, int x, int y_from_top) {
  uint16_t p;
  std::memcpy(&p, frame.data() + (static_cast<size_t>(kH - 1 - y_from_top) * kW + x) * 2, 2);
  return p;
}

size_t Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.size(); i += 2)
    n += std::memcmp(&a[i], &b[i], 2) != 0;
  return n;
}

TEST(Overlay, AMessageIsDrawnIntoACopyForItsTimeOnly) {
  const std::vector<uint8_t> frame = Frame565(0xFFFF);  // white: the box must darken it
  const std::vector<uint8_t> before = frame;
  Overlay overlay(gfx::PixelFormat::Rgb565);
  const Clock::time_point t0{};
  EXPECT_FALSE(overlay.Visible(t0));
  EXPECT_EQ(Differences(overlay.Compose(frame.data(), t0), frame), 0u);

  overlay.ShowMessage("GIF saved: zorvik-20261216-101500.gif", t0);
  const std::vector<uint8_t> shown = overlay.Compose(frame.data(), t0 + 500ms);
  EXPECT_EQ(frame, before);  // the program's frame is only read
  EXPECT_TRUE(overlay.Visible(t0 + 999ms));
  EXPECT_GT(Differences(shown, frame), 1000u);
  // At the bottom-left, in a dark box with white text; the top of the frame is untouched.
  EXPECT_EQ(At(shown, 5, kH - 6), 0x39E7);  // white at a quarter
  EXPECT_EQ(At(shown, 120, 10), 0xFFFF);

  EXPECT_FALSE(overlay.Visible(t0 + 1000ms));
  EXPECT_EQ(Differences(overlay.Compose(frame.data(), t0 + 1000ms), frame), 0u);
}

TEST(Overlay, PictureStatsAndPausedMark) {
  const std::vector<uint8_t> frame = Frame565(0x0000);
  Overlay overlay(gfx::PixelFormat::Rgb565);
  const Clock::time_point t0{};
  // A 60 x 80 picture, its top row red and the rest green, stored bottom-up like a frame.
  Thumbnail picture{60, 80, std::vector<uint8_t>(60 * 80 * 2)};
  for (int row = 0; row < 80; ++row) {
    const uint16_t colour = row == 79 ? 0xF800 : 0x07E0;
    for (int col = 0; col < 60; ++col)
      std::memcpy(&picture.pixels[(row * 60 + col) * 2], &colour, 2);
  }
  overlay.ShowMessage("Loaded state 3", t0, picture);
  const std::vector<uint8_t> shown = overlay.Compose(frame.data(), t0);
  // The picture sits upright above the text, inside the box at the bottom-left.
  int top = -1;
  for (int y = 0; y < kH && top < 0; ++y) {
    if (At(shown, 10, y) == 0xF800) top = y;
  }
  ASSERT_GE(top, 0);
  EXPECT_EQ(At(shown, 10, top + 1), 0x07E0);
  EXPECT_EQ(At(shown, 10, top + 79), 0x07E0);
  EXPECT_GT(top, kH / 2);

  // A picture whose pixels do not match its size is left out, the message stays.
  overlay.ShowMessage("Loaded state 4", t0, Thumbnail{60, 80, std::vector<uint8_t>(10)});
  const std::vector<uint8_t> no_picture = overlay.Compose(frame.data(), t0);
  for (int y = 0; y < kH; ++y)
    ASSERT_NE(At(no_picture, 10, y), 0xF800);

  // Stats at the top-left and the paused mark at the top-right stay without a message.
  Overlay corners(gfx::PixelFormat::Rgb565);
  corners.SetStatsShown(true);
  corners.SetRate(50, 100);
  corners.SetPaused(true);
  EXPECT_TRUE(corners.Visible(t0 + 1h));
  const std::vector<uint8_t> marks = corners.Compose(Frame565(0x001F).data(), t0 + 1h);
  auto painted = [&](int x0, int x1) {
    size_t n = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = x0; x < x1; ++x)
        n += At(marks, x, y) != 0x001F && At(marks, x, y) != (0x001F >> 2);
    return n;
  };
  EXPECT_GT(painted(0, 60), 20u);     // "50 fps 100%"
  EXPECT_GT(painted(180, 240), 20u);  // "PAUSED"
  // A recording's mark goes under it, in red.
  corners.SetRecording(true);
  const std::vector<uint8_t> recording = corners.Compose(Frame565(0x001F).data(), t0 + 1h);
  size_t red = 0;
  for (int y = 20; y < 40; ++y)
    for (int x = 200; x < 240; ++x)
      red += (At(recording, x, y) >> 11) == 31;
  EXPECT_GT(red, 10u);
}

// The console keeps the last lines printed, pieces joined and long lines wrapped, and shows them
// over a copy of the frame only while it is on; text that comes while it is on asks for a redraw.
TEST(Overlay, TheConsoleShowsTheLastLinesWhileItIsOn) {
  const std::vector<uint8_t> frame = Frame565(0xFFFF);
  Overlay overlay(gfx::PixelFormat::Rgb565);
  const Clock::time_point t0{};
  for (int i = 0; i < 20; ++i)
    overlay.AddConsoleText("line " + std::to_string(i) + "\n");
  overlay.AddConsoleText("a");
  overlay.AddConsoleText("42");
  EXPECT_FALSE(overlay.Visible(t0));
  EXPECT_FALSE(overlay.TakeConsoleChange());
  EXPECT_EQ(Differences(overlay.Compose(frame.data(), t0), frame), 0u);

  overlay.SetConsoleShown(true);
  EXPECT_TRUE(overlay.Visible(t0));
  const std::vector<uint8_t> shown = overlay.Compose(frame.data(), t0);
  // Sixteen lines of ten pixels in a dark box from y 20, the whole width but the margins: the
  // text ("line 5" .. "line 19" and "a42") starts at x 7, the box's right end has no text.
  auto inked_rows = [&](const std::vector<uint8_t>& picture) {
    int rows = 0;
    for (int y = 0; y < kH; ++y) {
      bool ink = false;
      for (int x = 7; x < 60; ++x)
        ink |= At(picture, x, y) != 0xFFFF && At(picture, x, y) != 0x39E7;
      rows += ink;
    }
    return rows;
  };
  EXPECT_EQ(At(shown, 230, 21), 0x39E7);
  EXPECT_EQ(At(shown, 230, 20 + 16 * 10 + 6), 0xFFFF);
  EXPECT_EQ(At(shown, 2, 30), 0xFFFF);
  const int rows = inked_rows(shown);
  EXPECT_GE(rows, 16 * 5);  // every line has ink in several of its rows
  EXPECT_LE(rows, 16 * 8);

  // A line longer than the frame is wide goes on in the next; new text asks for a redraw.
  overlay.AddConsoleText("\n" + std::string(40, 'x') + "\n");
  EXPECT_TRUE(overlay.TakeConsoleChange());
  EXPECT_FALSE(overlay.TakeConsoleChange());
  const std::vector<uint8_t> wrapped = overlay.Compose(frame.data(), t0);
  int x_ink = 0;
  for (int y = 20; y < 190; ++y)
    for (int x = 7; x < 233; ++x)
      x_ink += At(wrapped, x, y) != 0xFFFF && At(wrapped, x, y) != 0x39E7;
  EXPECT_GT(x_ink, 0);
  EXPECT_EQ(At(wrapped, 230, 20 + 16 * 10 + 6), 0xFFFF);  // still sixteen lines

  overlay.SetConsoleShown(false);
  EXPECT_EQ(Differences(overlay.Compose(frame.data(), t0), frame), 0u);
}

TEST(Overlay, OtherFormatsAndLongTexts) {
  for (const auto format : {gfx::PixelFormat::Rgb555, gfx::PixelFormat::Rgb888}) {
    const size_t bytes = size_t{gfx::kFramePixelCount} * gfx::BytesPerPixel(format);
    const std::vector<uint8_t> frame(bytes, 0x55);
    Overlay overlay(format);
    overlay.ShowMessage(std::string(500, 'x') + " a very long message without end", {});
    const std::vector<uint8_t>& shown = overlay.Compose(frame.data(), {});
    ASSERT_EQ(shown.size(), bytes);
    EXPECT_NE(shown, frame);
  }
}

TEST(RateMeter, FramesPerSecondAndSpeed) {
  RateMeter meter;
  const Clock::time_point t0{};
  EXPECT_FALSE(meter.Update(0, 1000, t0));
  // 25 frames and 500 ms of the program's clock in half a second: full speed.
  EXPECT_FALSE(meter.Update(10, 1200, t0 + 200ms));
  ASSERT_TRUE(meter.Update(25, 1500, t0 + 500ms));
  EXPECT_DOUBLE_EQ(meter.FramesPerSecond(), 50);
  EXPECT_DOUBLE_EQ(meter.SpeedPercent(), 100);
  // Fast-forward: 100 frames, 2 s of the program's time in the next half second.
  ASSERT_TRUE(meter.Update(125, 3500, t0 + 1000ms));
  EXPECT_DOUBLE_EQ(meter.FramesPerSecond(), 200);
  EXPECT_DOUBLE_EQ(meter.SpeedPercent(), 400);
}

}  // namespace
}  // namespace shell
