// The run ends whole, at once: when the X server goes (status 1 and a line on standard error),
// and, for SDL's message boxes, which it shows from a forked child, when the runtime ends.
#pragma once

namespace shell {

// Replaces Xlib's handler of a broken connection, which would call exit().
void EndRunOnDisplayLoss();
// A child forked from now on (SDL's message box) ends when the thread that forked it ends, that
// is with the process, instead of leaving its box on the screen.
void EndForkedChildrenWithTheRun();

}  // namespace shell
