// The library mapping: one row per supported method.
#include "java/library.h"

#include <array>
#include <optional>
#include <string_view>

#include "java/constants.h"
#include "natives/native_table.h"

namespace tools::java {
namespace {

using vm::Op;

// How a row's call is put together around its native reference.
enum class Shape : uint8_t {
  kCall,             // the native's stack effect is the Java method's
  kCallThenPop,      // a constructor whose native leaves its receiver
  kNothing,          // the value already is the result (a text's toString)
  kCallMaskChar,     // charAt: the native sign-extends the character; Java's char is unsigned
  kEmptyTextBelow,   // String.valueOf(x): "" appended with x
  kDupThenCall,      // firstElement: the native takes one word more than the receiver
  kCallPushTrue,     // Vector.add: the native returns nothing, Java returns true
  kCallOrPeekFirst,  // Vector.remove: Java returns what the native only removes
  kPopArgThenCall,   // Vector(int capacity): the capacity has no native counterpart
  kCopyText,         // new String(s)
  kPrintAsText,      // print of a number: its text (made by the row's `peek` native) printed
  kPrintEmptyLine,   // println()
  kBooleanAsText,    // a boolean argument becomes "true" or "false" for the text form of the call
  kAbs,
  kMin,
  kMax,
};

// The native references of the runtime's classes, by signature in the native table.
consteval uint16_t Object(std::string_view signature) {
  return natives::NativeReference("Object", signature);
}
consteval uint16_t Print(std::string_view signature) {
  return natives::NativeReference("ZvPrintStream", signature);
}
consteval uint16_t Text(std::string_view signature) {
  return natives::NativeReference("ZvStringBuffer", signature);
}
consteval uint16_t Vector(std::string_view signature) {
  return natives::NativeReference("ZvVector", signature);
}
consteval uint16_t Thread(std::string_view signature) {
  return natives::NativeReference("ZvThread", signature);
}
consteval uint16_t Isl(std::string_view signature) {
  return natives::NativeReference("ZvISL", signature);
}
consteval uint16_t Surface(std::string_view signature) {
  return natives::NativeReference("ZvSurface", signature);
}
consteval uint16_t Numbers(std::string_view signature) {
  return natives::NativeReference("JavaNumbers", signature);
}
consteval uint16_t JavaMath(std::string_view signature) {
  return natives::NativeReference("JavaMath", signature);
}
consteval uint16_t Regex(std::string_view signature) {
  return natives::NativeReference("JavaRegex", signature);
}

struct Row {
  std::string_view owner;
  std::string_view name;
  std::string_view descriptor;
  uint16_t native;
  Shape shape;
  uint16_t peek = 0;  // kCallOrPeekFirst: the native that reads the result first; kPrintAsText:
                      // the native that makes the text
};

constexpr std::string_view kSb = "java/lang/StringBuilder";
constexpr std::string_view kSbuf = "java/lang/StringBuffer";
constexpr std::string_view kString = "java/lang/String";
constexpr std::string_view kOut = "java/io/PrintStream";
constexpr std::string_view kVector = "java/util/Vector";
constexpr std::string_view kIsl = "zorvik/ZvISL";
constexpr std::string_view kSurface = "zorvik/ZvSurface";
constexpr std::string_view kMath = "java/lang/Math";

constexpr Row kRows[] = {
    {"java/lang/Object", "<init>", "()V", Object("<init>()"), Shape::kCall},
    // Print stream: the receiver (System.out) is a null word the native drops.
    {kOut, "println", "(Ljava/lang/String;)V", Print("println(text)"), Shape::kCall},
    {kOut, "println", "(I)V", Print("println(int)"), Shape::kCall},
    {kOut, "println", "(C)V", Print("println(char)"), Shape::kCall},
    {kOut, "println", "(F)V", Print("println(text)"), Shape::kPrintAsText, Text("append(float)")},
    {kOut, "println", "(J)V", Print("println(text)"), Shape::kPrintAsText, Numbers("append(long)")},
    {kOut, "println", "(D)V", Print("println(text)"), Shape::kPrintAsText,
     Numbers("append(double)")},
    {kOut, "println", "()V", Print("println(text)"), Shape::kPrintEmptyLine},
    {kOut, "println", "(Z)V", Print("println(text)"), Shape::kBooleanAsText},
    {kOut, "print", "(Z)V", Print("print(text)"), Shape::kBooleanAsText},
    {kOut, "print", "(Ljava/lang/String;)V", Print("print(text)"), Shape::kCall},
    {kOut, "print", "(I)V", Print("print(int)"), Shape::kCall},
    {kOut, "print", "(C)V", Print("print(char)"), Shape::kCall},
    {kOut, "print", "(F)V", Print("print(text)"), Shape::kPrintAsText, Text("append(float)")},
    {kOut, "print", "(J)V", Print("print(text)"), Shape::kPrintAsText, Numbers("append(long)")},
    {kOut, "print", "(D)V", Print("print(text)"), Shape::kPrintAsText, Numbers("append(double)")},
    // Texts. String buffers are arrays of one text (see the method translation).
    {kString, "<init>", "(Ljava/lang/String;)V", Text("copy(text)"), Shape::kCopyText},
    {kString, "length", "()I", Text("length()"), Shape::kCall},
    {kString, "charAt", "(I)C", Text("charAt(index)"), Shape::kCallMaskChar},
    {kString, "toString", "()Ljava/lang/String;", 0, Shape::kNothing},
    // Regular expressions (a constant pattern is checked by the method translation).
    {kString, "split", "(Ljava/lang/String;)[Ljava/lang/String;", Regex("split(regex)"),
     Shape::kCall},
    {kString, "split", "(Ljava/lang/String;I)[Ljava/lang/String;", Regex("split(regex, limit)"),
     Shape::kCall},
    {kString, "matches", "(Ljava/lang/String;)Z", Regex("matches(regex)"), Shape::kCall},
    {kString, "replaceAll", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
     Regex("replaceAll(regex, replacement)"), Shape::kCall},
    {kString, "replaceFirst", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
     Regex("replaceFirst(regex, replacement)"), Shape::kCall},
    {kString, "valueOf", "(I)Ljava/lang/String;", Text("append(int)"), Shape::kEmptyTextBelow},
    {kString, "valueOf", "(C)Ljava/lang/String;", Text("append(char)"), Shape::kEmptyTextBelow},
    {kString, "valueOf", "(F)Ljava/lang/String;", Text("append(float)"), Shape::kEmptyTextBelow},
    {kString, "valueOf", "(J)Ljava/lang/String;", Numbers("append(long)"), Shape::kEmptyTextBelow},
    {kString, "valueOf", "(D)Ljava/lang/String;", Numbers("append(double)"),
     Shape::kEmptyTextBelow},
    {"java/lang/Integer", "toString", "(I)Ljava/lang/String;", Text("append(int)"),
     Shape::kEmptyTextBelow},
    // Java's texts of numbers and its parsing: the empty text stands in the receiver's place.
    {"java/lang/Integer", "toString", "(II)Ljava/lang/String;", Numbers("append(int, radix)"),
     Shape::kEmptyTextBelow},
    {"java/lang/Integer", "toHexString", "(I)Ljava/lang/String;", Numbers("appendHex(int)"),
     Shape::kEmptyTextBelow},
    {"java/lang/Integer", "toOctalString", "(I)Ljava/lang/String;", Numbers("appendOctal(int)"),
     Shape::kEmptyTextBelow},
    {"java/lang/Integer", "toBinaryString", "(I)Ljava/lang/String;", Numbers("appendBinary(int)"),
     Shape::kEmptyTextBelow},
    {"java/lang/Integer", "parseInt", "(Ljava/lang/String;)I", Numbers("parseInt(text)"),
     Shape::kEmptyTextBelow},
    {"java/lang/Integer", "parseInt", "(Ljava/lang/String;I)I", Numbers("parseInt(text, radix)"),
     Shape::kEmptyTextBelow},
    {"java/lang/Long", "toString", "(J)Ljava/lang/String;", Numbers("append(long)"),
     Shape::kEmptyTextBelow},
    {"java/lang/Long", "toString", "(JI)Ljava/lang/String;", Numbers("append(long, radix)"),
     Shape::kEmptyTextBelow},
    {"java/lang/Long", "toHexString", "(J)Ljava/lang/String;", Numbers("appendHex(long)"),
     Shape::kEmptyTextBelow},
    {"java/lang/Long", "toOctalString", "(J)Ljava/lang/String;", Numbers("appendOctal(long)"),
     Shape::kEmptyTextBelow},
    {"java/lang/Long", "toBinaryString", "(J)Ljava/lang/String;", Numbers("appendBinary(long)"),
     Shape::kEmptyTextBelow},
    {"java/lang/Long", "parseLong", "(Ljava/lang/String;)J", Numbers("parseLong(text)"),
     Shape::kEmptyTextBelow},
    {"java/lang/Long", "parseLong", "(Ljava/lang/String;I)J", Numbers("parseLong(text, radix)"),
     Shape::kEmptyTextBelow},
    {"java/lang/Float", "toString", "(F)Ljava/lang/String;", Text("append(float)"),
     Shape::kEmptyTextBelow},
    {"java/lang/Float", "parseFloat", "(Ljava/lang/String;)F", Numbers("parseFloat(text)"),
     Shape::kEmptyTextBelow},
    {"java/lang/Double", "toString", "(D)Ljava/lang/String;", Numbers("append(double)"),
     Shape::kEmptyTextBelow},
    {"java/lang/Double", "parseDouble", "(Ljava/lang/String;)D", Numbers("parseDouble(text)"),
     Shape::kEmptyTextBelow},
    // Small integer helpers, inline.
    {"java/lang/Math", "abs", "(I)I", 0, Shape::kAbs},
    {"java/lang/Math", "min", "(II)I", 0, Shape::kMin},
    {"java/lang/Math", "max", "(II)I", 0, Shape::kMax},
    // Math on doubles (and its float overloads): natives that do not read the receiver word.
    {kMath, "sqrt", "(D)D", JavaMath("sqrt(double)"), Shape::kEmptyTextBelow},
    {kMath, "cbrt", "(D)D", JavaMath("cbrt(double)"), Shape::kEmptyTextBelow},
    {kMath, "exp", "(D)D", JavaMath("exp(double)"), Shape::kEmptyTextBelow},
    {kMath, "log", "(D)D", JavaMath("log(double)"), Shape::kEmptyTextBelow},
    {kMath, "log10", "(D)D", JavaMath("log10(double)"), Shape::kEmptyTextBelow},
    {kMath, "sin", "(D)D", JavaMath("sin(double)"), Shape::kEmptyTextBelow},
    {kMath, "cos", "(D)D", JavaMath("cos(double)"), Shape::kEmptyTextBelow},
    {kMath, "tan", "(D)D", JavaMath("tan(double)"), Shape::kEmptyTextBelow},
    {kMath, "asin", "(D)D", JavaMath("asin(double)"), Shape::kEmptyTextBelow},
    {kMath, "acos", "(D)D", JavaMath("acos(double)"), Shape::kEmptyTextBelow},
    {kMath, "atan", "(D)D", JavaMath("atan(double)"), Shape::kEmptyTextBelow},
    {kMath, "sinh", "(D)D", JavaMath("sinh(double)"), Shape::kEmptyTextBelow},
    {kMath, "cosh", "(D)D", JavaMath("cosh(double)"), Shape::kEmptyTextBelow},
    {kMath, "tanh", "(D)D", JavaMath("tanh(double)"), Shape::kEmptyTextBelow},
    {kMath, "expm1", "(D)D", JavaMath("expm1(double)"), Shape::kEmptyTextBelow},
    {kMath, "log1p", "(D)D", JavaMath("log1p(double)"), Shape::kEmptyTextBelow},
    {kMath, "floor", "(D)D", JavaMath("floor(double)"), Shape::kEmptyTextBelow},
    {kMath, "ceil", "(D)D", JavaMath("ceil(double)"), Shape::kEmptyTextBelow},
    {kMath, "rint", "(D)D", JavaMath("rint(double)"), Shape::kEmptyTextBelow},
    {kMath, "abs", "(D)D", JavaMath("abs(double)"), Shape::kEmptyTextBelow},
    {kMath, "signum", "(D)D", JavaMath("signum(double)"), Shape::kEmptyTextBelow},
    {kMath, "toRadians", "(D)D", JavaMath("toRadians(double)"), Shape::kEmptyTextBelow},
    {kMath, "toDegrees", "(D)D", JavaMath("toDegrees(double)"), Shape::kEmptyTextBelow},
    {kMath, "pow", "(DD)D", JavaMath("pow(double x, double y)"), Shape::kEmptyTextBelow},
    {kMath, "atan2", "(DD)D", JavaMath("atan2(double y, double x)"), Shape::kEmptyTextBelow},
    {kMath, "hypot", "(DD)D", JavaMath("hypot(double x, double y)"), Shape::kEmptyTextBelow},
    {kMath, "IEEEremainder", "(DD)D", JavaMath("IEEEremainder(double x, double y)"),
     Shape::kEmptyTextBelow},
    {kMath, "min", "(DD)D", JavaMath("min(double x, double y)"), Shape::kEmptyTextBelow},
    {kMath, "max", "(DD)D", JavaMath("max(double x, double y)"), Shape::kEmptyTextBelow},
    {kMath, "min", "(FF)F", JavaMath("min(float x, float y)"), Shape::kEmptyTextBelow},
    {kMath, "max", "(FF)F", JavaMath("max(float x, float y)"), Shape::kEmptyTextBelow},
    {kMath, "round", "(D)J", JavaMath("round(double)"), Shape::kEmptyTextBelow},
    {kMath, "round", "(F)I", JavaMath("round(float)"), Shape::kEmptyTextBelow},
    {kMath, "abs", "(F)F", JavaMath("abs(float)"), Shape::kEmptyTextBelow},
    {kMath, "signum", "(F)F", JavaMath("signum(float)"), Shape::kEmptyTextBelow},
    // Vector.
    {kVector, "<init>", "()V", Vector("<init>()"), Shape::kCall},
    {kVector, "<init>", "(I)V", Vector("<init>()"), Shape::kPopArgThenCall},
    {kVector, "addElement", "(Ljava/lang/Object;)V", Vector("addElement(element)"), Shape::kCall},
    {kVector, "add", "(Ljava/lang/Object;)Z", Vector("addElement(element)"), Shape::kCallPushTrue},
    {kVector, "size", "()I", Vector("size()"), Shape::kCall},
    {kVector, "elementAt", "(I)Ljava/lang/Object;", Vector("elementAt(index)"), Shape::kCall},
    {kVector, "get", "(I)Ljava/lang/Object;", Vector("elementAt(index)"), Shape::kCall},
    {kVector, "isEmpty", "()Z", Vector("isEmpty()"), Shape::kCall},
    {kVector, "lastElement", "()Ljava/lang/Object;", Vector("lastElement()"), Shape::kCall},
    {kVector, "removeElementAt", "(I)V", Vector("removeElementAt(index)"), Shape::kCall},
    {kVector, "remove", "(I)Ljava/lang/Object;", Vector("removeElementAt(index)"),
     Shape::kCallOrPeekFirst, Vector("elementAt(index)")},
    {kVector, "removeAllElements", "()V", Vector("removeAllElements()"), Shape::kCall},
    {kVector, "clear", "()V", Vector("removeAllElements()"), Shape::kCall},
    {kVector, "contains", "(Ljava/lang/Object;)Z", Vector("contains(element)"), Shape::kCall},
    {kVector, "firstElement", "()Ljava/lang/Object;", Vector("firstElement(unused)"),
     Shape::kDupThenCall},
    {kVector, "removeElement", "(Ljava/lang/Object;)Z", Vector("removeElement(element)"),
     Shape::kCallOrPeekFirst, Vector("contains(element)")},
    {kVector, "remove", "(Ljava/lang/Object;)Z", Vector("removeElement(element)"),
     Shape::kCallOrPeekFirst, Vector("contains(element)")},
    {kVector, "capacity", "()I", Vector("capacity()"), Shape::kCall},
    // Threads. Thread.sleep(long) is recognised together with the instruction that makes its
    // argument (see the method translation).
    {"java/lang/Thread", "<init>", "(Ljava/lang/Runnable;)V", Thread("<init>(target)"),
     Shape::kCall},
    {"java/lang/Thread", "start", "()V", Thread("start()"), Shape::kCall},
    // The system class.
    {kIsl, "<init>", "()V", Isl("<init>()"), Shape::kCall},
    {kIsl, "beginFrame", "()V", Isl("beginFrame()"), Shape::kCall},
    {kIsl, "present", "()V", Isl("present()"), Shape::kCall},
    {kIsl, "drawText", "(IILjava/lang/String;III)V", Isl("drawText(x, y, text, red, green, blue)"),
     Shape::kCall},
    {kIsl, "clear", "(III)V", Isl("clear(red, green, blue)"), Shape::kCall},
    {kIsl, "penX", "()I", Isl("penX()"), Shape::kCall},
    {kIsl, "penY", "()I", Isl("penY()"), Shape::kCall},
    {kIsl, "keys", "()I", Isl("keys()"), Shape::kCall},
    {kIsl, "penDown", "()Z", Isl("penDown()"), Shape::kCall},
    {kIsl, "millis", "()I", Isl("millis()"), Shape::kCall},
    {kIsl, "readSetting", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
     Isl("readSetting(key, name)"), Shape::kCall},
    {kIsl, "writeSetting", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
     Isl("writeSetting(key, name, value)"), Shape::kCall},
    {kIsl, "fps", "()I", Isl("fps()"), Shape::kCall},
    // The print box asked for: println(text) whose receiver, the system object, is not null.
    {kIsl, "message", "(Ljava/lang/String;)V", Print("println(text)"), Shape::kCall},
    // Surfaces.
    {kSurface, "<init>", "()V", Surface("<init>()"), Shape::kCall},
    {kSurface, "<init>", "(Ljava/lang/String;)V", Surface("loadBmp(file)"), Shape::kCall},
    {kSurface, "<init>", "(Ljava/lang/String;I)V", Surface("loadResource(resource, entry)"),
     Shape::kCall},
    {kSurface, "loadBmp", "(Ljava/lang/String;)V", Surface("loadBmp(file)"), Shape::kCall},
    {kSurface, "loadResource", "(Ljava/lang/String;I)V", Surface("loadResource(resource, entry)"),
     Shape::kCall},
    {kSurface, "draw", "()V", Surface("draw()"), Shape::kCall},
    {kSurface, "moveTo", "(II)V", Surface("moveTo(x, y)"), Shape::kCall},
    {kSurface, "takeColorKey", "()V", Surface("takeColorKey()"), Shape::kCall},
    {kSurface, "hitTest", "(II)Z", Surface("hitTest(x, y)"), Shape::kCall},
};

constexpr std::pair<std::string_view, uint16_t> kClassWords[] = {
    {"java/lang/Object", natives::NativeClassWord("Object")},
    {kString, natives::NativeClassWord("ZvStringBuffer")},
    {kVector, natives::NativeClassWord("ZvVector")},
    {"java/lang/Thread", natives::NativeClassWord("ZvThread")},
    {kIsl, natives::NativeClassWord("ZvISL")},
    {kSurface, natives::NativeClassWord("ZvSurface")},
};

// The words a call takes and pushes.
struct Words {
  int args;
  int results;
};

// What a Java method's descriptor takes and pushes, counted as if every method had a receiver:
// for the static ones, the empty text that the converter pushes first stands in its place.
constexpr Words JavaWords(std::string_view descriptor) {
  auto words_of = [](char type) { return type == 'J' || type == 'D' ? 2 : 1; };
  Words words{1, 0};
  size_t i = 1;
  while (i < descriptor.size() && descriptor[i] != ')') {
    const bool array = descriptor[i] == '[';
    while (descriptor[i] == '[')
      ++i;
    words.args += array ? 1 : words_of(descriptor[i]);
    if (descriptor[i] == 'L') i = descriptor.find(';', i);
    ++i;
  }
  const char result = descriptor[i + 1];
  words.results = result == 'V' ? 0 : words_of(result);
  return words;
}

// How much more a row's native takes and pushes than its Java method: what the instructions
// around the call make up. Nothing for the shapes without a native.
constexpr std::optional<Words> NativeDifference(Shape shape) {
  switch (shape) {
    case Shape::kCall:
    case Shape::kCallMaskChar:
    case Shape::kEmptyTextBelow:
    case Shape::kBooleanAsText:
      return Words{0, 0};
    case Shape::kCallThenPop:  // the receiver it leaves
    case Shape::kCopyText:     // the copy, which then replaces the object below it
      return Words{0, 1};
    case Shape::kDupThenCall:
    case Shape::kPrintEmptyLine:  // the empty text
      return Words{1, 0};
    case Shape::kCallPushTrue:
    case Shape::kCallOrPeekFirst:
      return Words{0, -1};
    case Shape::kPopArgThenCall:
      return Words{-1, 0};
    default:
      return std::nullopt;
  }
}

// Every row's native is in the native table and takes and pushes what the row's shape expects;
// a peeking native reads the same words and pushes the result.
constexpr bool RowsFitTheNativeTable() {
  for (const Row& row : kRows) {
    const Words java = JavaWords(row.descriptor);
    if (row.shape == Shape::kPrintAsText) {
      // The text native takes the empty text and the number, the print native the stream and
      // the text.
      const int text = natives::NativeRow(row.peek), print = natives::NativeRow(row.native);
      if (text < 0 || print < 0 || natives::kNativeMethods[text].arg_words != java.args ||
          natives::kNativeMethods[text].result_words != 1 ||
          natives::kNativeMethods[print].arg_words != 2 ||
          natives::kNativeMethods[print].result_words != 0) {
        return false;
      }
      continue;
    }
    const std::optional<Words> difference = NativeDifference(row.shape);
    if (!difference) continue;
    const int native = natives::NativeRow(row.native);
    if (native < 0) return false;
    const uint8_t args = natives::kNativeMethods[native].arg_words;
    if (args != java.args + difference->args ||
        natives::kNativeMethods[native].result_words != java.results + difference->results) {
      return false;
    }
    if (row.shape == Shape::kCallOrPeekFirst) {
      const int peek = natives::NativeRow(row.peek);
      if (peek < 0 || natives::kNativeMethods[peek].arg_words != args ||
          natives::kNativeMethods[peek].result_words != 1) {
        return false;
      }
    }
  }
  return true;
}
static_assert(RowsFitTheNativeTable(), "a library row does not fit its native's words");

// The argument words a row's native takes, deepest first, and its result, as the Java section
// records them: the Java method's (a static one's receiver is the empty text the converter
// pushes in its place), with what the shape changes.
vm::CallSignature NativeSignature(const Row& row, bool as_text_native = false) {
  vm::CallSignature s;
  uint32_t word = 0;
  s.references.Set(word++);  // the receiver, or the text in its place
  std::string_view d = row.descriptor;
  size_t i = 1;
  while (i < d.size() && d[i] != ')') {
    const char first = d[i];
    while (d[i] == '[')
      ++i;
    if (d[i] == 'L') i = d.find(';', i);
    ++i;
    // A boolean or float the shape turns into a text first is a reference.
    const bool becomes_text =
        row.shape == Shape::kBooleanAsText || (row.shape == Shape::kPrintAsText && !as_text_native);
    if (first == 'L' || first == '[' || becomes_text) s.references.Set(word);
    word += (first == 'J' || first == 'D') && !becomes_text ? 2 : 1;
  }
  const char result = as_text_native ? 'L' : d[i + 1];
  s.result = result == 'V'                    ? vm::ResultKind::kNone
             : result == 'L' || result == '[' ? vm::ResultKind::kReference
             : result == 'J' || result == 'D' ? vm::ResultKind::kWide
                                              : vm::ResultKind::kNumber;
  switch (row.shape) {
    case Shape::kDupThenCall:     // the receiver twice
    case Shape::kPrintEmptyLine:  // the empty text
      s.references.Set(word++);
      break;
    case Shape::kPopArgThenCall:
      word = 1;
      break;
    case Shape::kCallThenPop:
    case Shape::kCopyText:
      s.result = vm::ResultKind::kReference;
      break;
    case Shape::kCallPushTrue:
    case Shape::kCallOrPeekFirst:
      s.result = vm::ResultKind::kNone;
      break;
    default:
      break;
  }
  s.references.Resize(word);
  return s;
}

void Call(LibraryContext& context, uint16_t native, const vm::CallSignature& signature) {
  context.UseNative(native, signature);
  context.Code().EmitU16(Op::invokevirtual, native);
}

// Keeps the smaller (or larger) of the two top words: dup2; if_icmp<keep-lower>; swap; pop.
void MinMax(CodeBuffer& code, Op keep_lower) {
  const CodeBuffer::Label keep = code.NewLabel();
  code.Emit(Op::dup2);
  code.EmitBranch(keep_lower, keep);
  code.Emit(Op::swap);
  code.Bind(keep);
  code.Emit(Op::pop);
}

// What the Java method gives back: what a peeking native pushes.
vm::ResultKind FindRowResult(const Row& row) {
  const char result = row.descriptor.back() == ';' ? 'L' : row.descriptor.back();
  return result == 'L' ? vm::ResultKind::kReference : vm::ResultKind::kNumber;
}

// Puts text `text` below the arguments a static call has pushed (all the signature's words but
// the first): a swap or a dup_x2 reaches one or two words, scratch locals more.
void PushBelowArguments(LibraryContext& context, const vm::CallSignature& signature, int text) {
  CodeBuffer& code = context.Code();
  const int words = static_cast<int>(signature.references.count) - 1;
  if (words == 0) {
    EmitStringConstant(code, text);
  } else if (words == 1) {
    EmitStringConstant(code, text);
    code.Emit(Op::swap);
  } else if (words == 2) {
    EmitStringConstant(code, text);
    code.Emit(Op::dup_x2);
    code.Emit(Op::pop);
  } else {
    const unsigned scratch = context.Scratch(words);
    const auto word_op = [&](int k, Op number, Op reference) {
      return signature.references.Test(static_cast<uint32_t>(k + 1)) ? reference : number;
    };
    for (int k = words - 1; k >= 0; --k)
      code.EmitU8(word_op(k, Op::istore, Op::astore), static_cast<uint8_t>(scratch + k));
    EmitStringConstant(code, text);
    for (int k = 0; k < words; ++k)
      code.EmitU8(word_op(k, Op::iload, Op::aload), static_cast<uint8_t>(scratch + k));
  }
}

const Row* FindRow(const MemberRef& method) {
  for (const Row& r : kRows) {
    if (r.owner == method.owner && r.name == method.name && r.descriptor == method.descriptor) {
      return &r;
    }
  }
  return nullptr;
}

}  // namespace

bool HasLibraryRow(const MemberRef& method) {
  return FindRow(method) != nullptr;
}

bool IsBuilderClass(const std::string& class_name) {
  return class_name == kSb || class_name == kSbuf;
}

bool EmitLibraryCall(const MemberRef& method, LibraryContext& context) {
  const Row* row = FindRow(method);
  if (!row) return false;
  CodeBuffer& code = context.Code();
  const vm::CallSignature signature = NativeSignature(*row);
  switch (row->shape) {
    case Shape::kCall:
      Call(context, row->native, signature);
      break;
    case Shape::kCallThenPop:
      Call(context, row->native, signature);
      code.Emit(Op::pop);
      break;
    case Shape::kNothing:
      break;
    case Shape::kCallMaskChar:
      Call(context, row->native, signature);
      code.EmitU16(Op::sipush, 0xFF);
      code.Emit(Op::iand);
      break;
    case Shape::kEmptyTextBelow:
      PushBelowArguments(context, signature, context.StringNumber(U""));
      Call(context, row->native, signature);
      break;
    case Shape::kDupThenCall:
      code.Emit(Op::dup);
      Call(context, row->native, signature);
      break;
    case Shape::kCallPushTrue:
      Call(context, row->native, signature);
      if (context.NextIsPop()) {
        context.SkipNext();
      } else {
        code.Emit(Op::iconst_1);
      }
      break;
    case Shape::kCallOrPeekFirst:
      if (context.NextIsPop()) {
        context.SkipNext();
      } else {
        // vector, x -> vector, x, vector, x -> vector, x, result -> result, vector, x
        code.Emit(Op::dup2);
        vm::CallSignature peek = signature;
        peek.result = FindRowResult(*row);
        Call(context, row->peek, peek);
        code.Emit(Op::dup_x2);
        code.Emit(Op::pop);
      }
      Call(context, row->native, signature);
      break;
    case Shape::kPopArgThenCall:
      code.Emit(Op::pop);
      Call(context, row->native, signature);
      break;
    case Shape::kCopyText:
      Call(context, row->native, signature);
      code.Emit(Op::swap);
      code.Emit(Op::pop);
      break;
    case Shape::kPrintAsText: {
      // stream, number -> stream, "", number -> stream, text
      vm::CallSignature text = NativeSignature(*row, /*as_text_native=*/true);
      PushBelowArguments(context, text, context.StringNumber(U""));
      Call(context, row->peek, text);
      Call(context, row->native, signature);
      break;
    }
    case Shape::kPrintEmptyLine:
      EmitStringConstant(code, context.StringNumber(U""));
      Call(context, row->native, signature);
      break;
    case Shape::kBooleanAsText: {
      const CodeBuffer::Label is_false = code.NewLabel(), done = code.NewLabel();
      code.EmitBranch(Op::ifeq, is_false);
      EmitStringConstant(code, context.StringNumber(U"true"));
      code.EmitBranch(Op::goto_, done);
      code.Bind(is_false);
      EmitStringConstant(code, context.StringNumber(U"false"));
      code.Bind(done);
      Call(context, row->native, signature);
      break;
    }
    case Shape::kAbs: {
      const CodeBuffer::Label done = code.NewLabel();
      code.Emit(Op::dup);
      code.EmitBranch(Op::ifge, done);
      code.Emit(Op::ineg);
      code.Bind(done);
      break;
    }
    case Shape::kMin:
      MinMax(code, Op::if_icmple);
      break;
    case Shape::kMax:
      MinMax(code, Op::if_icmpge);
      break;
  }
  return true;
}

std::optional<uint16_t> LibraryClassWord(const std::string& class_name) {
  for (const auto& [name, word] : kClassWords) {
    if (name == class_name) return word;
  }
  return std::nullopt;
}

namespace {

// What to write instead of a refused library member, where the runtime has a clear replacement.
// An empty descriptor matches every overload; otherwise the descriptor's start must match.
struct Alternative {
  std::string_view owner;
  std::string_view name;
  std::string_view descriptor;
  std::string_view text;
};

constexpr Alternative kAlternatives[] = {
    // The device's clock is an int of milliseconds; its own method says so.
    {"java/lang/System", "currentTimeMillis", "",
     "use ZvISL.millis() instead of System.currentTimeMillis()"},
    {"java/lang/System", "nanoTime", "", "use ZvISL.millis() instead of System.nanoTime()"},
    {kString, "format", "(Ljava/util/Locale;", "use String.format(String, Object...)"},
    {kOut, "printf", "(Ljava/util/Locale;", "use printf(String, Object...)"},
    {kOut, "format", "(Ljava/util/Locale;", "use format(String, Object...)"},
    // The converter has renamed Iterable to the library's by the time a refusal is written.
    {kString, "join", "(Ljava/lang/CharSequence;Lzorvik/rt/lang/Iterable;",
     "append in a loop to a StringBuilder"},
    {"java/lang/Integer", "valueOf", "(Ljava/lang/String;I", "use Integer.parseInt(String, int)"},
    {"java/lang/Long", "valueOf", "(Ljava/lang/String;I", "use Long.parseLong(String, int)"},
    {"java/lang/Thread", "sleep", "(JI", "use Thread.sleep(long)"},
};

// Formatting knows one locale, English: a Locale has nothing to choose.
constexpr std::string_view kNoLocale =
    "leave the Locale out: String.format(String, Object...) and printf(String, Object...)";

}  // namespace

std::string AlternativeTo(const MemberRef& member) {
  for (const Alternative& a : kAlternatives) {
    if (member.owner == a.owner && member.name == a.name &&
        member.descriptor.compare(0, a.descriptor.size(), a.descriptor) == 0) {
      return std::string(a.text);
    }
  }
  return AlternativeToClass(member.owner);
}

std::string AlternativeToClass(const std::string& class_name) {
  if (class_name == "java/util/Locale") return std::string(kNoLocale);
  return "";
}

}  // namespace tools::java
