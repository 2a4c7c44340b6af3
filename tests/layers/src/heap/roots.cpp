// A heap that reaches into the VM and keeps a counter of its own.
#include "heap/heap.h"
#include "vm/stack.h"
#include "vm/value.h"

namespace heap {
namespace {

uint32_t g_collections = 0;
constexpr uint32_t kLimit = 10;

}  // namespace

void Count() {
  static uint32_t calls = 0;
  static constexpr uint32_t kStep = 1;
  calls += kStep;
  ++g_collections;
}

}  // namespace heap
