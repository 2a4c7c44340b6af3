// ZvPrintStream (class 18): texts and integers in a message box captioned "ZvPrint" and on the
// console; characters on the console only. Every method takes its receiver last, after the
// output, so a missing receiver is noticed only once the text is out.
//
// A program built from Java prints to the console only, as System.out does: the converter passes
// System.out as a null receiver, System.err as an image text (standard error, never a box). Its
// ZvISL.message(text) is println(text) with the system object as the receiver, and that receiver
// asks for the box.
#include <string>

#include "heap/heap.h"
#include "natives/device.h"
#include "natives/format.h"
#include "natives/native_args.h"
#include "natives/native_table.h"
#include "vm/stack.h"
#include "vm/vm.h"

namespace natives {
namespace {

enum class Box : bool { kNo, kYes };
enum class LineEnd : bool { kNo, kYes };

void Print(NativeCall& call, std::string text, Box box, LineEnd line_end) {
  const bool device = call.vm.Image().Origin() == vm::ImageOrigin::kDevice;
  if (!device && vm::IsImageReference(call.stack.Peek(0))) {
    // System.err: the converter passes an image text as its receiver.
    if (line_end == LineEnd::kYes) text += '\n';
    call.device.ErrorConsole(text);
    call.stack.Pop();
    return;
  }
  if (box == Box::kYes && (device || call.stack.Peek(0) != 0)) {
    call.device.ShowMessage("ZvPrint", text);
  }
  if (line_end == LineEnd::kYes) text += '\n';
  call.device.Console(text);
  call.stack.Pop();
}

std::string Text(NativeCall& call) {
  const vm::Word text = call.stack.Pop();
  // Java prints a null String as "null".
  if (text == 0 && Numbers(call) == vm::NumberModel::kJava) return "null";
  return std::string(call.heap.TextAt(text));
}
std::string Int(NativeCall& call) {
  return FormatInt(PopInt(call));
}
std::string Char(NativeCall& call) {
  return std::string(1, static_cast<char>(PopInt(call)));
}

}  // namespace

// The constructor, and any method without a row: nothing is shown, the receiver goes.
void PrintStreamOther(NativeCall& call) {
  Print(call, {}, Box::kNo, LineEnd::kNo);
}

void PrintStreamPrintlnText(NativeCall& call) {
  Print(call, Text(call), Box::kYes, LineEnd::kYes);
}
void PrintStreamPrintlnInt(NativeCall& call) {
  Print(call, Int(call), Box::kYes, LineEnd::kYes);
}
void PrintStreamPrintlnChar(NativeCall& call) {
  Print(call, Char(call), Box::kNo, LineEnd::kYes);
}
void PrintStreamPrintText(NativeCall& call) {
  Print(call, Text(call), Box::kYes, LineEnd::kNo);
}
void PrintStreamPrintInt(NativeCall& call) {
  Print(call, Int(call), Box::kYes, LineEnd::kNo);
}
void PrintStreamPrintChar(NativeCall& call) {
  Print(call, Char(call), Box::kNo, LineEnd::kNo);
}

}  // namespace natives
