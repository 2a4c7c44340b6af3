// Shared set-up for the graphics tests: a frame opened in a chosen display format, and
// surfaces made from RGBA pictures the way a loaded resource is made.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/frame.h"
#include "graphics/pixel_ops.h"
#include "graphics/surface.h"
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

// A test run per display format, with the frame open, cleared to black, and the whole frame
// as the clip band.
class PerFormat : public ::testing::TestWithParam<PixelFormat> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenFrame(GetParam()));
    SetClipBand(0, kFrameHeight);
    BeginFrame();
    ClearFrame(0, 0, 0);
  }
};

// A surface holding an RGBA picture (rows from the top) as its decoded image.
inline std::unique_ptr<CSurface> PictureSurface(const std::vector<uint8_t>& rgba, uint32_t width,
                                                uint32_t height) {
  auto surface = std::make_unique<CSurface>();
  const auto png = res::EncodePng(rgba.data(), width, height, res::PngChannels::Rgba);
  EXPECT_TRUE(surface->decoder.Decode(png.data(), png.size()));
  CreateFromDecodedImage(*surface, 0);
  return surface;
}

// A surface whose pixels are given in the display format, rows from the bottom.
inline std::unique_ptr<CSurface> PixelSurface(const std::vector<DisplayPixel>& pixels,
                                              uint16_t width, uint16_t height,
                                              uint16_t frames = 1) {
  auto surface = std::make_unique<CSurface>();
  CreateEmpty(*surface, width, height, frames);
  for (uint32_t i = 0; i < pixels.size(); ++i)
    Ops().SetPixel(surface->pixels.get(), i, pixels[i]);
  return surface;
}

}  // namespace gfx::testing
