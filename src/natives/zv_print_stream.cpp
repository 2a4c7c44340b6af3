// ZvPrintStream (class 18): texts and integers in a message box captioned "ZvPrint" and on the
// console; characters on the console only.
#include <string>

#include "heap/heap.h"
#include "natives/device.h"
#include "natives/format.h"
#include "natives/native.h"
#include "natives/zv_print_stream.h"
#include "vm/stack.h"

namespace natives {

int32_t ZvPrintStream::Invoke(uint8_t method_id) {
  std::string text;
  bool boxed = true;
  bool line_end = false;
  switch (method_id) {
    case 1:
    case 4:
      text = std::string(heap->TextAt(stack->Pop()));
      line_end = method_id == 1;
      break;
    case 2:
    case 5:
      text = FormatInt(stack->PopInt());
      line_end = method_id == 2;
      break;
    case 3:
    case 6:
      text = std::string(1, static_cast<char>(stack->PopInt()));
      boxed = false;
      line_end = method_id == 3;
      break;
    default:
      boxed = false;
      break;
  }
  if (boxed) device->ShowMessage("ZvPrint", text);
  if (line_end) text += '\n';
  device->Console(text);
  stack->Pop();
  return 1;
}

}  // namespace natives
