// Shared set-up for the graphics tests: a screen opened in a chosen display format, and
// surfaces made from RGBA pictures the way a loaded resource is made.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/pixel_ops.h"
#include "graphics/screen.h"
#include "graphics/surface.h"
#include "resources/png_decoder.h"
#include "resources/png_encoder.h"

namespace gfx::testing {

inline std::string FormatName(PixelFormat f) {
  switch (f) {
    case PixelFormat::Rgb555:
      return "Rgb555";
    case PixelFormat::Rgb565:
      return "Rgb565";
    case PixelFormat::Rgb888:
      return "Rgb888";
    default:
      return "Rgb444";
  }
}

inline const auto kDisplayFormats =
    ::testing::Values(PixelFormat::Rgb555, PixelFormat::Rgb565, PixelFormat::Rgb888);

// A surface holding an RGBA picture (rows from the top) as its decoded image, in the format of
// ops.
inline std::unique_ptr<CSurface> PictureSurface(const PixelOps& ops,
                                                const std::vector<uint8_t>& rgba, uint32_t width,
                                                uint32_t height) {
  auto surface = std::make_unique<CSurface>();
  const auto png = res::EncodePng(rgba.data(), width, height, res::PngChannels::Rgba);
  res::PngDecoder decoder;
  EXPECT_TRUE(decoder.Decode(png.data(), png.size()));
  surface->picture = decoder.TakePicture();
  CreateFromDecodedImage(*surface, ops, 0);
  return surface;
}

// A surface whose pixels are given in the format of ops, rows from the bottom.
inline std::unique_ptr<CSurface> PixelSurface(const PixelOps& ops,
                                              const std::vector<DisplayPixel>& pixels,
                                              uint16_t width, uint16_t height,
                                              uint16_t frames = 1) {
  auto surface = std::make_unique<CSurface>();
  CreateEmpty(*surface, ops, width, height, frames);
  for (uint32_t i = 0; i < pixels.size(); ++i)
    ops.SetPixel(surface->pixels.get(), i, pixels[i]);
  return surface;
}

// A test run per display format, with a screen open, cleared to black, and the whole frame as
// the clip band.
class PerFormat : public ::testing::TestWithParam<PixelFormat> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen.Open(GetParam()));
    screen.SetClipBand(0, kFrameHeight);
    screen.BeginFrame();
    screen.ClearFrame(0, 0, 0);
  }

  // The same helpers for the screen's format.
  std::unique_ptr<CSurface> PictureSurface(const std::vector<uint8_t>& rgba, uint32_t width,
                                           uint32_t height) const {
    return testing::PictureSurface(screen.Ops(), rgba, width, height);
  }
  std::unique_ptr<CSurface> PixelSurface(const std::vector<DisplayPixel>& pixels, uint16_t width,
                                         uint16_t height, uint16_t frames = 1) const {
    return testing::PixelSurface(screen.Ops(), pixels, width, height, frames);
  }

  Screen screen;
};

}  // namespace gfx::testing
