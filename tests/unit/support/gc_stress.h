// Turns the collector's stress mode on for a scope: every Allocate and Resize of a VM started
// meanwhile collects, compacts and verifies the heap first.
#pragma once

#include <cstdlib>

namespace testing_support {

class GcStressScope {
 public:
  GcStressScope() { setenv("ZORVIK_GC_STRESS", "1", 1); }
  ~GcStressScope() { unsetenv("ZORVIK_GC_STRESS"); }
  GcStressScope(const GcStressScope&) = delete;
  GcStressScope& operator=(const GcStressScope&) = delete;
};

}  // namespace testing_support
