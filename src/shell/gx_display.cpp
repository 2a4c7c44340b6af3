// The display layer over the platform.
#include "shell/gx_display.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "graphics/process_screen.h"
#include "shell/platform.h"

namespace shell {
namespace {

// Keeps one display for the whole process; calls that need its frame buffer return 0 or null until
// GXOpenDisplay has allocated it. BeginFrame stores the pointer to that buffer and must come
// before PresentFrame, which copies the finished back buffer there. GXShowFrame then passes the
// buffer, with the rows last set, to the platform.
constexpr uint32_t kWidth = gfx::kFrameWidth;
constexpr uint32_t kHeight = gfx::kFrameHeight;
constexpr uint16_t kDefaultKeyCodes[8] = {38, 40, 37, 39, 195, 196, 193, 194};
constexpr uint32_t kSuspendedDelayMs = 50;

struct DisplayState {
  std::unique_ptr<uint32_t[]> frame_buffer;  // 32-bit elements suit either pixel size
  bool open = false;
  uint32_t first_row = 0;
  uint32_t row_count = 0;
  GXDisplayInfo info{};
  GXKeyTable keys{};
  // Atomic so that one thread can pause or resume while another is in GXShowFrame.
  std::atomic<uint8_t> suspended{0};
};

DisplayState g_display;
void* g_shown_frame_buffer = nullptr;

}  // namespace

int GXOpenDisplay(uint32_t /*options*/) {
  Platform& platform = CurrentPlatform();
  // Clearing the flag along with the buffer lets the call after this failure open the display
  // afresh.
  if (g_display.open) {
    g_display.frame_buffer.reset();
    g_display.open = false;
    platform.ShowMessage("GXOpenDisplay", "A window is already opened.");
    return 0;
  }
  const ScreenFormat screen = platform.QueryScreen();
  // The pitches count pixels, not bytes: pixel (x, y) lies x + y * kWidth pixels from the start,
  // whatever the depth.
  g_display.info = {
      kWidth, kHeight, 1, static_cast<int32_t>(kWidth), screen.bits_per_pixel, screen.format_flags};
  // make_unique zeroes the elements, so a frame shown before the first copy is all zero bytes.
  g_display.frame_buffer = std::make_unique<uint32_t[]>(size_t{kWidth} * kHeight);
  g_display.open = true;
  g_display.first_row = 0;
  g_display.row_count = kHeight;
  return 1;
}

GXDisplayInfo GXQueryDisplay() {
  return g_display.info;
}

GXKeyTable GXQueryKeys(uint32_t /*options*/) {
  // Only the key codes are filled in; x and y stay 0 from the initial value.
  for (int i = 0; i < 8; ++i)
    g_display.keys.keys[i].key_code = kDefaultKeyCodes[i];
  return g_display.keys;
}

int GXClaimButtons() {
  if (!g_display.open) return 0;
  ClaimHardwareButtons();
  return 1;
}

void* GXLockFrame() {
  return g_display.open ? g_display.frame_buffer.get() : nullptr;
}

int GXShowFrame() {
  if (!g_display.open) return 0;
  Platform& platform = CurrentPlatform();
  // A suspended display still shows its frame, only later, which slows the drawing loop.
  if (g_display.suspended) platform.GetClock().Sleep(kSuspendedDelayMs);
  platform.ShowFrame(g_display.frame_buffer.get(), g_display.first_row, g_display.row_count);
  return 1;
}

int GXPause() {
  if (!g_display.open) return 0;
  g_display.suspended = 1;
  return 1;
}

int GXUnpause() {
  if (!g_display.open) return 0;
  g_display.suspended = 0;
  return 1;
}

int GXSetShownRows(uint32_t first_row, uint32_t row_count) {
  if (!g_display.open) return 0;
  // With a height of 320, rows 300 + 50 become 300 + 20, and a first row of 400 with 5 rows
  // becomes row 319 with 1.
  if (first_row >= kHeight) first_row = kHeight - 1;
  if (first_row + row_count >= kHeight) row_count = kHeight - first_row;
  g_display.first_row = first_row;
  g_display.row_count = row_count;
  return 1;
}

int CheckNativeVideoMode(const GXDisplayInfo& info) {
  // The screen returns null when it accepts the format, else the text to show.
  if (const char* refusal =
          gfx::ProcessScreen().CheckNativeVideoMode(info.bitsPerPixel, info.formatFlags)) {
    CurrentPlatform().ShowMessage("", refusal);
    return 0;
  }
  return 1;
}

void* BeginFrame() {
  g_shown_frame_buffer = GXLockFrame();
  return gfx::ProcessScreen().BeginFrame();
}

void PresentFrame() {
  gfx::ProcessScreen().CountFrame(CurrentPlatform().GetClock().TickCount());
  // Either pointer may be null, for instance when the display was not open at BeginFrame; the copy
  // is then skipped, though the frame has been counted.
  if (g_shown_frame_buffer && gfx::ProcessScreen().BackBuffer()) {
    std::memcpy(g_shown_frame_buffer, gfx::ProcessScreen().BackBuffer(),
                gfx::ProcessScreen().FrameByteSize());
  }
  GXShowFrame();
}

void ClaimHardwareButtons() {}

void ForceUprightOrientation() {}

}  // namespace shell
