// The main window and the loading screen.
#include "shell/main_window.h"

#include "graphics/process_screen.h"
#include "graphics/text.h"
#include "shell/gx_display.h"
#include "shell/input.h"
#include "shell/input_script.h"
#include "shell/process_end.h"
#include "shell/timing.h"

namespace shell {
namespace {

// Brings up the window, display and keys in a fixed order, then reacts to window messages.
// CreateMainWindow stops at the first step that fails, after showing a message, and ends by
// drawing the loading screen. MainWindowProc passes stylus messages on under their script event
// kinds, and focus changes pause or resume the display.
constexpr int kWidth = gfx::kFrameWidth;
constexpr int kHeight = gfx::kFrameHeight;

}  // namespace

int CreateMainWindow(const std::string& title) {
  Platform& platform = CurrentPlatform();
  std::string error;
  if (!platform.CreateWindow(title, &error)) {
    platform.ShowMessage("Zorvik", error);
    return -1;
  }
  ClaimHardwareButtons();
  SetWindowCreated();
  if (!GXOpenDisplay(1)) {
    platform.ShowMessage("", "-1");
    return -1;
  }
  const GXDisplayInfo info = GXQueryDisplay();
  // This check comes before the buttons are claimed and the input is set up, so a refused format
  // leaves both untouched.
  if (!CheckNativeVideoMode(info)) {
    platform.ShowMessage("", "-2");
    return -2;
  }
  GXClaimButtons();
  const GXKeyTable keys = GXQueryKeys(2);
  uint16_t codes[8];
  // The order matters: InitInput takes the codes by position, as up, down, left, right, A, B, C,
  // start.
  for (int i = 0; i < 8; ++i)
    codes[i] = keys.keys[i].key_code;
  InitInput(codes);
  // The clip band counts rows from the bottom, the shown rows from the top of the picture.
  gfx::ProcessScreen().SetClipBand(0, kHeight);
  // Turns the band over: one that starts at 0 and is kHeight high gives a first shown row of 0.
  GXSetShownRows(kHeight - (gfx::ProcessScreen().ClipTop() + gfx::ProcessScreen().ClipHeight()),
                 gfx::ProcessScreen().ClipHeight());
  gfx::ProcessScreen().InitSurfaceTable();
  ShowLoadingScreen();
  return 0;
}

void ShowLoadingScreen() {
  BeginFrame();
  // Fills the whole target as a single span of kWidth * kHeight pixels, not row by row.
  gfx::ProcessScreen().Ops().FillSpan(gfx::ProcessScreen().DrawTarget(), kWidth * kHeight, 0, 0, 0);
  gfx::DrawTextAt(gfx::ProcessScreen(), gfx::ProcessScreen().FontSurface(), 0, 0, "Loading...");
  PresentFrame();
}

void MainWindowProc(const WindowMessage& message) {
  using Kind = WindowMessage::Kind;
  using Recorded = ScriptEvent::Kind;
  switch (message.kind) {
    case Kind::kClose:
      // Needs no break: Shutdown is declared noreturn, so control does not run on into the focus
      // case.
      Shutdown();
    case Kind::kSetFocus:
      GXUnpause();
      break;
    case Kind::kKillFocus:
      GXPause();
      break;
    case Kind::kStylusDown:
      StylusMessage(Recorded::kStylusDown, message.position);
      break;
    case Kind::kStylusUp:
      StylusMessage(Recorded::kStylusUp, message.position);
      break;
    case Kind::kStylusMove:
      StylusMessage(Recorded::kStylusMove, message.position);
      break;
    case Kind::kPaint:
    case Kind::kOther:
      CurrentPlatform().DefaultWindowProc(message);
      break;
  }
}

void Shutdown() {
  EndProcess(0);
}

}  // namespace shell
