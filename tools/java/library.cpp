// The library mapping: one row per supported method.
#include "java/library.h"

#include <array>
#include <string_view>

#include "java/constants.h"

namespace tools::java {
namespace {

using vm::Op;

// How a row's call is put together around its native reference.
enum class Shape : uint8_t {
  kCall,          // the native's stack effect is the Java method's
  kCallThenPop,   // a constructor whose native leaves its receiver
  kNothing,       // the value already is the result (toString, boxing and unboxing of ints)
  kNormalise,     // Integer.valueOf: the int word in its 31-bit form, so equal ints are equal words
  kCallMaskChar,  // charAt: the native sign-extends the character; Java's char is unsigned
  kEmptyTextBelow,   // String.valueOf(x): "" appended with x
  kDupThenCall,      // firstElement: the native takes one word more than the receiver
  kCallPushTrue,     // Vector.add: the native returns nothing, Java returns true
  kCallOrPeekFirst,  // Vector.remove: Java returns what the native only removes
  kPopArgThenCall,   // Vector(int capacity): the capacity has no native counterpart
  kCopyText,         // new String(s)
  kPrintFloat,       // print(float): through the string buffer's float formatting
  kPrintEmptyLine,   // println()
  kBooleanAsText,    // a boolean argument becomes "true" or "false" for the text form of the call
  kAbs,
  kMin,
  kMax,
};

struct Row {
  std::string_view owner;
  std::string_view name;
  std::string_view descriptor;
  uint16_t native;
  Shape shape;
  uint16_t peek = 0;  // kCallOrPeekFirst: the native that reads the result first
};

constexpr std::string_view kSb = "java/lang/StringBuilder";
constexpr std::string_view kSbuf = "java/lang/StringBuffer";
constexpr std::string_view kString = "java/lang/String";
constexpr std::string_view kOut = "java/io/PrintStream";
constexpr std::string_view kVector = "java/util/Vector";
constexpr std::string_view kIsl = "zorvik/ZvISL";
constexpr std::string_view kSurface = "zorvik/ZvSurface";

constexpr Row kRows[] = {
    {"java/lang/Object", "<init>", "()V", 0x1000, Shape::kCall},
    // Print stream: the receiver (System.out) is a null word the native drops.
    {kOut, "println", "(Ljava/lang/String;)V", 0x1201, Shape::kCall},
    {kOut, "println", "(I)V", 0x1202, Shape::kCall},
    {kOut, "println", "(C)V", 0x1203, Shape::kCall},
    {kOut, "println", "(F)V", 0x1201, Shape::kPrintFloat},
    {kOut, "println", "()V", 0x1201, Shape::kPrintEmptyLine},
    {kOut, "println", "(Z)V", 0x1201, Shape::kBooleanAsText},
    {kOut, "print", "(Z)V", 0x1204, Shape::kBooleanAsText},
    {kOut, "print", "(Ljava/lang/String;)V", 0x1204, Shape::kCall},
    {kOut, "print", "(I)V", 0x1205, Shape::kCall},
    {kOut, "print", "(C)V", 0x1206, Shape::kCall},
    {kOut, "print", "(F)V", 0x1204, Shape::kPrintFloat},
    // Texts. String buffers are arrays of one text (see the method translation).
    {kString, "<init>", "(Ljava/lang/String;)V", 0x1408, Shape::kCopyText},
    {kString, "length", "()I", 0x1409, Shape::kCall},
    {kString, "charAt", "(I)C", 0x1407, Shape::kCallMaskChar},
    {kString, "toString", "()Ljava/lang/String;", 0, Shape::kNothing},
    {kString, "valueOf", "(I)Ljava/lang/String;", 0x1403, Shape::kEmptyTextBelow},
    {kString, "valueOf", "(C)Ljava/lang/String;", 0x1404, Shape::kEmptyTextBelow},
    {kString, "valueOf", "(F)Ljava/lang/String;", 0x1406, Shape::kEmptyTextBelow},
    {"java/lang/Integer", "toString", "(I)Ljava/lang/String;", 0x1403, Shape::kEmptyTextBelow},
    {"java/lang/Integer", "valueOf", "(I)Ljava/lang/Integer;", 0, Shape::kNormalise},
    {"java/lang/Integer", "intValue", "()I", 0, Shape::kNothing},
    // Small integer helpers, inline.
    {"java/lang/Math", "abs", "(I)I", 0, Shape::kAbs},
    {"java/lang/Math", "min", "(II)I", 0, Shape::kMin},
    {"java/lang/Math", "max", "(II)I", 0, Shape::kMax},
    // Vector.
    {kVector, "<init>", "()V", 0x1500, Shape::kCall},
    {kVector, "<init>", "(I)V", 0x1500, Shape::kPopArgThenCall},
    {kVector, "addElement", "(Ljava/lang/Object;)V", 0x1501, Shape::kCall},
    {kVector, "add", "(Ljava/lang/Object;)Z", 0x1501, Shape::kCallPushTrue},
    {kVector, "size", "()I", 0x1502, Shape::kCall},
    {kVector, "elementAt", "(I)Ljava/lang/Object;", 0x1503, Shape::kCall},
    {kVector, "get", "(I)Ljava/lang/Object;", 0x1503, Shape::kCall},
    {kVector, "isEmpty", "()Z", 0x1504, Shape::kCall},
    {kVector, "lastElement", "()Ljava/lang/Object;", 0x1505, Shape::kCall},
    {kVector, "removeElementAt", "(I)V", 0x1506, Shape::kCall},
    {kVector, "remove", "(I)Ljava/lang/Object;", 0x1506, Shape::kCallOrPeekFirst, 0x1503},
    {kVector, "removeAllElements", "()V", 0x1507, Shape::kCall},
    {kVector, "clear", "()V", 0x1507, Shape::kCall},
    {kVector, "contains", "(Ljava/lang/Object;)Z", 0x1508, Shape::kCall},
    {kVector, "firstElement", "()Ljava/lang/Object;", 0x1509, Shape::kDupThenCall},
    {kVector, "removeElement", "(Ljava/lang/Object;)Z", 0x150A, Shape::kCallOrPeekFirst, 0x1508},
    {kVector, "remove", "(Ljava/lang/Object;)Z", 0x150A, Shape::kCallOrPeekFirst, 0x1508},
    {kVector, "capacity", "()I", 0x150B, Shape::kCall},
    // Threads. Thread.sleep(long) is recognised together with the instruction that makes its
    // argument (see the method translation).
    {"java/lang/Thread", "<init>", "(Ljava/lang/Runnable;)V", 0x1601, Shape::kCall},
    {"java/lang/Thread", "start", "()V", 0x1602, Shape::kCall},
    // The system class.
    {kIsl, "<init>", "()V", 0x1700, Shape::kCall},
    {kIsl, "beginFrame", "()V", 0x1701, Shape::kCall},
    {kIsl, "present", "()V", 0x1702, Shape::kCall},
    {kIsl, "drawText", "(IILjava/lang/String;III)V", 0x1704, Shape::kCall},
    {kIsl, "clear", "(III)V", 0x1705, Shape::kCall},
    {kIsl, "penX", "()I", 0x1706, Shape::kCall},
    {kIsl, "penY", "()I", 0x1707, Shape::kCall},
    {kIsl, "keys", "()I", 0x1708, Shape::kCall},
    {kIsl, "penDown", "()Z", 0x1709, Shape::kCall},
    {kIsl, "millis", "()I", 0x170A, Shape::kCall},
    {kIsl, "readSetting", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", 0x170B,
     Shape::kCall},
    {kIsl, "writeSetting", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", 0x170C,
     Shape::kCall},
    {kIsl, "fps", "()I", 0x170D, Shape::kCall},
    // Surfaces.
    {kSurface, "<init>", "()V", 0x1900, Shape::kCall},
    {kSurface, "<init>", "(Ljava/lang/String;)V", 0x1901, Shape::kCall},
    {kSurface, "<init>", "(Ljava/lang/String;I)V", 0x1902, Shape::kCall},
    {kSurface, "loadBmp", "(Ljava/lang/String;)V", 0x1901, Shape::kCall},
    {kSurface, "loadResource", "(Ljava/lang/String;I)V", 0x1902, Shape::kCall},
    {kSurface, "draw", "()V", 0x1903, Shape::kCall},
    {kSurface, "moveTo", "(II)V", 0x1904, Shape::kCall},
    {kSurface, "takeColorKey", "()V", 0x1905, Shape::kCall},
    {kSurface, "hitTest", "(II)Z", 0x1906, Shape::kCall},
};

constexpr std::pair<std::string_view, uint16_t> kClassWords[] = {
    {"java/lang/Object", 0x1000}, {kString, 0x1400}, {kVector, 0x1500},
    {"java/lang/Thread", 0x1600}, {kIsl, 0x1700},    {kSurface, 0x1900},
};

void Call(CodeBuffer& code, uint16_t native) {
  code.EmitU16(Op::invokevirtual, native);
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
  switch (row->shape) {
    case Shape::kCall:
      Call(code, row->native);
      break;
    case Shape::kCallThenPop:
      Call(code, row->native);
      code.Emit(Op::pop);
      break;
    case Shape::kNothing:
      break;
    case Shape::kNormalise:
      code.Emit(Op::iconst_0);
      code.Emit(Op::iadd);
      break;
    case Shape::kCallMaskChar:
      Call(code, row->native);
      code.EmitU16(Op::sipush, 0xFF);
      code.Emit(Op::iand);
      break;
    case Shape::kEmptyTextBelow:
      EmitStringConstant(code, context.StringNumber(U""));
      code.Emit(Op::swap);
      Call(code, row->native);
      break;
    case Shape::kDupThenCall:
      code.Emit(Op::dup);
      Call(code, row->native);
      break;
    case Shape::kCallPushTrue:
      Call(code, row->native);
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
        Call(code, row->peek);
        code.Emit(Op::dup_x2);
        code.Emit(Op::pop);
      }
      Call(code, row->native);
      break;
    case Shape::kPopArgThenCall:
      code.Emit(Op::pop);
      Call(code, row->native);
      break;
    case Shape::kCopyText:
      Call(code, row->native);
      code.Emit(Op::swap);
      code.Emit(Op::pop);
      break;
    case Shape::kPrintFloat:
      EmitStringConstant(code, context.StringNumber(U""));
      code.Emit(Op::swap);
      Call(code, 0x1406);
      Call(code, row->native);
      break;
    case Shape::kPrintEmptyLine:
      EmitStringConstant(code, context.StringNumber(U""));
      Call(code, row->native);
      break;
    case Shape::kBooleanAsText: {
      const CodeBuffer::Label is_false = code.NewLabel(), done = code.NewLabel();
      code.EmitBranch(Op::ifeq, is_false);
      EmitStringConstant(code, context.StringNumber(U"true"));
      code.EmitBranch(Op::goto_, done);
      code.Bind(is_false);
      EmitStringConstant(code, context.StringNumber(U"false"));
      code.Bind(done);
      Call(code, row->native);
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

}  // namespace tools::java
