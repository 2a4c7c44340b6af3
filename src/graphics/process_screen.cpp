// The process's screen, made on first use. The layer check allows this one mutable static in
// graphics; it goes when the machine owns its screen.
#include "graphics/process_screen.h"

namespace gfx {

Screen& ProcessScreen() {
  static Screen screen;
  return screen;
}

}  // namespace gfx
