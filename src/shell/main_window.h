// The main window: its creation together with the display, the key set-up and the graphics
// tables; the loading screen; the reactions to its messages; and the end of the process.
#pragma once

#include <string>

#include "shell/platform.h"

namespace shell {

// 0 on success, -1 when the display (or the window) cannot be opened, -2 when the screen's
// format is refused; the user has been shown why.
int CreateMainWindow(const std::string& title);
void ShowLoadingScreen();
void MainWindowProc(const WindowMessage& message);

// Ends the process at once with status 0.
[[noreturn]] void Shutdown();

}  // namespace shell
