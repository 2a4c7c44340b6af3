// JavaNumbers (class 27): Java's texts of numbers and its parsing of them, for programs built
// from Java (see natives/java_numbers.h for the texts themselves). A text method appends to its
// receiver, a text, and pushes the new text: Long.toString(n) is the empty text with n appended,
// StringBuilder.append(n) the builder's text with it. A parse method does not read its receiver
// (the converter passes the empty text, as for every static method); a text that is not a
// number ends the program with Java's exception and message.
#include <string>

#include "heap/heap.h"
#include "natives/java_numbers.h"
#include "natives/native_args.h"
#include "natives/native_table.h"
#include "natives/texts.h"
#include "vm/errors.h"
#include "vm/stack.h"

namespace natives {
namespace {

// What Java throws for a null text: parseInt and parseLong say so in their exception, the
// floating parses fail on the text's first use.
constexpr const char* kNullInteger = "java.lang.NumberFormatException: Cannot parse null string";
constexpr const char* kNullFloating =
    "java.lang.NullPointerException: Cannot invoke \"String.trim()\" because \"in\" is null";

// Parses the text at the depth and takes the row's words. What Java would throw ends the
// program with the exception's class and message: there are no exceptions to catch yet.
template <typename Parse>
auto ParseText(NativeCall& call, size_t depth, const char* null_text, Parse parse) {
  RequireArgs(call);
  const vm::Word word = call.stack.Peek(depth);
  if (word == 0) vm::RaiseText(null_text);
  auto parsed = parse(call.heap.TextAt(word));
  if (!parsed.Ok()) throw vm::FatalError::OwnedText(parsed.ExceptionText());
  for (size_t i = 0; i < call.method->arg_words; ++i)
    call.stack.Pop();
  return parsed.value;
}

}  // namespace

void NumbersAppendIntRadix(NativeCall& call) {
  RequireArgs(call);
  AppendToReceiver(call, JavaIntToString(IntAt(call, 1), IntAt(call, 0)));
}
void NumbersAppendLong(NativeCall& call) {
  RequireArgs(call);
  AppendToReceiver(call, JavaLongToString(LongAt(call, 0)));
}
void NumbersAppendLongRadix(NativeCall& call) {
  RequireArgs(call);
  AppendToReceiver(call, JavaLongToString(LongAt(call, 1), IntAt(call, 0)));
}
void NumbersAppendFloat(NativeCall& call) {
  RequireArgs(call);
  AppendToReceiver(call, JavaFloatToString(FloatAt(call, 0)));
}
void NumbersAppendDouble(NativeCall& call) {
  RequireArgs(call);
  AppendToReceiver(call, JavaDoubleToString(DoubleAt(call, 0)));
}
void NumbersAppendHexInt(NativeCall& call) {
  RequireArgs(call);
  AppendToReceiver(call, JavaIntToHexString(IntAt(call, 0)));
}
void NumbersAppendOctalInt(NativeCall& call) {
  RequireArgs(call);
  AppendToReceiver(call, JavaIntToOctalString(IntAt(call, 0)));
}
void NumbersAppendBinaryInt(NativeCall& call) {
  RequireArgs(call);
  AppendToReceiver(call, JavaIntToBinaryString(IntAt(call, 0)));
}
void NumbersAppendHexLong(NativeCall& call) {
  RequireArgs(call);
  AppendToReceiver(call, JavaLongToHexString(LongAt(call, 0)));
}
void NumbersAppendOctalLong(NativeCall& call) {
  RequireArgs(call);
  AppendToReceiver(call, JavaLongToOctalString(LongAt(call, 0)));
}
void NumbersAppendBinaryLong(NativeCall& call) {
  RequireArgs(call);
  AppendToReceiver(call, JavaLongToBinaryString(LongAt(call, 0)));
}
void NumbersAppendBoolean(NativeCall& call) {
  RequireArgs(call);
  AppendToReceiver(call, IntAt(call, 0) != 0 ? "true" : "false");
}

void NumbersParseInt(NativeCall& call) {
  PushInt(call,
          ParseText(call, 0, kNullInteger, [](std::string_view t) { return JavaParseInt(t); }));
}
void NumbersParseIntRadix(NativeCall& call) {
  RequireArgs(call);
  const int32_t radix = IntAt(call, 0);
  PushInt(call, ParseText(call, 1, kNullInteger,
                          [radix](std::string_view t) { return JavaParseInt(t, radix); }));
}
void NumbersParseLong(NativeCall& call) {
  PushLong(call,
           ParseText(call, 0, kNullInteger, [](std::string_view t) { return JavaParseLong(t); }));
}
void NumbersParseLongRadix(NativeCall& call) {
  RequireArgs(call);
  const int32_t radix = IntAt(call, 0);
  PushLong(call, ParseText(call, 1, kNullInteger,
                           [radix](std::string_view t) { return JavaParseLong(t, radix); }));
}
void NumbersParseFloat(NativeCall& call) {
  PushFloat(call, ParseText(call, 0, kNullFloating,
                            [](std::string_view t) { return JavaParseFloat(t); }));
}
void NumbersParseDouble(NativeCall& call) {
  PushDouble(call, ParseText(call, 0, kNullFloating,
                             [](std::string_view t) { return JavaParseDouble(t); }));
}

}  // namespace natives
