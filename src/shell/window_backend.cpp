// The registered window backend, and the module that registers it when a window is first asked
// for.
#include "shell/window_backend.h"

#ifdef ZORVIK_WINDOW_MODULE
#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#endif

namespace shell {
namespace {

WindowBackend g_backend{};
bool g_registered = false;
bool g_module_tried = false;
std::string g_module_error;

// Loads the window module beside the executable; its registration runs as it loads. The module
// stays loaded until the process ends.
void LoadWindowModule() {
#ifdef ZORVIK_WINDOW_MODULE
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path module =
      (ec ? std::filesystem::path() : self.parent_path()) / ZORVIK_WINDOW_MODULE;
  if (!dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    const char* reason = dlerror();
    g_module_error = "cannot open a window: " + (reason ? std::string(reason) : module.string());
  }
#else
  g_module_error = "this zorvik was built without a window";
#endif
}

}  // namespace

void RegisterWindowBackend(const WindowBackend& backend) {
  g_backend = backend;
  g_registered = true;
}

const WindowBackend* GetWindowBackend() {
  if (!g_registered && !g_module_tried) {
    g_module_tried = true;
    LoadWindowModule();
  }
  return g_registered ? &g_backend : nullptr;
}

const std::string& WindowBackendError() {
  return g_module_error;
}

}  // namespace shell
