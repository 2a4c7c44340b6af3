// A loader that asks the host for its folder.
#pragma once

#include "graphics/surface.h"
#include "natives/host.h"
#include "shell/cp1252.h"

namespace res {

void Load(gfx::CSurface& surface, natives::Host& host);
inline int loads = 0;

}  // namespace res
