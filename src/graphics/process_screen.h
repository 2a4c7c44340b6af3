// The one screen of the process, until the machine owns its screen. Only the natives and the
// shell reach it, through this accessor; nothing in graphics or resources may, so that the
// drawing code already works for any screen it is given.
#pragma once

#include "graphics/screen.h"

namespace gfx {

// Transitional: until the machine owns its screen.
Screen& ProcessScreen();

}  // namespace gfx
