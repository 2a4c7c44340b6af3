// The device that hosted programs see through the system class and the print stream: frames on
// the platform's display, keys and stylus, the clock, message boxes and the settings store.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "natives/host.h"
#include "shell/platform.h"
#include "shell/settings_store.h"

namespace shell {

class DeviceHost final : public natives::Host {
 public:
  // settings_path names the store, opened at first use; frame_limit ends the run with status 0
  // once the program has presented that many frames (0: no limit).
  DeviceHost(Platform& platform, std::string settings_path, uint32_t frame_limit)
      : platform_(platform), settings_path_(std::move(settings_path)), frame_limit_(frame_limit) {}

  void ShowMessage(std::string_view caption, std::string_view text) override;
  void BeginFrame() override;
  void PresentFrame() override;
  uint32_t KeyFlags() override;
  int32_t PenX() override;
  int32_t PenY() override;
  uint8_t PenDown() override;
  uint32_t ElapsedMs() override;
  uint32_t FramesPerSecond() override;
  std::optional<std::string> ReadSetting(std::string_view key, std::string_view name) override;
  void WriteSetting(std::string_view key, std::string_view name, std::string_view value) override;

 private:
  SettingsStore* Store();

  Platform& platform_;
  std::string settings_path_;
  uint32_t frame_limit_;
  std::mutex store_mutex_;
  std::unique_ptr<SettingsStore> store_;
  bool store_failed_ = false;
};

}  // namespace shell
