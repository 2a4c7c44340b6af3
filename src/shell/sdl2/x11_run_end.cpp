// Ending the run whole. Xlib's own handler for a broken connection calls exit(), which runs exit
// handlers and destructors while the worker and the VM threads go on using what they tear down,
// and may wait for ever on a thread that waits for this one. SDL shows its X11 message boxes from
// a forked child, which would stay on the screen after a signal has ended the runtime.
#include "shell/sdl2/x11_run_end.h"

#include <X11/Xlib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>

namespace shell {
namespace {

int OnDisplayLost(Display*) {
  std::fflush(stdout);
  static const char kMessage[] = "[Zorvik] the connection to the display was lost\n";
  if (write(STDERR_FILENO, kMessage, sizeof kMessage - 1) < 0) {
    // Nothing more can be said.
  }
  _exit(1);
}

pid_t g_runtime = 0;

void InForkedChild() {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The runtime may have ended before the line above.
  if (getppid() != g_runtime) _exit(1);
}

}  // namespace

void EndRunOnDisplayLoss() {
  XSetIOErrorHandler(OnDisplayLost);
}

void EndForkedChildrenWithTheRun() {
  g_runtime = getpid();
  pthread_atfork(nullptr, nullptr, InForkedChild);
}

}  // namespace shell
