// A frame kept in globals, written with a resource helper.
#include "graphics/screen.h"
#include "machine/machine.h"
#include "resources/png_encoder.h"

namespace gfx {

PixelOps g_ops{};
const PixelFormat kDefault = PixelFormat::Rgb565;
std::array<int, 2> g_sizes = {
    1,
    2,
};

class Counter {
 public:
  static Counter& Get();
  static int total;
  static const int kMax = 3;
};

Screen& Shared() {
  thread_local Screen screen;
  return screen;
}

}  // namespace gfx
