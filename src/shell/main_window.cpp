// The main window and the loading screen.
#include "shell/main_window.h"

#include "graphics/frame.h"
#include "graphics/pixel_ops.h"
#include "graphics/surface_table.h"
#include "graphics/text.h"
#include "shell/gx_display.h"
#include "shell/input.h"
#include "shell/input_script.h"
#include "shell/process_end.h"
#include "shell/timing.h"

namespace shell {
namespace {

constexpr int kWidth = gfx::kFrameWidth;
constexpr int kHeight = gfx::kFrameHeight;

void Stylus(StylusKind kind, ScriptEvent::Kind recorded, uint32_t position) {
  if (kind != StylusKind::kMove || PenDown()) {
    RecordEvent({.kind = recorded, .x = position & 0xFFFF, .y = position >> 16});
  }
  OnStylus(kind, position);
}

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
  if (!CheckNativeVideoMode(info)) {
    platform.ShowMessage("", "-2");
    return -2;
  }
  GXClaimButtons();
  const GXKeyTable keys = GXQueryKeys(2);
  uint16_t codes[8];
  for (int i = 0; i < 8; ++i)
    codes[i] = keys.keys[i].key_code;
  InitInput(codes);
  // The clip band counts rows from the bottom, the shown rows from the top of the picture.
  gfx::SetClipBand(0, kHeight);
  GXSetShownRows(kHeight - (gfx::ClipTop() + gfx::ClipHeight()), gfx::ClipHeight());
  gfx::InitSurfaceTable();
  ShowLoadingScreen();
  return 0;
}

void ShowLoadingScreen() {
  BeginFrame();
  gfx::Ops().FillSpan(gfx::DrawTarget(), kWidth * kHeight, 0, 0, 0);
  gfx::DrawTextAt(gfx::FontSurface(), 0, 0, "Loading...");
  PresentFrame();
}

void MainWindowProc(const WindowMessage& message) {
  using Kind = WindowMessage::Kind;
  using Recorded = ScriptEvent::Kind;
  switch (message.kind) {
    case Kind::kClose:
      Shutdown();
    case Kind::kSetFocus:
      GXUnpause();
      break;
    case Kind::kKillFocus:
      GXPause();
      break;
    case Kind::kStylusDown:
      Stylus(StylusKind::kDown, Recorded::kStylusDown, message.position);
      break;
    case Kind::kStylusUp:
      Stylus(StylusKind::kUp, Recorded::kStylusUp, message.position);
      break;
    case Kind::kStylusMove:
      Stylus(StylusKind::kMove, Recorded::kStylusMove, message.position);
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
