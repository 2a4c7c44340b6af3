// Superinstructions. At load time every image position where a common sequence starts (two
// local loads, a local compared with a constant and a branch, a constant and an operation, ...)
// gets a fused opcode in a dispatch copy of the code, and the sequence's operands are decoded
// once. The interpreter dispatches on the copy but reads plain operands from the original bytes,
// so a position reached in any way, even inside another instruction, behaves as the instructions
// decoded from that position would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "vm/opcodes.h"
#include "vm/value.h"

namespace vm {

// Integer operations on decoded operands a and b (as uint32_t): the device's form, whose result
// the caller takes to 31 bits, and the form with Java's numbers (32 bits; a shift takes the
// count's low five bits). Shared by the plain instructions and the fused ones.
#define ZV_INT_BINOPS(X)                                                                          \
  X(iadd, a + b, a + b)                                                                           \
  X(isub, a - b, a - b)                                                                           \
  X(imul, a* b, a* b)                                                                             \
  X(iand, a& b, a& b)                                                                             \
  X(ior, a | b, a | b)                                                                            \
  X(ixor, a ^ b, a ^ b)                                                                           \
  X(ishl, (b & 0xFF) >= 32 ? 0u : a << (b & 0xFF), a << (b & 31))                                 \
  X(ishr, static_cast<uint32_t>(static_cast<int32_t>(a) >> ((b & 0xFF) >= 32 ? 31 : (b & 0xFF))), \
    static_cast<uint32_t>(static_cast<int32_t>(a) >> (b & 31)))                                   \
  X(iushr, (b & 0xFF) >= 32 ? 0u : a >> (b & 0xFF), a >> (b & 31))

// Float operations on decoded operands a and b (floats); the result is encoded by the caller.
#define ZV_FLOAT_BINOPS(X) \
  X(fadd, a + b)           \
  X(fsub, a - b)           \
  X(fmul, a* b)

// The spare dispatch numbers of the fused float operations, for each one of ZV_FLOAT_BINOPS:
// local a as the second operand; the same with the result stored into local c; locals a and b as
// the two operands; the same with the result stored.
#define ZV_FLOAT_SPARES(X)        \
  X(fadd, l2d, f2l, f2d, d2i)     \
  X(fsub, d2l, d2f, dcmpl, dcmpg) \
  X(fmul, lookupswitch, lreturn, dreturn, op186)

// The integer compare-and-branch instructions, by their condition on decoded a and b.
#define ZV_COMPARES(X) \
  X(if_icmpeq, ==)     \
  X(if_icmpne, !=)     \
  X(if_icmplt, <)      \
  X(if_icmpge, >=)     \
  X(if_icmpgt, >)      \
  X(if_icmple, <=)

// Fused opcodes, numbered from 200 up in the dispatch copy; the interpreter's label table lists
// them in this same order.
enum class Fused : uint8_t {
  kFirst = 200,
  LocalLocal = kFirst,  // push local a, push local b
  LocalConst,           // push local a, push constant
#define ZV_FUSED_BINOP(name, expr, java_expr) Const_##name, LocalLocal_##name, LocalConst_##name,
  ZV_INT_BINOPS(ZV_FUSED_BINOP)
#undef ZV_FUSED_BINOP
#define ZV_FUSED_COMPARE(name, op) LocalLocal_##name, LocalConst_##name,
      ZV_COMPARES(ZV_FUSED_COMPARE)
#undef ZV_FUSED_COMPARE
          LocalLocal_iaload,
  LocalLocal_baload,
  // x = a + b and x = a - b into local c, the second operand a local or a constant.
  LocalLocal_iadd_store,
  LocalLocal_isub_store,
  LocalConst_iadd_store,
  LocalConst_isub_store,
  // array a, index local b, value a constant or local c: an element store.
  LocalLocalConst_iastore,
  LocalLocalConst_bastore,
  LocalLocalConst_castore,
  LocalLocalLocal_iastore,
  LocalLocalLocal_bastore,
  LocalLocalLocal_castore,
  // A run of constant pushes and operations on them that leaves one word: pushed at once.
  Folded,
  kEnd
};
static_assert(static_cast<int>(Fused::kEnd) <= 255);

// What a position holds in the dispatch copy when its original byte is an unsupported
// instruction (or 200 and above): the unsupported-opcode handler, which reports the original
// byte. The dispatch numbers of the unsupported instructions are thereby free for the fused
// opcodes below.
constexpr uint8_t kDispatchUnsupported = 255;

// The float compares fcmpl and fcmpg followed by a branch on their result: the condition on
// decoded floats a and b (on the device, where no word decodes to NaN, the two compares are
// alike; with Java's numbers the branch tests the compare's result, `unordered` for a NaN), and
// the spare dispatch numbers of the compare of the two top words and of the top word with a
// constant pushed just before.
#define ZV_FLOAT_COMPARES(X)          \
  X(ifeq, ==, dload, lload)           \
  X(ifne, !=, daload, athrow)         \
  X(iflt, <, dstore, instanceof)      \
  X(ifge, >=, dstore_0, monitorenter) \
  X(ifgt, >, dstore_1, monitorexit)   \
  X(ifle, <=, dstore_2, wide)

// iinc followed by a compare and branch of two locals, or of a local and a constant: the
// compare (as in ZV_COMPARES) and the two spare dispatch numbers.
#define ZV_INC_COMPARES(X)         \
  X(if_icmpeq, ==, dstore_3, dmul) \
  X(if_icmpne, !=, dastore, ddiv)  \
  X(if_icmplt, <, sastore, drem)   \
  X(if_icmpge, >=, dup2_x1, dneg)  \
  X(if_icmpgt, >, dadd, i2d)       \
  X(if_icmple, <=, dsub, l2f)

// The float and reference forms of the local loads and stores run exactly as their int forms,
// and the long group's stubs run alike in three kinds (nothing, a shift count popped, division
// by zero): the dispatch copy holds one form of each, which frees the other dispatch numbers
// for fused forms (SpareFused).
constexpr uint8_t DispatchFormOf(uint8_t op) {
  switch (static_cast<Op>(op)) {
    case Op::lconst_0:
    case Op::lconst_1:
    case Op::ladd:
    case Op::lsub:
    case Op::lmul:
    case Op::lneg:
    case Op::land:
    case Op::lor:
    case Op::lxor:
      return static_cast<uint8_t>(Op::nop);
    case Op::lshr:
    case Op::lushr:
      return static_cast<uint8_t>(Op::lshl);
    case Op::lrem:
      return static_cast<uint8_t>(Op::ldiv);
    default:
      break;
  }
  if (op == static_cast<uint8_t>(Op::fload) || op == static_cast<uint8_t>(Op::aload))
    return static_cast<uint8_t>(Op::iload);
  if (op == static_cast<uint8_t>(Op::fstore) || op == static_cast<uint8_t>(Op::astore))
    return static_cast<uint8_t>(Op::istore);
  if (op >= static_cast<uint8_t>(Op::fload_0) && op <= static_cast<uint8_t>(Op::fload_3))
    return static_cast<uint8_t>(op - 8);
  if (op >= static_cast<uint8_t>(Op::aload_0) && op <= static_cast<uint8_t>(Op::aload_3))
    return static_cast<uint8_t>(op - 16);
  if (op >= static_cast<uint8_t>(Op::fstore_0) && op <= static_cast<uint8_t>(Op::fstore_3))
    return static_cast<uint8_t>(op - 8);
  if (op >= static_cast<uint8_t>(Op::astore_0) && op <= static_cast<uint8_t>(Op::astore_3))
    return static_cast<uint8_t>(op - 16);
  return op;
}

// The dispatch copy of an image with Java's numbers holds one form of the instructions that run
// alike there: a float or reference word moves as an int word does, and a double's two words as
// a long's; and where one handler runs a group, reading its constant or local from the original
// byte, the group dispatches as its first: iconst_m1 to iconst_5 as iconst_0, lconst_1 as
// lconst_0, dconst_1 as dconst_0, lload_1 to lload_3 as lload_0, lstore_1 to lstore_3 as
// lstore_0. That frees their numbers for the long and double forms (kJavaWideNumber,
// kJavaDirectWide).
constexpr uint8_t JavaDispatchFormOf(uint8_t op) {
  const auto as = [](Op form) { return static_cast<uint8_t>(form); };
  switch (static_cast<Op>(op)) {
    case Op::iconst_m1:
    case Op::iconst_1:
    case Op::iconst_2:
    case Op::iconst_3:
    case Op::iconst_4:
    case Op::iconst_5:
      return as(Op::iconst_0);
    case Op::lconst_1:
      return as(Op::lconst_0);
    case Op::dconst_1:
      return as(Op::dconst_0);
    case Op::lload_1:
    case Op::lload_2:
    case Op::lload_3:
      return as(Op::lload_0);
    case Op::lstore_1:
    case Op::lstore_2:
    case Op::lstore_3:
      return as(Op::lstore_0);
    case Op::fload:
    case Op::aload:
      return as(Op::iload);
    case Op::fstore:
    case Op::astore:
      return as(Op::istore);
    case Op::faload:
      return as(Op::iaload);
    case Op::fastore:
      return as(Op::iastore);
    case Op::dload:
      return as(Op::lload);
    case Op::dstore:
      return as(Op::lstore);
    case Op::daload:
      return as(Op::laload);
    case Op::dastore:
      return as(Op::lastore);
    case Op::sastore:
      return as(Op::castore);
    case Op::dreturn:
      return as(Op::lreturn);
    // A word is a word: 0 is null and float +0.0, a reference compares and returns as an int.
    case Op::fconst_0:
      return as(Op::aconst_null);
    case Op::freturn:
    case Op::areturn:
      return as(Op::ireturn);
    case Op::aaload:
      return as(Op::iaload);
    case Op::aastore:
      return as(Op::iastore);
    case Op::if_acmpeq:
      return as(Op::if_icmpeq);
    case Op::if_acmpne:
      return as(Op::if_icmpne);
    case Op::ifnull:
      return as(Op::ifeq);
    case Op::ifnonnull:
      return as(Op::ifne);
    default:
      break;
  }
  if (op >= as(Op::fload_0) && op <= as(Op::fload_3)) return static_cast<uint8_t>(op - 8);
  if (op >= as(Op::aload_0) && op <= as(Op::aload_3)) return static_cast<uint8_t>(op - 16);
  if (op >= as(Op::dload_0) && op <= as(Op::dload_3)) return as(Op::lload_0);
  if (op >= as(Op::fstore_0) && op <= as(Op::fstore_3)) return static_cast<uint8_t>(op - 8);
  if (op >= as(Op::astore_0) && op <= as(Op::astore_3)) return static_cast<uint8_t>(op - 16);
  if (op >= as(Op::dstore_0) && op <= as(Op::dstore_3)) return as(Op::lstore_0);
  return op;
}

// The dispatch copy of an image with Java's numbers holds no number that JavaDispatchFormOf
// replaces, nor jsr and ret (not valid there), nor 254 (no instruction). The fused forms whose
// device numbers are real instructions there (conversions, long and double operations, lreturn)
// take these numbers instead: the device number, then the one with Java's numbers. The other
// spare forms keep their numbers, except the few that are not fused with Java's numbers (the
// fixed float chains, whose general shapes run them; two squares in a row; a constant compared
// for equality with a float).
constexpr uint8_t kJavaSpare254 = 254;
struct MovedSpare {
  Op device;
  uint8_t java;
};
inline constexpr MovedSpare kJavaMovedSpares[] = {
    {Op::l2d, static_cast<uint8_t>(Op::jsr)},
    {Op::f2l, static_cast<uint8_t>(Op::ret)},
    {Op::f2d, static_cast<uint8_t>(Op::faload)},
    {Op::d2i, static_cast<uint8_t>(Op::fastore)},
    {Op::d2l, static_cast<uint8_t>(Op::dload_0)},
    {Op::d2f, static_cast<uint8_t>(Op::dload_1)},
    {Op::dcmpl, static_cast<uint8_t>(Op::dload_2)},
    {Op::dcmpg, static_cast<uint8_t>(Op::dload_3)},
    {Op::lreturn, kJavaSpare254},
    {Op::dmul, static_cast<uint8_t>(Op::fconst_0)},
    {Op::ddiv, static_cast<uint8_t>(Op::freturn)},
    {Op::drem, static_cast<uint8_t>(Op::areturn)},
    {Op::dup2_x1, static_cast<uint8_t>(Op::aaload)},
    {Op::dneg, static_cast<uint8_t>(Op::aastore)},
    {Op::dadd, static_cast<uint8_t>(Op::if_acmpeq)},
    {Op::i2d, static_cast<uint8_t>(Op::if_acmpne)},
    {Op::dsub, static_cast<uint8_t>(Op::ifnull)},
    {Op::l2f, static_cast<uint8_t>(Op::ifnonnull)},
};

// Where the fused form on device number n dispatches with Java's numbers.
constexpr uint8_t JavaFusedNumber(uint8_t n) {
  for (const MovedSpare& moved : kJavaMovedSpares) {
    if (static_cast<uint8_t>(moved.device) == n) return moved.java;
  }
  return n;
}

// Long and double forms, in an image with Java's numbers only. They share one dispatch number,
// kJavaWideNumber, whose handler dispatches again on the form kept in the position's operand
// record (FusedOperands::wide): the dispatch copy has no free number left for each, and its
// next byte is the dispatch of the next position, which a branch may reach. The operations:
// name, the type its words hold, and the result of a and b.
#define ZV_WIDE_BINOPS(X)  \
  X(ladd, uint64_t, a + b) \
  X(lsub, uint64_t, a - b) \
  X(lmul, uint64_t, a* b)  \
  X(land, uint64_t, a& b)  \
  X(lor, uint64_t, a | b)  \
  X(lxor, uint64_t, a ^ b) \
  X(dadd, double, a + b)   \
  X(dsub, double, a - b)   \
  X(dmul, double, a* b)    \
  X(ddiv, double, a / b)
// Long shifts by an int local: name and the result of long a and count n.
#define ZV_WIDE_SHIFTS(X)                                             \
  X(lshl, a << (n & 63))                                              \
  X(lshr, static_cast<uint64_t>(static_cast<int64_t>(a) >> (n & 63))) \
  X(lushr, a >> (n & 63))
// The shapes of each operation: wide locals a and b, then the operation; the top value and
// local a; the top value and the constant; the two top values, the result stored into local c;
// locals a and b, stored; local a and the constant, stored; the top value and local a, stored;
// the two top values, the result stored as the element of the array and index below them.
#define ZV_WIDE_SHAPES(X, op) \
  X(LocalLocal, op)           \
  X(Local, op)                \
  X(Const, op)                \
  X(Store, op)                \
  X(LocalLocalStore, op)      \
  X(LocalConstStore, op)      \
  X(LocalStore, op)           \
  X(ElementStore, op)
enum class WideShape : uint8_t {
#define ZV_WIDE_SHAPE_NAME(shape, op) shape,
  ZV_WIDE_SHAPES(ZV_WIDE_SHAPE_NAME, )
#undef ZV_WIDE_SHAPE_NAME
      kCount
};
enum class WideFused : uint8_t {
#define ZV_WIDE_FORM(shape, op) shape##_##op,
#define ZV_WIDE_OP_FORMS(name, type, expr) ZV_WIDE_SHAPES(ZV_WIDE_FORM, name)
  ZV_WIDE_BINOPS(ZV_WIDE_OP_FORMS)
#undef ZV_WIDE_OP_FORMS
#undef ZV_WIDE_FORM
#define ZV_WIDE_SHIFT_FORM(name, expr) LocalLocal_##name,
      ZV_WIDE_SHIFTS(ZV_WIDE_SHIFT_FORM)
#undef ZV_WIDE_SHIFT_FORM
  // laload or daload of the array in local a (any one-word local load) at index local b
  LocalElement,
  // the same of the array in static word `value`, with dup2 before the load or not
  StaticElement,
  StaticElementDup,
  kEnd
};
// The form of operation `op` (its index in ZV_WIDE_BINOPS) in a shape.
constexpr WideFused WideForm(WideShape shape, int op) {
  return static_cast<WideFused>(op * static_cast<int>(WideShape::kCount) + static_cast<int>(shape));
}
constexpr uint8_t kJavaWideNumber = static_cast<uint8_t>(Op::lconst_1);
// The forms that run most in numeric loops dispatch once, on numbers of their own.
struct DirectWide {
  WideFused form;
  Op number;
};
inline constexpr DirectWide kJavaDirectWide[] = {
    {WideFused::StaticElement, Op::iconst_m1},       {WideFused::StaticElementDup, Op::iconst_1},
    {WideFused::LocalElement, Op::iconst_2},         {WideFused::LocalLocal_dmul, Op::iconst_3},
    {WideFused::Store_dadd, Op::iconst_4},           {WideFused::Store_dsub, Op::iconst_5},
    {WideFused::ElementStore_dadd, Op::dconst_1},    {WideFused::ElementStore_dsub, Op::lload_1},
    {WideFused::LocalStore_dmul, Op::lload_2},       {WideFused::LocalLocal_lushr, Op::lload_3},
    {WideFused::Const_land, Op::lstore_1},           {WideFused::Store_lxor, Op::lstore_2},
    {WideFused::LocalConstStore_lmul, Op::lstore_3},
};
// The number a long or double form dispatches on.
constexpr uint8_t JavaWideNumber(WideFused form) {
  for (const DirectWide& direct : kJavaDirectWide) {
    if (direct.form == form) return static_cast<uint8_t>(direct.number);
  }
  return kJavaWideNumber;
}

// Where a float chain's one constant stands: nowhere, first, as the last operand of its
// operations, or as the operand its result is compared with.
enum class ChainConstant : uint8_t { None, First, Last, Compared };
enum class ChainEnd : uint8_t { Store, Compare };
// The float chains by operation count, constant and end, on the freed dispatch numbers.
#define ZV_FLOAT_CHAINS(X)          \
  X(fload, 2, None, Store)          \
  X(aload, 3, None, Store)          \
  X(fload_0, 2, First, Store)       \
  X(fload_1, 3, First, Store)       \
  X(fload_2, 2, Last, Store)        \
  X(fload_3, 3, Last, Store)        \
  X(aload_0, 1, None, Compare)      \
  X(aload_1, 2, None, Compare)      \
  X(aload_2, 3, None, Compare)      \
  X(aload_3, 1, First, Compare)     \
  X(fstore, 2, First, Compare)      \
  X(astore, 3, First, Compare)      \
  X(fstore_0, 1, Compared, Compare) \
  X(fstore_1, 2, Compared, Compare) \
  X(fstore_2, 3, Compared, Compare)

// Float chains of the common shapes with their operations fixed (and, for a compare, its
// condition: the index of ZV_FLOAT_COMPARES, or -1 for any), so that their handlers choose no
// operation as they run: the spare dispatch number, the shape as in ZV_FLOAT_CHAINS, the three
// operations (the unused ones Add) and the condition.
#define ZV_FIXED_FLOAT_CHAINS(X)                                            \
  X(lconst_0, 1, Compared, Compare, Add, Add, Add, 5)   /* a + b > k */     \
  X(lconst_1, 1, None, Compare, Add, Add, Add, -1)      /* a + b ? c */     \
  X(ladd, 2, None, Store, Subtract, Add, Add, -1)       /* a - b + c */     \
  X(lsub, 2, None, Store, Add, Add, Add, -1)            /* a + b + c */     \
  X(lmul, 2, None, Store, Multiply, Add, Add, -1)       /* a * b + c */     \
  X(lneg, 2, None, Store, Add, Multiply, Add, -1)       /* (a + b) * c */   \
  X(land, 2, None, Store, Subtract, Multiply, Add, -1)  /* (a - b) * c */   \
  X(lor, 3, First, Store, Multiply, Multiply, Add, -1)  /* k * a * b + c */ \
  X(lxor, 2, First, Store, Multiply, Add, Add, -1)      /* k * a + b */     \
  X(lshr, 2, Last, Store, Multiply, Multiply, Add, -1)  /* a * b * k */     \
  X(lushr, 2, Last, Store, Subtract, Multiply, Add, -1) /* (a - b) * k */

// Fused opcodes on spare dispatch numbers: those of unsupported instructions and those the
// dispatch copy never holds (DispatchFormOf).
enum class SpareFused : uint8_t {
  // Field `value` of the object in local a: this.x.
  LocalGetfield = static_cast<uint8_t>(Op::astore_1),
  // Two of them in a row, `this.w * this.h`: fields `value` of local a, then `constant` of b.
  FieldPair = static_cast<uint8_t>(Op::astore_3),
#define ZV_SPARE_CHAIN(spare, count, constant, end) Chain_##spare = static_cast<uint8_t>(Op::spare),
  ZV_FLOAT_CHAINS(ZV_SPARE_CHAIN)
#undef ZV_SPARE_CHAIN
#define ZV_SPARE_FLOAT(name, local, local_store, local_local, local_local_store) \
  Local_##name = static_cast<uint8_t>(Op::local),                                \
  Local_##name##_store = static_cast<uint8_t>(Op::local_store),                  \
  LocalLocal_##name = static_cast<uint8_t>(Op::local_local),                     \
  LocalLocal_##name##_store = static_cast<uint8_t>(Op::local_local_store),
      ZV_FLOAT_SPARES(ZV_SPARE_FLOAT)
#undef ZV_SPARE_FLOAT
// a float compare and branch; with a constant (value: its float pattern) pushed first
#define ZV_SPARE_FLOAT_COMPARE(cond, op, spare, const_spare) \
  FloatCompare_##cond = static_cast<uint8_t>(Op::spare),     \
  ConstFloatCompare_##cond = static_cast<uint8_t>(Op::const_spare),
          ZV_FLOAT_COMPARES(ZV_SPARE_FLOAT_COMPARE)
#undef ZV_SPARE_FLOAT_COMPARE
  // a constant pushed by one instruction (value: its float pattern), local a, and fmul
  ConstLocal_fmul = static_cast<uint8_t>(Op::multianewarray),
  // a counted loop whose body is one element store (StoreLoop; value: its entry)
  StoreLoop = static_cast<uint8_t>(Op::fstore_3),
  // a bit test: local a and the constant, then ifeq or ifne on the result
  LocalConst_iand_ifeq = static_cast<uint8_t>(Op::astore_0),
  LocalConst_iand_ifne = static_cast<uint8_t>(Op::astore_2),
  // two squares stored, `c = a * a; d = b * b` (locals a, c, b, d of the record)
  Squares = static_cast<uint8_t>(Op::lrem),
#define ZV_SPARE_FIXED_CHAIN(spare, count, constant, end, op0, op1, op2, cond) \
  FixedChain_##spare = static_cast<uint8_t>(Op::spare),
  ZV_FIXED_FLOAT_CHAINS(ZV_SPARE_FIXED_CHAIN)
#undef ZV_SPARE_FIXED_CHAIN
// iinc of local c by `step`, then the compare of local a with local b or the constant
#define ZV_SPARE_INC_COMPARE(name, op, local_local, local_const) \
  IncLocalLocal_##name = static_cast<uint8_t>(Op::local_local),  \
  IncLocalConst_##name = static_cast<uint8_t>(Op::local_const),
      ZV_INC_COMPARES(ZV_SPARE_INC_COMPARE)
#undef ZV_SPARE_INC_COMPARE
};

// Operands of one position, decoded once; 32 bytes, so that the interpreter finds a position's
// entry with a shift. Local indices and an iinc's step are signed bytes in the code.
struct alignas(32) FusedOperands {
  int8_t a = 0;       // first local index
  int8_t b = 0;       // second local index
  int8_t c = 0;       // third local index: a value to store, where a result goes, a counter
  int8_t step = 0;    // an iinc's increment
  Word constant = 0;  // the constant, in the form its instruction pushes
  // A constant folded from a run of instructions (iconst_1 i2f iconst_4 i2f fmul) also leaves
  // the run's intermediate words just above its own slot; the fused instruction writes them too.
  // A wide form's constant: its two words, the low one first.
  Word above[2] = {0, 0};
  int32_t value = 0;   // the constant decoded; an interface call's method; a store loop's entry
  int32_t target = 0;  // a branch's target, an offset inside the image (else no fusion)
  uint8_t above_count = 0;  // how many of `above` the run wrote
  uint8_t length = 0;       // bytes of the whole sequence
  bool backward = false;    // the target is at or below the branch instruction: a loop
  // A float chain: an operand, then 1 to 3 operations, each on the result so far
  // and one more operand, then either a store into local d or a compare with one more operand
  // and a branch. Operands 0 to 3 are locals a, b, c and step, the compared one local d; one of
  // them may be the constant instead (its float pattern in value): which one, the operation
  // count and the end are the handler's own (ZV_FLOAT_CHAINS).
  int8_t d = 0;
  int8_t chain_highest = 0;  // the highest of the local indices the chain reads
  union {
    uint8_t chain_ops = 0;  // two bits an operation, the first lowest (ChainOp)
    WideFused wide;         // a long or double form (kJavaWideNumber): which one
  };
  uint8_t chain_end = 0;  // 0: stored into local d; 1 + n: compared, branch ZV_FLOAT_COMPARES[n]
  // A float compare's result for a NaN operand with Java's numbers: -1 for fcmpl, 1 for fcmpg.
  int8_t unordered = 0;
};
static_assert(sizeof(FusedOperands) == 32);

enum class ChainOp : uint8_t { Add, Subtract, Multiply };
// The chain_ops of a chain of n operations (those past n left out).
constexpr uint8_t FixedChainOps(int n, ChainOp op0, ChainOp op1, ChainOp op2) {
  return static_cast<uint8_t>(static_cast<int>(op0) | (n >= 2 ? static_cast<int>(op1) << 2 : 0) |
                              (n >= 3 ? static_cast<int>(op2) << 4 : 0));
}
// The compared operand's position in a float chain.
constexpr int kChainCompared = 4;

// A counted loop whose body is one element store, `a[k] = v; k += s; if (k < n) again`: the
// element store (local array, index local k, a constant or local value), then k = k + s or
// k - s with a local or constant s, or iinc of k, then k compared with a local or constant n
// by any of the six compares, branching back to the store. No other local is k. The
// interpreter runs it as one instruction, a pass of its own for each element: the same
// element writes, the same k, a safe point counted at each turn, and the words the last pass
// leaves above the top.
struct StoreLoop {
  int8_t array = 0;
  int8_t counter = 0;  // k
  int8_t value_local = 0;
  int8_t step_local = 0;
  int8_t bound_local = 0;
  bool value_is_local = false;
  bool step_is_local = false;
  bool bound_is_local = false;
  bool subtract = false;
  uint8_t element_size = 1;  // 4 int, 1 byte, 2 char elements
  uint8_t compare = 0;       // which of ZV_COMPARES
  uint8_t length = 0;        // bytes of the whole loop
  int8_t highest = 0;        // the highest local index it reads or writes
  Word value = 0;            // the stored word, when a constant
  Word step = 0;             // the step as a word, when a constant
  Word bound = 0;            // the bound as its push leaves it, when a constant
};

struct Superinstructions {
  std::vector<uint8_t> dispatch;        // size + sentinel bytes, the sentinel as unsupported
  std::vector<FusedOperands> operands;  // one entry a position
  std::vector<StoreLoop> loops;
};
// In an image with Java's numbers (model kJava) the fused forms compute with Java's numbers, on
// the numbers JavaFusedNumber gives; `numbers` is its section's number table, whose words
// ldc_w pushes. Every other position dispatches on its own instruction, in the form
// JavaDispatchFormOf gives.
Superinstructions FindSuperinstructions(const uint8_t* code, size_t size, size_t sentinel,
                                        NumberModel model = NumberModel::kDevice,
                                        std::span<const uint32_t> numbers = {});

}  // namespace vm
