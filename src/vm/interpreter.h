// Execute: runs one method on one stack until that method's frame returns.
#pragma once

#include <cstdint>

namespace vm {

class CVM;
class CStack;

// Frame layout on the stack, lower addresses first:
//   arguments | further locals | return offset | caller method | caller locals distance | marker
// The outermost frame of an Execute has no saved caller state: its locals are followed directly
// by the marker, and the stack's floor sits between them, so a checked pop never takes either.
constexpr uint32_t kFrameMarker = 0x5A3C;

// The caller holds the VM lock.
void Execute(CVM& vm, CStack& stack, uint16_t method);

}  // namespace vm
