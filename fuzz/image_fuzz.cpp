// Program images: loaded and run for a bounded time, headless. A run ends at a fatal error, when
// main returns, after a fixed number of safe points (every loop passes them), after a few frames,
// or after 200 ms of wall time (a program that sleeps or waits). The game folder holds a BMP
// file and a resource file, so programs that load pictures reach the loaders and the blitters.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "fuzz_target.h"
#include "graphics/process_screen.h"
#include "natives/host.h"
#include "natives/native.h"
#include "vm/errors.h"
#include "vm/vm.h"

namespace {

constexpr uint64_t kSafePoints = 16;  // times 4096 counted instructions
constexpr uint32_t kFrames = 8;

class FuzzHost : public natives::Host {
 public:
  void ShowMessage(std::string_view, std::string_view) override {}
  void BeginFrame() override { gfx::ProcessScreen().BeginFrame(); }
  // Past the last frame the presenting thread stops, as at a stop request.
  void PresentFrame() override {
    if (++frames_ > kFrames) throw vm::ThreadStop{};
  }
  uint32_t ElapsedMs() override { return 20 * frames_; }

 private:
  std::atomic<uint32_t> frames_{0};
};

// Asks the run to stop once its time is up; sleeping threads wake at once.
class Watchdog {
 public:
  Watchdog(vm::CVM& machine, std::chrono::milliseconds limit)
      : thread_([this, &machine, limit] {
          std::unique_lock lock(mutex_);
          if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) machine.RequestStop();
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

int FuzzImage(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    natives::RegisterStandardNatives();
    gfx::ProcessScreen().Open(gfx::PixelFormat::Rgb565);
    vm::SetConsoleSink([](std::string_view) {});
    return true;
  }();
  (void)ready;
  FuzzHost host;
  host.SetGameFolder(ZORVIK_FUZZ_GAME_FOLDER);
  auto machine = std::make_unique<vm::CVM>(&host);
  machine->SetSafePointLimit(kSafePoints);
  {
    Watchdog watchdog(*machine, std::chrono::milliseconds(200));
    vm::VmLockScope hold(machine->Lock());
    try {
      machine->Start(data, size);
      machine->RunMain();
    } catch (const vm::FatalError& error) {
      machine->Fail(error);
    } catch (const vm::ThreadStop&) {
    }
    machine->Teardown();
  }
  return 0;
}

}  // namespace

ZORVIK_FUZZ_TARGET(image, FuzzImage)
