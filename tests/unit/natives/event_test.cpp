// CEvent and CActiveObject on their own: reset kinds, time-outs, a wake-up from another thread,
// and a thread that starts only when resumed, once.
#include <gtest/gtest.h>

#include <atomic>

#include "natives/active_object.h"
#include "natives/event.h"

namespace {

using KernelLib::CEvent;
using KernelLib::EventReset;

TEST(Event, ResetKindsAndTimeOuts) {
  CEvent automatic(EventReset::Auto);
  EXPECT_FALSE(automatic.Wait(0));
  automatic.Set();
  EXPECT_TRUE(automatic.Wait(0));
  EXPECT_FALSE(automatic.Wait(1));  // let through once

  CEvent manual(EventReset::Manual);
  manual.Set();
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait(CEvent::kInfinite));  // stays signalled
}

class Signaller : public KernelLib::CActiveObject {
 public:
  explicit Signaller(CEvent& event) : event_(event) {}
  ~Signaller() override { Join(); }
  std::atomic<int> runs{0};

 private:
  void Run() override {
    ++runs;
    event_.Set();
  }
  CEvent& event_;
};

TEST(ActiveObject, RunsOnlyOnceResumedAndOnlyOnce) {
  CEvent done;
  Signaller never(done);  // destroyed without running
  Signaller once(done);
  EXPECT_FALSE(done.Wait(20));
  EXPECT_TRUE(once.Resume());
  EXPECT_FALSE(once.Resume());
  EXPECT_TRUE(done.Wait(CEvent::kInfinite));
  once.Join();
  EXPECT_EQ(once.runs, 1);
  EXPECT_EQ(never.runs, 0);
}

}  // namespace
