// The headless frontend: no window. Message boxes are lines "[CAPTION] TEXT" on standard error,
// answered at once; frames are kept for the screenshot at the end and, when asked, recorded as a
// GIF; the machine runs as fast as it can unless real time is asked for.
#pragma once

#include "shell/run_session.h"

namespace shell {

// Runs the image to its end (or the frame limit) and returns the exit status.
int RunHeadless(const RunOptions& options);

}  // namespace shell
