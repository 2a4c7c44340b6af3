// The device host.
#include "shell/device_host.h"

#include <cstdio>

#include "graphics/process_screen.h"
#include "shell/gx_display.h"
#include "shell/input.h"
#include "shell/input_script.h"
#include "shell/process_end.h"
#include "shell/timing.h"

namespace shell {

void DeviceHost::ShowMessage(std::string_view caption, std::string_view text) {
  platform_.ShowMessage(caption, text);
}

void DeviceHost::BeginFrame() {
  shell::BeginFrame();
}

void DeviceHost::PresentFrame() {
  // Counted first: the input that the main loop applies after showing it belongs to the
  // frames presented so far.
  CountProgramFrame();
  shell::PresentFrame();
  if (frame_limit_ != 0 && ProgramFrames() >= frame_limit_) {
    ReportRunEnd();
    EndProcess(0);
  }
}

uint32_t DeviceHost::KeyFlags() {
  return shell::KeyFlags();
}
int32_t DeviceHost::PenX() {
  return shell::PenX();
}
int32_t DeviceHost::PenY() {
  return shell::PenY();
}
uint8_t DeviceHost::PenDown() {
  return shell::PenDown();
}

uint32_t DeviceHost::ElapsedMs() {
  return ReadProgramClock(shell::ElapsedMs(0));
}

uint32_t DeviceHost::FramesPerSecond() {
  return ReadProgramFps(gfx::ProcessScreen().FramesPerSecond());
}

SettingsStore* DeviceHost::Store() {
  if (!store_ && !store_failed_) {
    std::string error;
    store_ = SettingsStore::Open(settings_path_, &error);
    if (!store_) {
      // The program is not told; the user learns why its settings are not kept.
      std::fprintf(stderr, "zorvik: settings are not kept: %s\n", error.c_str());
      store_failed_ = true;
    }
  }
  return store_.get();
}

std::optional<std::string> DeviceHost::ReadSetting(std::string_view key, std::string_view name) {
  std::lock_guard lock(store_mutex_);
  SettingsStore* store = Store();
  return store ? store->Read(key, name) : std::nullopt;
}

void DeviceHost::WriteSetting(std::string_view key, std::string_view name, std::string_view value) {
  std::lock_guard lock(store_mutex_);
  if (SettingsStore* store = Store()) store->Write(key, name, value);
}

}  // namespace shell
