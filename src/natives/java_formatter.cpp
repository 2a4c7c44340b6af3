// JavaFormat (class 29): String.format and printf an argument at a time, for programs built
// from Java (see natives/java_format.h). Each call appends one step of the format to its
// receiver, the text made so far, and pushes the new text:
//   out = ""; out = format(out, fmt, 0, a); out = format(out, fmt, 1, b); out = formatEnd(out, fmt,
//   2)
// is String.format(fmt, a, b). A format or argument Java refuses ends the program with Java's
// exception text.
#include <optional>
#include <string>

#include "heap/heap.h"
#include "natives/java_format.h"
#include "natives/native_args.h"
#include "natives/native_table.h"
#include "natives/texts.h"
#include "vm/errors.h"
#include "vm/stack.h"

namespace natives {
namespace {

// The format text and the step number lie below the argument's words.
void Step(NativeCall& call, size_t value_words, const std::optional<FormatArg>& arg) {
  RequireArgs(call);
  const std::string format(call.heap.TextAt(call.stack.Peek(value_words + 1)));
  const int32_t k = IntAt(call, value_words);
  const auto step = JavaFormatStep(format, k, arg ? &*arg : nullptr);
  if (!step.Ok()) throw vm::FatalError::OwnedText(step.ExceptionText());
  AppendToReceiver(call, step.value);
}

}  // namespace

void FormatterInt(NativeCall& call) {
  RequireArgs(call);
  Step(call, 1, FormatArg::Int(IntAt(call, 0)));
}
void FormatterLong(NativeCall& call) {
  RequireArgs(call);
  Step(call, 2, FormatArg::Long(LongAt(call, 0)));
}
void FormatterFloat(NativeCall& call) {
  RequireArgs(call);
  Step(call, 1, FormatArg::Float(FloatAt(call, 0)));
}
void FormatterDouble(NativeCall& call) {
  RequireArgs(call);
  Step(call, 2, FormatArg::Double(DoubleAt(call, 0)));
}
void FormatterChar(NativeCall& call) {
  RequireArgs(call);
  Step(call, 1, FormatArg::Char(static_cast<uint16_t>(IntAt(call, 0) & 0xFFFF)));
}
void FormatterBoolean(NativeCall& call) {
  RequireArgs(call);
  Step(call, 1, FormatArg::Boolean(IntAt(call, 0) != 0));
}
// A text, or null; an object arrives as the text of its toString().
void FormatterText(NativeCall& call) {
  RequireArgs(call);
  const vm::Word text = call.stack.Peek(0);
  Step(call, 1, text == 0 ? FormatArg::Null() : FormatArg::Text(call.heap.TextAt(text)));
}
void FormatterEnd(NativeCall& call) {
  Step(call, 0, std::nullopt);
}

}  // namespace natives
