// GIF capture, checked by decoding what it wrote with giflib: the frames shown (exact colours up
// to 256, a close palette above), the delays from the program's clock, the ring of the last 8
// seconds, write failures, file names that never overwrite, and `zorvik run --headless --gif`.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "graphics/frame_capture.h"
#include "graphics/screen.h"
#include "shell/gif_capture.h"
#include "support/zorvik_process.h"

namespace shell {
namespace {

using testing_support::ScratchFolder;

constexpr int kW = gfx::kFrameWidth, kH = gfx::kFrameHeight;
constexpr size_t kPixels = gfx::kFramePixelCount;

// A frame in Rgb565, rows bottom-up, from a function of the upright position.
template <typename Colour>
std::vector<uint8_t> Frame565(Colour colour) {
  std::vector<uint8_t> frame(kPixels * 2);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const uint16_t p = colour(x, y);
      std::memcpy(&frame[(static_cast<size_t>(kH - 1 - y) * kW + x) * 2], &p, 2);
    }
  }
  return frame;
}

// Frame n: a band whose colour tells n, over stripes, upright-sensitive (the top rows differ).
std::vector<uint8_t> Numbered(int n) {
  return Frame565([n](int x, int y) -> uint16_t {
    if (y < 8) return static_cast<uint16_t>(n * 37 + 1);
    return static_cast<uint16_t>((x / 30) * 0x0841 + (y > kH / 2 ? 0xF800 : 0));
  });
}

struct Decoded {
  std::vector<std::vector<uint8_t>> frames;  // RGB, rows from the top
  std::vector<int> delays;                   // centiseconds
  bool ok = false;
};

Decoded Decode(const std::string& path) {
  Decoded out;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return out;
  if (DGifSlurp(gif) == GIF_OK && gif->SWidth == kW && gif->SHeight == kH) {
    out.ok = true;
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      const ColorMapObject* map =
          image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
      if (!map || image.ImageDesc.Width != kW || image.ImageDesc.Height != kH) {
        out.ok = false;
        break;
      }
      std::vector<uint8_t> rgb;
      for (size_t p = 0; p < kPixels; ++p) {
        const GifColorType c = map->Colors[image.RasterBits[p]];
        rgb.insert(rgb.end(), {c.Red, c.Green, c.Blue});
      }
      out.frames.push_back(std::move(rgb));
      GraphicsControlBlock control;
      out.delays.push_back(DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK ? control.DelayTime
                                                                               : -1);
    }
  }
  DGifCloseFile(gif, &error);
  return out;
}

FILE* Create(const std::string& path) {
  return std::fopen(path.c_str(), "wb");
}

int Sum(const std::vector<int>& delays) {
  int sum = 0;
  for (const int d : delays)
    sum += d;
  return sum;
}

TEST(GifCapture, ARecordingDecodesToTheFramesShownWithExactColours) {
  ScratchFolder dir;
  const std::string path = (dir.path() / "r.gif").string();
  GifCapture capture(gfx::PixelFormat::Rgb565, false);
  std::string error;
  ASSERT_TRUE(capture.StartRecording(Create(path), path, &error)) << error;
  std::vector<std::vector<uint8_t>> shown;
  for (int n = 0; n < 5; ++n) {
    shown.push_back(Numbered(n));
    capture.AddFrame(shown.back().data(), 1000 + 20 * n);
  }
  ASSERT_TRUE(capture.StopRecording(1100, &error)) << error;
  EXPECT_FALSE(capture.Recording());
  const Decoded gif = Decode(path);
  ASSERT_TRUE(gif.ok);
  ASSERT_EQ(gif.frames.size(), 5u);
  for (size_t n = 0; n < 5; ++n) {
    EXPECT_EQ(gif.frames[n], gfx::CaptureFrameRgb(gfx::PixelFormat::Rgb565, shown[n].data()))
        << "frame " << n;
  }
  EXPECT_EQ(gif.delays, (std::vector<int>{2, 2, 2, 2, 2}));
}

TEST(GifCapture, ExactlyTwoHundredFiftySixColoursStayExactAndMoreComeClose) {
  ScratchFolder dir;
  // 256 colours in Rgb888, then a gradient of thousands.
  std::vector<uint8_t> exact(kPixels * 4), many(kPixels * 4);
  for (size_t i = 0; i < kPixels; ++i) {
    const uint32_t x = static_cast<uint32_t>(i % kW), y = static_cast<uint32_t>(i / kW);
    const uint32_t e = (i % 256) * 0x010203u & 0xFFFFFF;
    // A sky of 320 shades over a ground of 240, with a few solid sprites: thousands of colours.
    uint32_t m = y < 200 ? (y * 100 / 199) << 16 | (80 + y * 120 / 199) << 8 | (255 - y / 4)
                         : (40 + x / 4) << 16 | (120 + (y - 200)) << 8 | 30;
    if ((x / 40 + y / 40) % 5 == 0 && x % 40 < 16 && y % 40 < 16) m = 0xFFD700;
    std::memcpy(&exact[i * 4], &e, 4);
    std::memcpy(&many[i * 4], &m, 4);
  }
  const std::string path = (dir.path() / "c.gif").string();
  GifCapture capture(gfx::PixelFormat::Rgb888, false);
  std::string error;
  ASSERT_TRUE(capture.StartRecording(Create(path), path, &error)) << error;
  capture.AddFrame(exact.data(), 0);
  capture.AddFrame(many.data(), 20);
  ASSERT_TRUE(capture.StopRecording(40, &error)) << error;
  const Decoded gif = Decode(path);
  ASSERT_TRUE(gif.ok);
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(gif.frames[0], gfx::CaptureFrameRgb(gfx::PixelFormat::Rgb888, exact.data()));
  const std::vector<uint8_t> want = gfx::CaptureFrameRgb(gfx::PixelFormat::Rgb888, many.data());
  double total = 0;
  int worst = 0;
  for (size_t i = 0; i < want.size(); ++i) {
    const int d = std::abs(int{gif.frames[1][i]} - int{want[i]});
    total += d;
    worst = std::max(worst, d);
  }
  // giflib's quantizer works on 5 bits a channel: within a few steps of 256, never far off.
  EXPECT_LT(total / static_cast<double>(want.size()), 5.0);
  EXPECT_LE(worst, 12);
}

TEST(GifCapture, DelaysCarryTheRoundingAndNeverGoBack) {
  ScratchFolder dir;
  const struct {
    std::vector<uint64_t> times;
    uint64_t stop;
    std::vector<int> delays;
  } cases[] = {
      // 25 ms frames: 2.5 hundredths each, 2 and 3 in turn, 10 in all.
      {{0, 25, 50, 75}, 100, {3, 2, 3, 2}},
      // 20 ms frames over a long run sum to exactly the time shown.
      {{0, 20, 40, 60, 80, 100}, 120, {2, 2, 2, 2, 2, 2}},
      // A frame that stays 1 s, and the last frame lasting until the stop.
      {{0, 1000, 1020}, 2000, {100, 2, 98}},
      // The clock going back (a rewind) or standing still: one frame interval.
      {{5000, 5020, 3000, 3000, 3020}, 3040, {2, 2, 2, 2, 2}},
      // Stopped at once: the last frame still lasts a frame interval.
      {{0}, 0, {2}},
  };
  for (const auto& c : cases) {
    const std::string path = (dir.path() / "d.gif").string();
    GifCapture capture(gfx::PixelFormat::Rgb565, false);
    std::string error;
    ASSERT_TRUE(capture.StartRecording(Create(path), path, &error)) << error;
    int n = 0;
    for (const uint64_t t : c.times) {
      const auto frame = Numbered(n++);
      capture.AddFrame(frame.data(), t);
    }
    ASSERT_TRUE(capture.StopRecording(c.stop, &error)) << error;
    const Decoded gif = Decode(path);
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.delays, c.delays) << "first frame at " << c.times[0];
  }
}

TEST(GifCapture, TheRingKeepsExactlyTheLastEightSeconds) {
  ScratchFolder dir;
  GifCapture capture(gfx::PixelFormat::Rgb565, true);
  for (int n = 500; n < 1000; ++n) {
    const auto frame = Numbered(n);
    capture.AddFrame(frame.data(), 20 * n);
  }
  EXPECT_EQ(capture.RingFrames(), 400u);
  const std::string path = (dir.path() / "ring.gif").string();
  std::string error;
  ASSERT_TRUE(capture.SaveRing(Create(path), path, 19980, &error)) << error;
  const Decoded gif = Decode(path);
  ASSERT_TRUE(gif.ok);
  ASSERT_EQ(gif.frames.size(), 400u);
  EXPECT_EQ(Sum(gif.delays), 800);
  EXPECT_EQ(gif.frames.front(),
            gfx::CaptureFrameRgb(gfx::PixelFormat::Rgb565, Numbered(600).data()));
  EXPECT_EQ(gif.frames.back(),
            gfx::CaptureFrameRgb(gfx::PixelFormat::Rgb565, Numbered(999).data()));

  // Saved 3 s later with nothing new shown: the last 8 s hold fewer frames, the last one longer.
  const std::string later = (dir.path() / "later.gif").string();
  ASSERT_TRUE(capture.SaveRing(Create(later), later, 22980, &error)) << error;
  const Decoded gif_later = Decode(later);
  ASSERT_EQ(gif_later.frames.size(), 251u);
  EXPECT_EQ(Sum(gif_later.delays), 800);
  EXPECT_EQ(gif_later.delays.back(), 300);
  EXPECT_EQ(gif_later.frames.front(),
            gfx::CaptureFrameRgb(gfx::PixelFormat::Rgb565, Numbered(749).data()));

  // A recording started now begins with the frame on screen.
  const std::string recording = (dir.path() / "recording.gif").string();
  ASSERT_TRUE(capture.StartRecording(Create(recording), recording, &error)) << error;
  capture.AddFrame(Numbered(1000).data(), 20000);
  ASSERT_TRUE(capture.StopRecording(20020, &error)) << error;
  const Decoded recorded = Decode(recording);
  ASSERT_EQ(recorded.frames.size(), 2u);
  EXPECT_EQ(recorded.frames[0],
            gfx::CaptureFrameRgb(gfx::PixelFormat::Rgb565, Numbered(999).data()));
  EXPECT_EQ(recorded.delays, (std::vector<int>{2, 2}));
}

// A game that stands still costs the ring one whole frame; one that changes a little, its
// changes. Saved, the ring is every frame shown, as shown.
TEST(GifCapture, TheRingKeepsOnlyWhatChanged) {
  ScratchFolder dir;
  GifCapture capture(gfx::PixelFormat::Rgb565, true);
  const auto still = Numbered(1);
  for (int n = 0; n < 200; ++n)
    capture.AddFrame(still.data(), 20 * n);
  EXPECT_EQ(capture.RingFrames(), 200u);
  EXPECT_EQ(capture.RingBytes(), kPixels * 2);
  for (int n = 200; n < 400; ++n) {
    const auto frame = Numbered(n);
    capture.AddFrame(frame.data(), 20 * n);
  }
  EXPECT_EQ(capture.RingFrames(), 400u);
  EXPECT_LT(capture.RingBytes(), kPixels * 2 + 200 * 200);  // a band's colour: a few bytes

  const std::string path = (dir.path() / "ring.gif").string();
  std::string error;
  ASSERT_TRUE(capture.SaveRing(Create(path), path, 8000, &error)) << error;
  const Decoded gif = Decode(path);
  ASSERT_TRUE(gif.ok);
  ASSERT_EQ(gif.frames.size(), 400u);
  EXPECT_EQ(Sum(gif.delays), 800);
  const auto rgb = [](const std::vector<uint8_t>& frame) {
    return gfx::CaptureFrameRgb(gfx::PixelFormat::Rgb565, frame.data());
  };
  EXPECT_EQ(gif.frames[0], rgb(still));
  EXPECT_EQ(gif.frames[199], rgb(still));
  EXPECT_EQ(gif.frames[200], rgb(Numbered(200)));
  EXPECT_EQ(gif.frames[399], rgb(Numbered(399)));
}

TEST(GifCapture, TheRingStaysWithinItsBytes) {
  GifCapture::Limits limits;
  limits.ring_bytes = 64 * 1024;
  GifCapture capture(gfx::PixelFormat::Rgb565, true, limits);
  // Noise compresses badly: few frames fit.
  uint32_t seed = 1;
  for (int n = 0; n < 20; ++n) {
    const auto frame = Frame565([&](int, int) {
      seed = seed * 1103515245 + 12345;
      return static_cast<uint16_t>(seed >> 16);
    });
    capture.AddFrame(frame.data(), 20 * n);
    EXPECT_GE(capture.RingFrames(), 1u);
    EXPECT_TRUE(capture.RingBytes() <= limits.ring_bytes || capture.RingFrames() == 1);
  }
  EXPECT_LT(capture.RingFrames(), 20u);
}

TEST(GifCapture, AFailedWriteEndsTheRecordingWithAReason) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  GifCapture capture(gfx::PixelFormat::Rgb565, true);
  std::string error;
  ASSERT_TRUE(capture.StartRecording(Create("/dev/full"), "/dev/full", &error)) << error;
  uint32_t seed = 7;
  std::string reason;
  for (int n = 0; n < 20 && reason.empty(); ++n) {
    const auto frame = Frame565([&](int, int) {
      seed = seed * 1103515245 + 12345;
      return static_cast<uint16_t>(seed >> 16);
    });
    capture.AddFrame(frame.data(), 20 * n);
    reason = capture.TakeError();
  }
  EXPECT_NE(reason.find("cannot write /dev/full"), std::string::npos) << reason;
  EXPECT_FALSE(capture.Recording());
  EXPECT_GE(capture.RingFrames(), 1u);  // the ring goes on
  // Saving the ring there fails with a reason too, and nothing else breaks.
  EXPECT_FALSE(capture.SaveRing(Create("/dev/full"), "/dev/full", 400, &error));
  EXPECT_NE(error.find("/dev/full"), std::string::npos);
}

TEST(GifCapture, CaptureFilesNeverOverwrite) {
  ScratchFolder dir;
  std::set<std::string> names;
  for (int i = 0; i < 3; ++i) {
    std::string name, error;
    FILE* file = CreateCaptureFile(dir.path().string(), "gif", &name, &error);
    ASSERT_NE(file, nullptr) << error;
    std::fputs("taken", file);
    std::fclose(file);
    EXPECT_TRUE(name.starts_with("zorvik-") && name.ends_with(".gif")) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 3u);
  for (const std::string& name : names)
    EXPECT_EQ(std::filesystem::file_size(dir.path() / name), 5u);
  std::string name, error;
  EXPECT_EQ(CreateCaptureFile((dir.path() / "missing").string(), "gif", &name, &error), nullptr);
  EXPECT_NE(error.find("cannot create"), std::string::npos);
}

TEST(GifCapture, HeadlessGifRecordsEveryFramePresented) {
  ScratchFolder dir;
  const std::string image = std::string(ZORVIK_EXAMPLES) + "/hello/main.zvb";
  const std::string gif = (dir.path() / "run.gif").string();
  const std::string png = (dir.path() / "last.png").string();
  const auto run = testing_support::RunZorvik(
      {"run", "--headless", "--frames", "30", "--gif", gif, "--screenshot", png, image});
  ASSERT_EQ(run.status, 0) << run.err;
  const Decoded decoded = Decode(gif);
  ASSERT_TRUE(decoded.ok);
  ASSERT_EQ(decoded.frames.size(), 30u);
  EXPECT_EQ(Sum(decoded.delays), 60);  // 30 frames of 20 ms
  int width = 0, height = 0;
  EXPECT_EQ(decoded.frames.back(), testing_support::ReadPngRgb(png, &width, &height));

  // A GIF that cannot be created is a bad argument; nothing runs.
  const auto bad = testing_support::RunZorvik({"run", "--headless", "--frames", "3", "--gif",
                                               (dir.path() / "no/such.gif").string(), image});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("cannot be written"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace shell
