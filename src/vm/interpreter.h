// Execute and Resume: run one VM thread's methods on its stack until the outermost method returns
// or the thread pauses at a safe point, to be resumed later where it stopped.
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

// Where a paused thread goes on: everything else of its state is on its stack (top and floor
// included).
struct ResumePoint {
  uint32_t method = 0;
  uint32_t pc = 0;      // offset of the next instruction in the image
  uint32_t locals = 0;  // the current frame's first local, in words above the stack's lowest top
};

enum class RunOutcome : uint8_t {
  kReturned,  // the outermost method returned; the stack is as it was before Execute
  kPaused,    // the VM asked to pause (CVM::SafePoint or a native's pause request)
};

// Starts method on the stack: its locals are the words just above top. A pause fills *resume.
RunOutcome Execute(CVM& vm, CStack& stack, uint16_t method, ResumePoint* resume);
// Goes on from a pause; *resume is updated when the thread pauses again.
RunOutcome Resume(CVM& vm, CStack& stack, ResumePoint* resume);

}  // namespace vm
