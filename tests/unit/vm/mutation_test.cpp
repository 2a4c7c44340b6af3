// Random mutations of valid images: whatever the bytes, a run ends with a fatal error or
// normally, never with a crash or a read outside a buffer (the sanitizer build checks the
// latter). Runs that loop forever are stopped by a watchdog at their next safe point.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

#include "image/image_writer.h"
#include "natives/host.h"
#include "natives/native.h"
#include "vm/errors.h"
#include "vm/vm.h"

namespace {

using tools::ImageDef;
using tools::MethodDef;

class SilentHost : public natives::Host {
 public:
  void ShowMessage(std::string_view, std::string_view) override {}
};

// Stops the VM it watches once a run takes longer than a deadline.
class Watchdog {
 public:
  Watchdog() : thread_([this] { Loop(); }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  void Watch(vm::CVM* machine) {
    std::lock_guard lock(mutex_);
    machine_ = machine;
    deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    cv_.notify_all();
  }

 private:
  void Loop() {
    std::unique_lock lock(mutex_);
    while (!done_) {
      if (machine_ && std::chrono::steady_clock::now() >= deadline_) {
        machine_->RequestStop();
        machine_ = nullptr;
      }
      cv_.wait_for(lock, std::chrono::milliseconds(20));
    }
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  vm::CVM* machine_ = nullptr;
  std::chrono::steady_clock::time_point deadline_;
  bool done_ = false;
  std::thread thread_;
};

std::vector<std::vector<uint8_t>> Seeds() {
  std::vector<std::vector<uint8_t>> seeds;
  {
    ImageDef image;
    image.classes = {{0, 2}, {0, 1}};
    MethodDef main{.id = 0, .class_id = 0, .args = 0, .locals = 3};
    main.code = {187, 0x12, 0x00, 89, 183, 0x10, 0x00, 76,      // printer in local 1
                 16, 10, 188, 10, 77,                           // int[10] in local 2
                 3, 59,                                         // i = 0
                 28, 26, 26, 104, 79,                           // a[i] = i * i
                 132, 0, 1, 26, 16, 10, 161, 0xFF, 0xF6,        // loop while i < 10
                 43, 28, 6, 46, 182, 0x12, 0x02,                // print a[3]
                 187, 0x01, 0x00, 89, 6, 181, 0, 0, 182, 0, 1,  // new class 1, field 0
                                                                // = 3, virtual call
                 18, 0, 43, 95, 182, 0x12, 0x01,                // print string 0
                 5, 170, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 20, 0, 0, 0, 20,
                 0, 0, 0, 20, 0, 177};
    MethodDef get{.id = 1, .class_id = 1, .args = 1, .locals = 1};
    get.code = {42, 180, 0, 0, 87, 177};
    image.methods = {main, get};
    image.strings = {"hello"};
    image.groups = {{0, {{0, {{0x1801, 1}}}}}, {0, {{0, {{0x0005, 1}}}}}};
    seeds.push_back(tools::WriteImage(image));
  }
  {
    ImageDef image;
    image.classes = {{0, 0}};
    MethodDef main{.id = 0, .class_id = 0};
    main.code = {187, 0x12, 0x00, 89, 183, 0x10, 0x00, 16, 15, 184, 0, 1, 182, 0x12, 0x02, 177};
    MethodDef fib{.id = 1, .class_id = 0, .args = 1, .locals = 1};
    fib.code = {26, 5, 162, 0, 5, 26, 172, 26, 4, 100, 184, 0, 1, 26, 5, 100, 184, 0, 1, 96, 172};
    image.methods = {main, fib};
    seeds.push_back(tools::WriteImage(image));
  }
  return seeds;
}

TEST(Mutation, AnyBytesEndCleanly) {
  natives::RegisterStandardNatives();
  vm::SetConsoleSink([](std::string_view) {});
  SilentHost host;
  Watchdog watchdog;
  std::mt19937 rng(20261215);
  const auto seeds = Seeds();
  int runs = 0;
  for (int i = 0; i < 3000; ++i) {
    std::vector<uint8_t> bytes = seeds[i % seeds.size()];
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
      switch (rng() % 4) {
        case 0:
        case 1:
          bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
          break;
        case 2:
          bytes.resize(rng() % (bytes.size() + 1));
          break;
        default:
          bytes.push_back(static_cast<uint8_t>(rng()));
          break;
      }
      if (bytes.empty()) bytes.push_back(0);
    }
    vm::CVM machine(&host);
    watchdog.Watch(&machine);
    try {
      vm::VmLockScope hold(machine.Lock());
      machine.Start(bytes.data(), bytes.size());
      try {
        machine.RunMain();
      } catch (...) {
        machine.Teardown();
        throw;
      }
      machine.Teardown();
    } catch (const vm::FatalError&) {
    } catch (const vm::ThreadStop&) {
    }
    watchdog.Watch(nullptr);
    ++runs;
  }
  vm::SetConsoleSink({});
  EXPECT_EQ(runs, 3000);
}

}  // namespace
