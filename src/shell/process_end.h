// The end of the process. Only the main thread ends it: it writes the screenshot asked for, closes
// a recording, lets the platform leave the desktop as it was and exits at once, whatever other
// threads still run. Another thread asks the main thread's loop to end and waits for the end.
#pragma once

#include <string>

namespace shell {

// Called by the entry point on the main thread.
void MarkMainThread();
// The file that receives the last frame shown when the process ends (empty: none).
void SetExitScreenshot(const std::string& path);

[[noreturn]] void EndProcess(int status);
// The status that a thread other than the main one asked for (0 until then).
int RequestedExitStatus();

}  // namespace shell
