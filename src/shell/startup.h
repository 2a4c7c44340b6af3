// Start-up and the thread model: the main thread builds the window and the display, shows the
// loading screen, starts the timers and hands the program image to the worker, CJVMThread; then
// it pumps window messages, one pacing step per message, until the process ends.
#pragma once

#include <cstdint>
#include <string>

#include "natives/active_object.h"
#include "natives/host.h"
#include "shell/run_image.h"

namespace shell {

class Platform;

// The worker: reads the image whole, runs it in a VM instance and ends the process when the
// program's main method returns (status 0), the image is missing (0, after a message box
// naming it) or a fatal error ends the run (1, after a message box "Zorvik").
class CJVMThread final : public KernelLib::CActiveObject {
 public:
  // Copies the path and lets the thread run. There is no completion event to wait for: the
  // worker ends the process itself.
  CJVMThread(std::string path, natives::Host& host, RunReports reports = {});

 protected:
  void Run() override;

 private:
  std::string path_;
  natives::Host& host_;
  RunReports reports_;
};

// Pumps messages until a quit message, which the end of the program posts.
void RunMessageLoop(CJVMThread& worker);

struct RuntimeOptions {
  std::string image_path;     // a file, or a folder with main.zvb
  std::string settings_path;  // the settings database
  uint32_t frame_limit = 0;   // end after this many presented frames; 0: never
  std::string screenshot;     // the last frame shown goes here at the end; empty: nowhere
  RunReports reports;         // heap census and statistics on standard error
};

// The entry point. Ends the process; does not return.
[[noreturn]] void RunRuntime(Platform& platform, const RuntimeOptions& options);

}  // namespace shell
