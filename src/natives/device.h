// The device that native classes reach: the console and message boxes, the frame, keys and
// stylus, the clock, the settings store, the VM threads and the surface records of one run. The
// machine implements it; natives never see a platform.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "vm/value.h"

namespace gfx {
class Screen;
}

namespace natives {

class SurfaceRecords;

class Device {
 public:
  // What the program prints.
  virtual void Console(std::string_view text) = 0;
  // What a program built from Java prints on System.err: the console's error stream only.
  virtual void ErrorConsole(std::string_view text) = 0;
  // A message box with an OK button; returns once it has been answered. Windows-1252 texts.
  virtual void ShowMessage(std::string_view caption, std::string_view text) = 0;
  // A line on the run's reports (standard error), for what the device itself never showed: a
  // game file refused by the folder rule. UTF-8.
  virtual void Report(std::string_view line) = 0;

  // The frame: drawing starts on the back buffer; presenting shows it, and the calling thread
  // goes on once the frame has been shown.
  virtual void BeginFrame() = 0;
  virtual void PresentFrame() = 0;

  virtual uint32_t KeyFlags() = 0;
  virtual int32_t PenX() = 0;
  virtual int32_t PenY() = 0;
  virtual uint8_t PenDown() = 0;
  // Milliseconds since the run started, and the frames presented in the last second.
  virtual uint32_t ElapsedMs() = 0;
  virtual uint32_t FramesPerSecond() = 0;

  // Persistent strings, Windows-1252 texts. Nothing when the value is missing or cannot be read;
  // a failed write is lost.
  virtual std::optional<std::string> ReadSetting(std::string_view key, std::string_view name) = 0;
  virtual void WriteSetting(std::string_view key, std::string_view name,
                            std::string_view value) = 0;

  // VM threads. CreateThread makes a suspended thread for a target object and returns the word
  // that names it; StartThread lets the thread such a word names run (once; other words are
  // ignored); Sleep lets the calling thread wait, the others running meanwhile.
  virtual vm::Word CreateThread(vm::Word target) = 0;
  virtual void StartThread(vm::Word thread) = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;

  // The display that the program draws on.
  virtual gfx::Screen& Screen() = 0;
  // The pictures that surface objects name.
  virtual SurfaceRecords& Surfaces() = 0;
  // The folder that holds the program image: resource and BMP files are looked up in it.
  virtual const std::filesystem::path& GameFolder() const = 0;

 protected:
  ~Device() = default;
};

}  // namespace natives
