// The entry point, the worker and the message loop.
#include "shell/startup.h"

#include "graphics/process_screen.h"
#include "shell/device_host.h"
#include "shell/gx_display.h"
#include "shell/input.h"
#include "shell/input_script.h"
#include "shell/main_window.h"
#include "shell/platform.h"
#include "shell/process_end.h"
#include "shell/run_image.h"
#include "shell/timing.h"

namespace shell {

CJVMThread::CJVMThread(std::string path, natives::Host& host, RunReports reports)
    : path_(std::move(path)), host_(host), reports_(reports) {
  // The worker ends the process; it is never joined.
  Resume();
}

void CJVMThread::Run() {
  EndProcess(RunImageFile(path_, host_, reports_));
}

void RunMessageLoop(CJVMThread& /*worker*/) {
  Platform& platform = CurrentPlatform();
  WindowMessage message;
  while (platform.GetMessage(message)) {
    MainWindowProc(message);
    PaceStep();
  }
  // Nothing signals the end of the worker, which asks for the quit message as the program ends;
  // the process ends here with the status it asked for.
}

void RunRuntime(Platform& platform, const RuntimeOptions& options) {
  MarkMainThread();
  InstallPlatform(&platform);
  SetExitScreenshot(options.screenshot);
  ForceUprightOrientation();
  // Without a display there is nothing to run on: the user has seen why.
  if (CreateMainWindow("Tumbo v0.91") != 0) EndProcess(1);
  ShowLoadingScreen();
  gfx::ProcessScreen().ClearFrame(255, 255, 255);
  StartTimers();
  // Keys and stylus of frame 0 of an input script are there before the program starts.
  ApplyScriptedInput();
  PollKeys();
  // Never destroyed: a library that calls exit() must not run destructors that wait for the
  // worker, which may itself be waiting for this thread.
  static DeviceHost* const host =
      new DeviceHost(platform, options.settings_path, options.frame_limit);
  static CJVMThread* const worker =
      new CJVMThread(ResolveImagePath(options.image_path), *host, options.reports);
  RunMessageLoop(*worker);
  EndProcess(RequestedExitStatus());
}

}  // namespace shell
