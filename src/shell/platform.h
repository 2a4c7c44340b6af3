// The platform under the shell: a window (or none) with its messages, the frame on screen, the
// clock, the keys' asynchronous state and message boxes. The SDL2 backend and the headless one
// implement it; everything above it is the same code on both.
#pragma once

#include <cstdint>
#include <string>

#include "shell/clock.h"

namespace shell {

// What the main window's procedure is handed. Stylus positions are in frame pixels (240 x 320,
// y from the top), already mapped through the presentation's scale and centring offset, packed
// as x in the low and y in the high 16 bits.
struct WindowMessage {
  enum class Kind {
    kPaint,  // a frame waits to be shown; the default handling shows it
    kClose,
    kSetFocus,
    kKillFocus,
    kStylusDown,
    kStylusUp,
    kStylusMove,
    kOther,
  };
  Kind kind = Kind::kOther;
  uint32_t position = 0;
};

// The screen as the display layer learns it when it opens: depth and format flags.
struct ScreenFormat {
  int bits_per_pixel = 0;
  uint32_t format_flags = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // A modal message box with an OK button and no owner; the calling thread waits until the user
  // has closed it. Texts are Windows-1252.
  virtual void ShowMessage(std::string_view caption, std::string_view text) = 0;

  // The millisecond clock of timers and pacing.
  virtual Clock& GetClock() = 0;

  // Creates the main window (nothing on the headless platform). False, with the reason, when
  // there is no display to open.
  virtual bool CreateWindow(const std::string& title, std::string* error) = 0;
  virtual ScreenFormat QueryScreen() = 0;
  // Shows rows [first_row, first_row + row_count) of a bottom-up frame in the display format.
  // From the thread that made the window it shows them at once; from any other thread it asks
  // that thread with a paint message and returns once the frame is on screen.
  virtual void ShowFrame(const void* frame, uint32_t first_row, uint32_t row_count) = 0;
  // The bytes of the frame last shown, as the display layer handed them over (empty before the
  // first), for screenshots.
  virtual const void* LastShownFrame() = 0;

  // Waits for the next message of the main thread. False once a quit message has been posted.
  virtual bool GetMessage(WindowMessage& message) = 0;
  // What the platform does with a message that the window procedure does not handle itself.
  virtual void DefaultWindowProc(const WindowMessage& message) = 0;
  // Asks the main thread's loop to end; safe from any thread.
  virtual void PostQuit() = 0;
  // Leaves the desktop as it was; the process ends right after.
  virtual void Close() = 0;
};

}  // namespace shell

namespace shell {

// The platform of this process, installed once by the entry point before the window exists.
void InstallPlatform(Platform* platform);
Platform& CurrentPlatform();

}  // namespace shell
