// The frame-buffer display layer: a frame buffer in the screen's format that the platform puts
// on the window, the copy from the back buffer into it at each present, the display properties
// and default key list, and the suspension while the window lacks the focus. Drawing itself
// goes to the graphics module's back buffer.
#pragma once

#include <cstdint>

namespace shell {

struct GXDisplayInfo {
  uint32_t width;
  uint32_t height;
  int32_t xPitch;  // pixels
  int32_t yPitch;  // pixels
  int32_t bitsPerPixel;
  uint32_t formatFlags;
};

struct GXKeyTable {
  struct Entry {
    uint16_t key_code;
    int32_t x, y;
  };
  Entry keys[8];  // up, down, left, right, button A, button B, button C, start
};

// 1 on success. A second open while open closes the display and fails.
int GXOpenDisplay(uint32_t options);
GXDisplayInfo GXQueryDisplay();
GXKeyTable GXQueryKeys(uint32_t options);
int GXClaimButtons();
// The frame buffer, or null while the display is not open.
void* GXLockFrame();
int GXShowFrame();
int GXPause();
int GXUnpause();
int GXSetShownRows(uint32_t first_row, uint32_t row_count);
// Accepts the screen's format (installing its pixel operations and the back buffer) or shows
// why not; 1 or 0.
int CheckNativeVideoMode(const GXDisplayInfo& info);

// The drawing thread's frame steps around the graphics module's frame.
void* BeginFrame();
void PresentFrame();

// The device's hardware buttons and display orientation have no desktop counterpart.
void ClaimHardwareButtons();
void ForceUprightOrientation();

}  // namespace shell
