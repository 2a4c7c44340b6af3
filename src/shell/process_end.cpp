// Ending the process.
#include "shell/process_end.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "graphics/process_screen.h"
#include "resources/png_encoder.h"
#include "shell/input_script.h"
#include "shell/platform.h"

namespace shell {
namespace {

std::thread::id g_main_thread;
std::string g_screenshot;
// Atomic, since EndProcess stores it on another thread while RequestedExitStatus may be reading
// it.
std::atomic<int> g_requested_status{0};

}  // namespace

void MarkMainThread() {
  g_main_thread = std::this_thread::get_id();
}

void SetExitScreenshot(const std::string& path) {
  g_screenshot = path;
}

int RequestedExitStatus() {
  return g_requested_status;
}

void EndProcess(int status) {
  Platform& platform = CurrentPlatform();
  if (std::this_thread::get_id() != g_main_thread) {
    // Stored before PostQuit, so that the status is already there when the main loop ends because
    // of the request.
    g_requested_status = status;
    platform.PostQuit();
    // EndProcess must not return to its caller, so the thread sleeps here until the main thread's
    // _Exit takes it down.
    for (;;)
      std::this_thread::sleep_for(std::chrono::hours(1));
  }
  if (!g_screenshot.empty()) {
    const void* frame = platform.LastShownFrame();
    if (!frame || !res::WriteFramePng(g_screenshot, gfx::ProcessScreen().Format(), frame)) {
      std::fprintf(stderr, "zorvik: no screenshot written to %s\n", g_screenshot.c_str());
    }
  }
  FinishRecording();
  platform.Close();
  std::fflush(stdout);
  std::fflush(stderr);
  // _Exit runs no static destructors, which threads still running could trip over, and need not
  // flush stdio, hence the fflush calls.
  std::_Exit(status);
}

}  // namespace shell
