// The installed platform.
#include "shell/platform.h"

namespace shell {
namespace {

Platform* g_platform = nullptr;

}  // namespace

void InstallPlatform(Platform* platform) {
  g_platform = platform;
}

Platform& CurrentPlatform() {
  return *g_platform;
}

}  // namespace shell
