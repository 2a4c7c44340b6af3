// The registered window backend.
#include "shell/window_backend.h"

namespace shell {
namespace {

WindowBackend g_backend{};
bool g_registered = false;

}  // namespace

void RegisterWindowBackend(const WindowBackend& backend) {
  g_backend = backend;
  g_registered = true;
}

const WindowBackend* GetWindowBackend() {
  return g_registered ? &g_backend : nullptr;
}

}  // namespace shell
