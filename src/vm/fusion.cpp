// Finding superinstructions: each position is decoded on its own, longest sequence first.
#include "vm/fusion.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <span>

#include "vm/opcodes.h"

namespace vm {
namespace {

// Whether the dispatch copy of an image with Java's numbers never holds number n, so that a
// fused form may take it.
constexpr bool JavaNeverHolds(uint8_t n) {
  return n >= kDispatchedOpcodes || kJavaOpTable[n].kind == OperandKind::Unsupported ||
         JavaDispatchFormOf(n) != n;
}
static_assert(std::all_of(std::begin(kJavaMovedSpares), std::end(kJavaMovedSpares),
                          [](const MovedSpare& moved) { return JavaNeverHolds(moved.java); }));
static_assert(JavaNeverHolds(kJavaWideNumber));
// The form a dispatch copy holds is its own form.
static_assert([] {
  for (int n = 0; n < 256; ++n) {
    const auto form = JavaDispatchFormOf(static_cast<uint8_t>(n));
    if (JavaDispatchFormOf(form) != form) return false;
  }
  return true;
}());
static_assert(std::all_of(std::begin(kJavaDirectWide), std::end(kJavaDirectWide),
                          [](const DirectWide& direct) {
                            return JavaNeverHolds(static_cast<uint8_t>(direct.number));
                          }));

struct Piece {
  int32_t value;  // a local index or a constant word
  uint8_t length;
  uint8_t above_count = 0;  // for a folded constant: the run's words left above it
  Word above[2] = {0, 0};
};

// The longest run of instructions folded into one constant, and how deep its words may go.
constexpr int kMaxFoldedInstructions = 8;
constexpr int kMaxFoldedDepth = 3;

// How a word holds an int or a float in a number model, as the interpreter reads and writes it:
// the device's 31-bit words and float codes, or Java's 32-bit ints and IEEE patterns.
struct Numbers {
  bool java;
  int32_t Int(Word w) const { return java ? static_cast<int32_t>(w) : DecodeInt(w); }
  Word IntWord(uint32_t r) const { return java ? r : IntResult(r); }
  float Float(Word w) const { return java ? std::bit_cast<float>(w) : DecodeFloat(w); }
  Word FloatWord(float x) const { return java ? std::bit_cast<Word>(x) : EncodeFloat(x); }
  // The IEEE pattern of the float a word holds.
  uint32_t Pattern(Word w) const { return java ? w : DecodeFloatPattern(w); }
};

// The word a one-operand conversion or negation leaves, as the interpreter computes it.
std::optional<Word> Unary(const Numbers& n, uint8_t op, Word x) {
  if (op == static_cast<uint8_t>(Op::i2f)) return n.FloatWord(static_cast<float>(n.Int(x)));
  if (op == static_cast<uint8_t>(Op::fneg)) return n.FloatWord(-n.Float(x));
  if (op == static_cast<uint8_t>(Op::ineg)) {
    return n.IntWord(0u - static_cast<uint32_t>(n.Int(x)));
  }
  return std::nullopt;
}

// The word a two-operand operation that cannot raise leaves, as the interpreter computes it;
// a float division only when its divisor is not zero (with Java's numbers, whose division by
// zero gives an infinity or NaN, always).
std::optional<Word> Binary(const Numbers& n, uint8_t op, Word x, Word y) {
  {
    const uint32_t a = static_cast<uint32_t>(n.Int(x));
    const uint32_t b = static_cast<uint32_t>(n.Int(y));
#define ZV_FOLD_INT(name, expr, java_expr) \
  if (op == static_cast<uint8_t>(Op::name)) return n.IntWord(n.java ? (java_expr) : (expr));
    ZV_INT_BINOPS(ZV_FOLD_INT)
#undef ZV_FOLD_INT
  }
  const float a = n.Float(x);
  const float b = n.Float(y);
#define ZV_FOLD_FLOAT(name, expr) \
  if (op == static_cast<uint8_t>(Op::name)) return n.FloatWord(expr);
  ZV_FLOAT_BINOPS(ZV_FOLD_FLOAT)
#undef ZV_FOLD_FLOAT
  if (op == static_cast<uint8_t>(Op::fdiv) && (n.java || b != 0.0f)) return n.FloatWord(a / b);
  return std::nullopt;
}

class Decoder {
 public:
  Decoder(const uint8_t* code, size_t size, Numbers numbers, std::span<const uint32_t> table)
      : code_(code), size_(size), numbers_(numbers), table_(table) {}

  const Numbers& Model() const { return numbers_; }
  bool Java() const { return numbers_.java; }

  // A whole instruction of length n at pos lies inside the image.
  bool Fits(size_t pos, size_t n) const { return pos + n <= size_; }

  std::optional<Piece> LocalLoad(size_t pos) const {
    if (!Fits(pos, 1)) return std::nullopt;
    const uint8_t op = code_[pos];
    if (op == 21 || op == 23 || op == 25) {
      if (!Fits(pos, 2)) return std::nullopt;
      return Piece{static_cast<int8_t>(code_[pos + 1]), 2};
    }
    if (op >= 26 && op <= 29) return Piece{op - 26, 1};
    if (op >= 34 && op <= 37) return Piece{op - 34, 1};
    if (op >= 42 && op <= 45) return Piece{op - 42, 1};
    return std::nullopt;
  }

  // The word a single constant push leaves, exactly as the instruction pushes it.
  std::optional<Piece> SinglePush(size_t pos) const {
    if (!Fits(pos, 1)) return std::nullopt;
    const uint8_t op = code_[pos];
    if (op == static_cast<uint8_t>(Op::aconst_null)) return Piece{0, 1};
    if (op == static_cast<uint8_t>(Op::iconst_m1)) return Piece{-1, 1};
    if (op >= static_cast<uint8_t>(Op::iconst_0) && op <= static_cast<uint8_t>(Op::iconst_5)) {
      return Piece{op - static_cast<uint8_t>(Op::iconst_0), 1};
    }
    if (op == static_cast<uint8_t>(Op::fconst_0)) return Piece{0, 1};
    if (op == static_cast<uint8_t>(Op::fconst_1)) return Piece{0x3F800000, 1};
    if (op == static_cast<uint8_t>(Op::fconst_2)) {
      return Piece{static_cast<int32_t>(Java() ? std::bit_cast<Word>(2.0f) : kFloatTwoCode), 1};
    }
    if (op == static_cast<uint8_t>(Op::bipush) && Fits(pos, 2)) {
      return Piece{static_cast<int8_t>(code_[pos + 1]), 2};
    }
    if (op == static_cast<uint8_t>(Op::sipush) && Fits(pos, 3)) {
      const int16_t v = static_cast<int16_t>(code_[pos + 1] << 8 | code_[pos + 2]);
      return Piece{static_cast<int32_t>(numbers_.IntWord(static_cast<uint32_t>(int32_t{v}))), 3};
    }
    // With Java's numbers ldc_w with bit 15 set pushes a word of the number table.
    if (Java() && op == static_cast<uint8_t>(Op::ldc_w) && Fits(pos, 3)) {
      const uint32_t k = static_cast<uint32_t>(code_[pos + 1] << 8 | code_[pos + 2]);
      if ((k & kNumberConstantBit) != 0 && (k & ~uint32_t{kNumberConstantBit}) < table_.size()) {
        return Piece{static_cast<int32_t>(table_[k & ~uint32_t{kNumberConstantBit}]), 3};
      }
    }
    return std::nullopt;
  }

  // A constant push, or the longest run of constant pushes and operations that cannot fail
  // on them which leaves exactly one word more: the word it leaves, computed as the
  // instructions would compute it, and the words the run wrote above that one.
  std::optional<Piece> ConstPush(size_t pos) const {
    const auto first = SinglePush(pos);
    if (!first) return std::nullopt;
    Piece best = *first;
    Word words[kMaxFoldedDepth] = {static_cast<Word>(first->value), 0, 0};
    int depth = 1;
    int reach = 1;
    size_t p = pos + first->length;
    for (int n = 1; n < kMaxFoldedInstructions && Fits(p, 1); ++n) {
      const uint8_t op = code_[p];
      if (const auto push = SinglePush(p)) {
        if (depth == kMaxFoldedDepth) break;
        words[depth++] = static_cast<Word>(push->value);
        reach = std::max(reach, depth);
        p += push->length;
      } else if (const auto unary =
                     depth >= 1 ? Unary(numbers_, op, words[depth - 1]) : std::nullopt) {
        words[depth - 1] = *unary;
        p += 1;
      } else if (const auto binary = depth >= 2
                                         ? Binary(numbers_, op, words[depth - 2], words[depth - 1])
                                         : std::nullopt) {
        words[depth - 2] = *binary;
        --depth;
        p += 1;
      } else {
        break;
      }
      if (depth == 1) {
        best = Piece{static_cast<int32_t>(words[0]),
                     static_cast<uint8_t>(p - pos),
                     static_cast<uint8_t>(reach - 1),
                     {words[1], words[2]}};
      }
    }
    return best;
  }

  // istore, fstore and astore in all their forms: the top word into a local.
  std::optional<Piece> LocalStore(size_t pos) const {
    if (!Fits(pos, 1)) return std::nullopt;
    const uint8_t op = code_[pos];
    if (op == 54 || op == 56 || op == 58) {
      if (!Fits(pos, 2)) return std::nullopt;
      return Piece{static_cast<int8_t>(code_[pos + 1]), 2};
    }
    if (op >= 59 && op <= 62) return Piece{op - 59, 1};
    if (op >= 67 && op <= 70) return Piece{op - 67, 1};
    if (op >= 75 && op <= 78) return Piece{op - 75, 1};
    return std::nullopt;
  }

  // With Java's numbers: lload and dload in all their forms, two words of locals n and n + 1.
  std::optional<Piece> WideLocalLoad(size_t pos) const {
    if (!Fits(pos, 1)) return std::nullopt;
    const uint8_t op = code_[pos];
    if (op == static_cast<uint8_t>(Op::lload) || op == static_cast<uint8_t>(Op::dload)) {
      if (!Fits(pos, 2)) return std::nullopt;
      return Piece{static_cast<int8_t>(code_[pos + 1]), 2};
    }
    if (op >= static_cast<uint8_t>(Op::lload_0) && op <= static_cast<uint8_t>(Op::lload_3))
      return Piece{op - static_cast<uint8_t>(Op::lload_0), 1};
    if (op >= static_cast<uint8_t>(Op::dload_0) && op <= static_cast<uint8_t>(Op::dload_3))
      return Piece{op - static_cast<uint8_t>(Op::dload_0), 1};
    return std::nullopt;
  }

  // lstore and dstore in all their forms.
  std::optional<Piece> WideLocalStore(size_t pos) const {
    if (!Fits(pos, 1)) return std::nullopt;
    const uint8_t op = code_[pos];
    if (op == static_cast<uint8_t>(Op::lstore) || op == static_cast<uint8_t>(Op::dstore)) {
      if (!Fits(pos, 2)) return std::nullopt;
      return Piece{static_cast<int8_t>(code_[pos + 1]), 2};
    }
    if (op >= static_cast<uint8_t>(Op::lstore_0) && op <= static_cast<uint8_t>(Op::lstore_3))
      return Piece{op - static_cast<uint8_t>(Op::lstore_0), 1};
    if (op >= static_cast<uint8_t>(Op::dstore_0) && op <= static_cast<uint8_t>(Op::dstore_3))
      return Piece{op - static_cast<uint8_t>(Op::dstore_0), 1};
    return std::nullopt;
  }

  // The two words a long or double constant push leaves (lconst, dconst, ldc2_w of a pair
  // inside the number table), the low one first, and its length.
  struct WidePiece {
    Word words[2];
    uint8_t length;
  };
  std::optional<WidePiece> WideConst(size_t pos) const {
    if (!Fits(pos, 1)) return std::nullopt;
    const uint8_t op = code_[pos];
    if (op == static_cast<uint8_t>(Op::lconst_0) || op == static_cast<uint8_t>(Op::lconst_1))
      return WidePiece{{static_cast<Word>(op - static_cast<uint8_t>(Op::lconst_0)), 0}, 1};
    if (op == static_cast<uint8_t>(Op::dconst_0)) return WidePiece{{0, 0}, 1};
    if (op == static_cast<uint8_t>(Op::dconst_1)) {
      const uint64_t one = std::bit_cast<uint64_t>(1.0);
      return WidePiece{{static_cast<Word>(one), static_cast<Word>(one >> 32)}, 1};
    }
    if (op == static_cast<uint8_t>(Op::ldc2_w) && Fits(pos, 3)) {
      const size_t k = static_cast<size_t>(code_[pos + 1] << 8 | code_[pos + 2]);
      if (k + 2 <= table_.size()) return WidePiece{{table_[k], table_[k + 1]}, 3};
    }
    return std::nullopt;
  }

  std::optional<uint8_t> Opcode(size_t pos, size_t length) const {
    if (!Fits(pos, length)) return std::nullopt;
    return code_[pos];
  }

  // A branch at pos whose target lies inside the image.
  bool BranchInside(size_t pos) const {
    const int32_t t = BranchTarget(pos);
    return t >= 0 && static_cast<size_t>(t) < size_;
  }

  int8_t SignedByte(size_t pos) const { return static_cast<int8_t>(code_[pos]); }
  int16_t SignedHalf(size_t pos) const {
    return static_cast<int16_t>(code_[pos] << 8 | code_[pos + 1]);
  }

  int32_t BranchTarget(size_t pos) const {
    return static_cast<int32_t>(pos) + static_cast<int16_t>(code_[pos + 1] << 8 | code_[pos + 2]);
  }

 private:
  const uint8_t* code_;
  size_t size_;
  Numbers numbers_;
  std::span<const uint32_t> table_;
};

// The element store that follows an array, an index and a value: 0 iastore, 1 bastore,
// 2 castore. With Java's numbers fastore stores the word as iastore does, and sastore the low
// 16 bits as castore does.
std::optional<int> ElementStore(const Decoder& d, std::optional<uint8_t> op) {
  if (op == static_cast<uint8_t>(Op::iastore)) return 0;
  if (op == static_cast<uint8_t>(Op::bastore)) return 1;
  if (op == static_cast<uint8_t>(Op::castore)) return 2;
  if (d.Java() && op == static_cast<uint8_t>(Op::fastore)) return 0;
  if (d.Java() && op == static_cast<uint8_t>(Op::sastore)) return 2;
  return std::nullopt;
}

// x = a + b or x = a - b: an addition or subtraction that a local store follows.
std::optional<int> AddOrSubtract(std::optional<uint8_t> op) {
  if (op == static_cast<uint8_t>(Op::iadd)) return 0;
  if (op == static_cast<uint8_t>(Op::isub)) return 1;
  return std::nullopt;
}

// The fused float operation for an operation byte, with one local or two as operands, its
// result stored or left.
enum class Operands { Local, LocalLocal };
enum class Result { Left, Stored };
std::optional<SpareFused> FloatOperation(std::optional<uint8_t> op, Operands operands,
                                         Result result) {
  const bool two = operands == Operands::LocalLocal;
  const bool stored = result == Result::Stored;
#define ZV_MATCH_FLOAT(name, local, local_store, local_local, local_local_store)                  \
  if (op == static_cast<uint8_t>(Op::name)) {                                                     \
    return two ? (stored ? SpareFused::LocalLocal_##name##_store : SpareFused::LocalLocal_##name) \
               : (stored ? SpareFused::Local_##name##_store : SpareFused::Local_##name);          \
  }
  ZV_FLOAT_SPARES(ZV_MATCH_FLOAT)
#undef ZV_MATCH_FLOAT
  return std::nullopt;
}

// The fused opcode for an integer operation following two operands of the given shape.
enum class Shape { Const, LocalLocal, LocalConst };

std::optional<Fused> BinopFor(uint8_t op, Shape shape) {
  int index = 0;
#define ZV_MATCH_BINOP(name, expr, java_expr)                                   \
  if (op == static_cast<uint8_t>(Op::name)) {                                   \
    return static_cast<Fused>(static_cast<int>(Fused::Const_iadd) + 3 * index + \
                              static_cast<int>(shape));                         \
  }                                                                             \
  ++index;
  ZV_INT_BINOPS(ZV_MATCH_BINOP)
#undef ZV_MATCH_BINOP
  return std::nullopt;
}

std::optional<Fused> CompareFor(uint8_t op, Shape shape) {
  int index = 0;
#define ZV_MATCH_COMPARE(name, cmp)                                                       \
  if (op == static_cast<uint8_t>(Op::name)) {                                             \
    return static_cast<Fused>(static_cast<int>(Fused::LocalLocal_if_icmpeq) + 2 * index + \
                              (shape == Shape::LocalConst ? 1 : 0));                      \
  }                                                                                       \
  ++index;
  ZV_COMPARES(ZV_MATCH_COMPARE)
#undef ZV_MATCH_COMPARE
  return std::nullopt;
}

bool IsFloatCompare(uint8_t op) {
  return op == static_cast<uint8_t>(Op::fcmpl) || op == static_cast<uint8_t>(Op::fcmpg);
}

// The fused float compare for the branch that follows one, with a constant pushed first or not.
enum class WithConstant { No, Yes };
std::optional<SpareFused> FloatCompareBranch(std::optional<uint8_t> op,
                                             WithConstant with = WithConstant::No) {
#define ZV_MATCH_FLOAT_COMPARE(cond, cmp, spare, const_spare)               \
  if (op == static_cast<uint8_t>(Op::cond)) {                               \
    return with == WithConstant::Yes ? SpareFused::ConstFloatCompare_##cond \
                                     : SpareFused::FloatCompare_##cond;     \
  }
  ZV_FLOAT_COMPARES(ZV_MATCH_FLOAT_COMPARE)
#undef ZV_MATCH_FLOAT_COMPARE
  return std::nullopt;
}

// The fused increment and compare for a compare of two locals or of a local and a constant.
std::optional<SpareFused> IncrementCompareFor(std::optional<uint8_t> op, Shape shape) {
#define ZV_MATCH_INC_COMPARE(name, cmp, local_local, local_const)         \
  if (op == static_cast<uint8_t>(Op::name)) {                             \
    return shape == Shape::LocalLocal ? SpareFused::IncLocalLocal_##name  \
                                      : SpareFused::IncLocalConst_##name; \
  }
  ZV_INC_COMPARES(ZV_MATCH_INC_COMPARE)
#undef ZV_MATCH_INC_COMPARE
  return std::nullopt;
}

// The index in ZV_WIDE_BINOPS of a long or double operation.
std::optional<int> WideOperation(std::optional<uint8_t> op) {
  int index = 0;
#define ZV_MATCH_WIDE(name, type, expr)                   \
  if (op == static_cast<uint8_t>(Op::name)) return index; \
  ++index;
  ZV_WIDE_BINOPS(ZV_MATCH_WIDE)
#undef ZV_MATCH_WIDE
  return std::nullopt;
}

std::optional<WideFused> WideShift(std::optional<uint8_t> op) {
#define ZV_MATCH_SHIFT(name, expr) \
  if (op == static_cast<uint8_t>(Op::name)) return WideFused::LocalLocal_##name;
  ZV_WIDE_SHIFTS(ZV_MATCH_SHIFT)
#undef ZV_MATCH_SHIFT
  return std::nullopt;
}

bool IsWideElementLoad(std::optional<uint8_t> op) {
  return op == static_cast<uint8_t>(Op::laload) || op == static_cast<uint8_t>(Op::daload);
}

// A long or double form at pos in an image with Java's numbers (WideFused): its operands in f
// and its length. The words a long or double holds are moved and computed on as its operation
// reads them, whichever of lload and dload (or lstore and dstore) moved them, as the plain
// instructions do.
std::optional<WideFused> FuseWide(const Decoder& d, size_t pos, FusedOperands& f, size_t& length) {
  const auto shaped = [&](WideShape shape, int op, size_t end) {
    length = end - pos;
    return std::optional<WideFused>(WideForm(shape, op));
  };
  if (const auto first = d.WideLocalLoad(pos)) {
    const size_t next = pos + first->length;
    f.a = static_cast<int8_t>(first->value);
    if (const auto second = d.WideLocalLoad(next)) {
      const size_t third = next + second->length;
      const auto op = WideOperation(d.Opcode(third, 1));
      if (!op) return std::nullopt;
      f.b = static_cast<int8_t>(second->value);
      if (const auto store = d.WideLocalStore(third + 1)) {
        f.c = static_cast<int8_t>(store->value);
        return shaped(WideShape::LocalLocalStore, *op, third + 1 + store->length);
      }
      return shaped(WideShape::LocalLocal, *op, third + 1);
    }
    if (const auto count = d.LocalLoad(next)) {
      const size_t third = next + count->length;
      const auto shift = WideShift(d.Opcode(third, 1));
      if (!shift) return std::nullopt;
      f.b = static_cast<int8_t>(count->value);
      length = third + 1 - pos;
      return shift;
    }
    if (const auto constant = d.WideConst(next)) {
      const size_t third = next + constant->length;
      const auto op = WideOperation(d.Opcode(third, 1));
      const auto store = d.WideLocalStore(third + 1);
      if (!op || !store) return std::nullopt;
      f.above[0] = constant->words[0];
      f.above[1] = constant->words[1];
      f.c = static_cast<int8_t>(store->value);
      return shaped(WideShape::LocalConstStore, *op, third + 1 + store->length);
    }
    const auto op = WideOperation(d.Opcode(next, 1));
    if (!op) return std::nullopt;
    if (const auto store = d.WideLocalStore(next + 1)) {
      f.c = static_cast<int8_t>(store->value);
      return shaped(WideShape::LocalStore, *op, next + 1 + store->length);
    }
    return shaped(WideShape::Local, *op, next + 1);
  }
  if (const auto constant = d.WideConst(pos)) {
    const size_t next = pos + constant->length;
    const auto op = WideOperation(d.Opcode(next, 1));
    if (!op) return std::nullopt;
    f.above[0] = constant->words[0];
    f.above[1] = constant->words[1];
    return shaped(WideShape::Const, *op, next + 1);
  }
  if (const auto op = WideOperation(d.Opcode(pos, 1))) {
    if (const auto store = d.WideLocalStore(pos + 1)) {
      f.c = static_cast<int8_t>(store->value);
      return shaped(WideShape::Store, *op, pos + 1 + store->length);
    }
    const auto element = d.Opcode(pos + 1, 1);
    if (element == static_cast<uint8_t>(Op::lastore) ||
        element == static_cast<uint8_t>(Op::dastore)) {
      return shaped(WideShape::ElementStore, *op, pos + 2);
    }
    return std::nullopt;
  }
  // An element of an array in a local or a one-word static, at an index in a local.
  size_t next = pos;
  WideFused form = WideFused::LocalElement;
  if (const auto array = d.LocalLoad(pos)) {
    f.a = static_cast<int8_t>(array->value);
    next = pos + array->length;
  } else if (d.Opcode(pos, 3) == static_cast<uint8_t>(Op::getstatic)) {
    const auto k = static_cast<uint16_t>(d.SignedHalf(pos + 1));
    if ((k >> kFieldKindShift) > static_cast<uint16_t>(FieldKind::kReference)) return std::nullopt;
    f.value = k & kFieldIndexMask;
    form = WideFused::StaticElement;
    next = pos + 3;
  } else {
    return std::nullopt;
  }
  const auto index = d.LocalLoad(next);
  if (!index) return std::nullopt;
  f.b = static_cast<int8_t>(index->value);
  next += index->length;
  if (form == WideFused::StaticElement && d.Opcode(next, 1) == static_cast<uint8_t>(Op::dup2)) {
    form = WideFused::StaticElementDup;
    ++next;
  }
  if (!IsWideElementLoad(d.Opcode(next, 1))) return std::nullopt;
  length = next + 1 - pos;
  return form;
}

void SetConstant(const Decoder& d, FusedOperands& f, const Piece& constant) {
  f.constant = static_cast<Word>(constant.value);
  f.value = d.Model().Int(f.constant);
  f.above_count = constant.above_count;
  f.above[0] = constant.above[0];
  f.above[1] = constant.above[1];
}

// iinc, a local load, a local load or a constant, and a compare and branch: the closing of a
// counted loop.
template <typename Fuse>
void FuseIncrementCompare(const Decoder& d, size_t pos, FusedOperands& f, Fuse fuse) {
  const auto first = d.LocalLoad(pos + 3);
  if (!first) return;
  const size_t next = pos + 3 + first->length;
  std::optional<Piece> second = d.LocalLoad(next);
  const Shape shape = second ? Shape::LocalLocal : Shape::LocalConst;
  if (!second) second = d.ConstPush(next);
  if (!second || second->above_count != 0) return;
  const size_t branch = next + second->length;
  const auto op = IncrementCompareFor(d.Opcode(branch, 3), shape);
  if (!op || !d.BranchInside(branch)) return;
  f.c = d.SignedByte(pos + 1);
  f.step = d.SignedByte(pos + 2);
  f.a = static_cast<int8_t>(first->value);
  if (shape == Shape::LocalLocal) {
    f.b = static_cast<int8_t>(second->value);
  } else {
    SetConstant(d, f, *second);
  }
  f.target = d.BranchTarget(branch);
  f.backward = f.target <= static_cast<int32_t>(branch);
  fuse(*op, branch + 3 - pos);
}

std::optional<ChainOp> ChainOperation(std::optional<uint8_t> op) {
  if (op == static_cast<uint8_t>(Op::fadd)) return ChainOp::Add;
  if (op == static_cast<uint8_t>(Op::fsub)) return ChainOp::Subtract;
  if (op == static_cast<uint8_t>(Op::fmul)) return ChainOp::Multiply;
  return std::nullopt;
}

// A float chain at pos (see FusedOperands): operands that are locals or one constant, float
// additions, subtractions and multiplications each on the result so far, then a local store
// (after two operations or more: one is a shape of its own) or an operand, a float compare and
// a branch. Fills f only when the whole chain is there.
std::optional<SpareFused> FuseFloatChain(const Decoder& d, size_t pos, FusedOperands& out,
                                         size_t& length) {
  FusedOperands f;
  // The constant operand's position, 0 to 4 (kChainCompared), if there is one.
  std::optional<int> constant_at;
  // Notes the operand at p as the one at position k; its length, or 0 when there is none.
  const auto operand = [&](size_t p, int k) -> size_t {
    int8_t* const index[] = {&f.a, &f.b, &f.c, &f.step, &f.d};
    if (const auto local = d.LocalLoad(p)) {
      *index[k] = static_cast<int8_t>(local->value);
      return local->length;
    }
    const auto constant = d.ConstPush(p);
    if (!constant || constant_at) return 0;
    constant_at = k;
    f.constant = static_cast<Word>(constant->value);
    f.value = static_cast<int32_t>(d.Model().Pattern(f.constant));
    f.above_count = constant->above_count;
    f.above[0] = constant->above[0];
    f.above[1] = constant->above[1];
    return constant->length;
  };
  size_t p = pos;
  const size_t first = operand(p, 0);
  if (first == 0) return std::nullopt;
  p += first;
  int count = 0;
  while (count < 3) {
    const FusedOperands before = f;
    const std::optional<int> constant_before = constant_at;
    const size_t next = operand(p, count + 1);
    const auto op = next != 0 ? ChainOperation(d.Opcode(p + next, 1)) : std::nullopt;
    if (!op) {
      f = before;
      constant_at = constant_before;
      break;
    }
    f.chain_ops |= static_cast<uint8_t>(static_cast<uint8_t>(*op) << (2 * count));
    ++count;
    p += next + 1;
  }
  if (count == 0) return std::nullopt;
  if (const auto store = d.LocalStore(p)) {
    if (count < 2) return std::nullopt;
    f.d = static_cast<int8_t>(store->value);
    length = p + store->length - pos;
  } else {
    const size_t compared = operand(p, kChainCompared);
    if (compared == 0 || !d.Opcode(p + compared, 1) || !IsFloatCompare(*d.Opcode(p + compared, 1)))
      return std::nullopt;
    const size_t branch = p + compared + 1;
    const auto cond = d.Opcode(branch, 3);
    if (!cond || *cond < static_cast<uint8_t>(Op::ifeq) || *cond > static_cast<uint8_t>(Op::ifle) ||
        !d.BranchInside(branch)) {
      return std::nullopt;
    }
    f.chain_end = static_cast<uint8_t>(1 + *cond - static_cast<uint8_t>(Op::ifeq));
    f.unordered = *d.Opcode(p + compared, 1) == static_cast<uint8_t>(Op::fcmpl) ? -1 : 1;
    f.target = d.BranchTarget(branch);
    f.backward = f.target <= static_cast<int32_t>(branch);
    length = branch + 3 - pos;
  }
  f.chain_highest = std::max({f.a, f.b, f.c, f.step, f.d});
  // The variant that has this shape, if there is one.
  const ChainEnd end = f.chain_end == 0 ? ChainEnd::Store : ChainEnd::Compare;
  ChainConstant constant = ChainConstant::None;
  if (constant_at == 0) {
    constant = ChainConstant::First;
  } else if (constant_at == count) {
    constant = ChainConstant::Last;
  } else if (constant_at == kChainCompared) {
    constant = ChainConstant::Compared;
  } else if (constant_at) {
    return std::nullopt;
  }
  const int cond = static_cast<int>(f.chain_end) - 1;
  // The fixed chains' numbers are long instructions with Java's numbers: the general shapes run
  // them there.
#define ZV_MATCH_FIXED_CHAIN(spare, n, where, how, op0, op1, op2, fixed_cond)                  \
  if (!d.Java() && count == (n) && constant == ChainConstant::where && end == ChainEnd::how && \
      f.chain_ops == FixedChainOps(n, ChainOp::op0, ChainOp::op1, ChainOp::op2) &&             \
      ((fixed_cond) < 0 || cond == (fixed_cond))) {                                            \
    out = f;                                                                                   \
    return SpareFused::FixedChain_##spare;                                                     \
  }
  ZV_FIXED_FLOAT_CHAINS(ZV_MATCH_FIXED_CHAIN)
#undef ZV_MATCH_FIXED_CHAIN
#define ZV_MATCH_CHAIN(spare, n, where, how)                                      \
  if (count == (n) && constant == ChainConstant::where && end == ChainEnd::how) { \
    out = f;                                                                      \
    return SpareFused::Chain_##spare;                                             \
  }
  ZV_FLOAT_CHAINS(ZV_MATCH_CHAIN)
#undef ZV_MATCH_CHAIN
  return std::nullopt;
}

// The compare of a fused compare-and-branch or increment-and-compare, as its index in
// ZV_COMPARES, whether it compares with a local, and whether an iinc comes first.
struct CompareForm {
  uint8_t index;
  bool with_local;
  bool increments;
};
std::optional<CompareForm> CompareOf(uint8_t dispatch) {
  const int first = static_cast<int>(Fused::LocalLocal_if_icmpeq);
  const int n = dispatch - first;
  if (n >= 0 && n < 12) return CompareForm{static_cast<uint8_t>(n / 2), n % 2 == 0, false};
  uint8_t index = 0;
#define ZV_MATCH_INC(name, cmp, local_local, local_const)                 \
  if (dispatch == static_cast<uint8_t>(SpareFused::IncLocalLocal_##name)) \
    return CompareForm{index, true, true};                                \
  if (dispatch == static_cast<uint8_t>(SpareFused::IncLocalConst_##name)) \
    return CompareForm{index, false, true};                               \
  ++index;
  ZV_INC_COMPARES(ZV_MATCH_INC)
#undef ZV_MATCH_INC
  return std::nullopt;
}

// A store loop (see StoreLoop) whose element store the dispatch copy has fused at pos, its
// step and its compare fused right after it.
std::optional<StoreLoop> FindStoreLoop(const Numbers& numbers, const std::vector<uint8_t>& dispatch,
                                       const std::vector<FusedOperands>& operands, size_t pos) {
  const int store = dispatch[pos] - static_cast<int>(Fused::LocalLocalConst_iastore);
  if (store < 0 || store >= 6) return std::nullopt;
  const size_t size = operands.size();
  const FusedOperands& s = operands[pos];
  StoreLoop loop;
  loop.array = s.a;
  loop.counter = s.b;
  const int8_t k = s.b;
  constexpr uint8_t kSizes[] = {4, 1, 2};
  loop.element_size = kSizes[store % 3];
  loop.value_is_local = store >= 3;
  loop.value_local = s.c;
  loop.value = s.constant;
  if (s.a == k || (loop.value_is_local && s.c == k)) return std::nullopt;
  const size_t step_at = pos + s.length;
  if (step_at >= size) return std::nullopt;
  const FusedOperands& step = operands[step_at];
  const uint8_t step_form = dispatch[step_at];
  // The compare that closes the loop: at step_at itself after an iinc, else after the step.
  size_t compare_at = step_at;
  const auto step_compare = CompareOf(step_form);
  if (step_compare && step_compare->increments) {
    if (step.c != k) return std::nullopt;
    loop.step = numbers.IntWord(static_cast<uint32_t>(int32_t{step.step}));
  } else {
    const int add = step_form - static_cast<int>(Fused::LocalLocal_iadd_store);
    if (add < 0 || add >= 4 || step.a != k || step.c != k) return std::nullopt;
    loop.step_is_local = add < 2;
    loop.subtract = add % 2 == 1;
    loop.step_local = step.b;
    loop.step = step.constant;
    if (loop.step_is_local && step.b == k) return std::nullopt;
    compare_at = step_at + step.length;
    if (compare_at >= size) return std::nullopt;
  }
  const FusedOperands& compare = operands[compare_at];
  const auto form = CompareOf(dispatch[compare_at]);
  if (!form || (compare_at != step_at && form->increments) || compare.a != k ||
      compare.target != static_cast<int32_t>(pos)) {
    return std::nullopt;
  }
  loop.compare = form->index;
  loop.bound_is_local = form->with_local;
  loop.bound_local = compare.b;
  loop.bound = compare.constant;
  if (loop.bound_is_local && compare.b == k) return std::nullopt;
  const size_t end = compare_at + compare.length;
  if (end - pos > 255) return std::nullopt;
  loop.length = static_cast<uint8_t>(end - pos);
  loop.highest = std::max({loop.array, k, loop.value_is_local ? loop.value_local : k,
                           loop.step_is_local ? loop.step_local : k,
                           loop.bound_is_local ? loop.bound_local : k});
  return loop;
}

}  // namespace

Superinstructions FindSuperinstructions(const uint8_t* code, size_t size, size_t sentinel,
                                        NumberModel model, std::span<const uint32_t> numbers) {
  Superinstructions found;
  std::vector<uint8_t>& dispatch = found.dispatch;
  std::vector<FusedOperands>& operands = found.operands;
  dispatch.assign(size + sentinel, kDispatchUnsupported);
  operands.assign(size, FusedOperands{});
  const bool java = model == NumberModel::kJava;
  const Decoder d(code, size, Numbers{java}, numbers);
  const std::array<OpInfo, 256>& table = OpTableFor(model);
  for (size_t pos = 0; pos < size; ++pos) {
    const bool unsupported =
        code[pos] >= kDispatchedOpcodes || table[code[pos]].kind == OperandKind::Unsupported;
    dispatch[pos] = unsupported ? kDispatchUnsupported
                    : java      ? JavaDispatchFormOf(code[pos])
                                : DispatchFormOf(code[pos]);
    FusedOperands& f = operands[pos];
    auto fuse = [&](auto op, size_t length) {
      dispatch[pos] = static_cast<uint8_t>(op);
      f.length = static_cast<uint8_t>(length);
    };

    if (size_t length = 0; java) {
      FusedOperands wide;
      if (const auto form = FuseWide(d, pos, wide, length)) {
        f = wide;
        f.wide = *form;
        fuse(JavaWideNumber(*form), length);
        continue;
      }
    }

    if (size_t length = 0; const auto chain = FuseFloatChain(d, pos, f, length)) {
      fuse(*chain, length);
      continue;
    }

    if (const auto first = d.LocalLoad(pos)) {
      const size_t next = pos + first->length;
      f.a = static_cast<int8_t>(first->value);
      // With Java's numbers a field operand carries its kind in bits 14..15: a one-word field
      // (a number or a reference) reads as on the device, a two-word one is not fused.
      const auto field = d.Opcode(next, 3) == static_cast<uint8_t>(Op::getfield)
                             ? std::optional<int16_t>(d.SignedHalf(next + 1))
                             : std::nullopt;
      if (field && (!java || (static_cast<uint16_t>(*field) >> kFieldKindShift) <=
                                 static_cast<uint16_t>(FieldKind::kReference))) {
        f.value = java ? static_cast<uint16_t>(*field) & kFieldIndexMask : *field;
        fuse(SpareFused::LocalGetfield, next + 3 - pos);
      } else if (const auto second = d.LocalLoad(next)) {
        const size_t third = next + second->length;
        f.b = static_cast<int8_t>(second->value);
        const auto op = d.Opcode(third, 1);
        const auto branch = d.Opcode(third, 3);
        const auto store = d.LocalStore(third + 1);
        const auto value_local = d.LocalLoad(third);
        const auto value_const = d.ConstPush(third);
        if (AddOrSubtract(op) && store) {
          f.c = static_cast<int8_t>(store->value);
          fuse(static_cast<Fused>(static_cast<int>(Fused::LocalLocal_iadd_store) +
                                  *AddOrSubtract(op)),
               third + 1 + store->length - pos);
        } else if (op && BinopFor(*op, Shape::LocalLocal)) {
          fuse(*BinopFor(*op, Shape::LocalLocal), third + 1 - pos);
        } else if (const auto float_op = FloatOperation(op, Operands::LocalLocal,
                                                        store ? Result::Stored : Result::Left)) {
          f.c = static_cast<int8_t>(store ? store->value : 0);
          fuse(*float_op, third + 1 + (store ? store->length : 0) - pos);
        } else if (value_const && value_const->above_count == 0 &&
                   ElementStore(d, d.Opcode(third + value_const->length, 1))) {
          SetConstant(d, f, *value_const);
          fuse(static_cast<Fused>(static_cast<int>(Fused::LocalLocalConst_iastore) +
                                  *ElementStore(d, d.Opcode(third + value_const->length, 1))),
               third + value_const->length + 1 - pos);
        } else if (value_local && ElementStore(d, d.Opcode(third + value_local->length, 1))) {
          f.c = static_cast<int8_t>(value_local->value);
          fuse(static_cast<Fused>(static_cast<int>(Fused::LocalLocalLocal_iastore) +
                                  *ElementStore(d, d.Opcode(third + value_local->length, 1))),
               third + value_local->length + 1 - pos);
        } else if (branch && CompareFor(*branch, Shape::LocalLocal) && d.BranchInside(third)) {
          f.target = d.BranchTarget(third);
          f.backward = f.target <= static_cast<int32_t>(third);
          fuse(*CompareFor(*branch, Shape::LocalLocal), third + 3 - pos);
        } else if (op && (*op == static_cast<uint8_t>(Op::iaload) ||
                          *op == static_cast<uint8_t>(Op::aaload) ||
                          (java && *op == static_cast<uint8_t>(Op::faload)))) {
          fuse(Fused::LocalLocal_iaload, third + 1 - pos);
        } else if (op && *op == static_cast<uint8_t>(Op::baload)) {
          fuse(Fused::LocalLocal_baload, third + 1 - pos);
        } else {
          fuse(Fused::LocalLocal, third - pos);
        }
      } else if (const auto constant = d.ConstPush(next)) {
        const size_t third = next + constant->length;
        SetConstant(d, f, *constant);
        const auto op = d.Opcode(third, 1);
        const auto branch = d.Opcode(third, 3);
        const auto store = d.LocalStore(third + 1);
        // A folded constant that leaves words above its slot goes only into the shapes that
        // write them: the operations and the plain pair.
        const bool shallow = constant->above_count == 0;
        const auto zero_branch = d.Opcode(third + 1, 3);
        if (shallow && op == static_cast<uint8_t>(Op::iand) &&
            (zero_branch == static_cast<uint8_t>(Op::ifeq) ||
             zero_branch == static_cast<uint8_t>(Op::ifne)) &&
            d.BranchInside(third + 1)) {
          f.target = d.BranchTarget(third + 1);
          f.backward = f.target <= static_cast<int32_t>(third + 1);
          fuse(zero_branch == static_cast<uint8_t>(Op::ifeq) ? SpareFused::LocalConst_iand_ifeq
                                                             : SpareFused::LocalConst_iand_ifne,
               third + 4 - pos);
        } else if (shallow && AddOrSubtract(op) && store) {
          f.c = static_cast<int8_t>(store->value);
          fuse(static_cast<Fused>(static_cast<int>(Fused::LocalConst_iadd_store) +
                                  *AddOrSubtract(op)),
               third + 1 + store->length - pos);
        } else if (op && BinopFor(*op, Shape::LocalConst)) {
          fuse(*BinopFor(*op, Shape::LocalConst), third + 1 - pos);
        } else if (shallow && branch && CompareFor(*branch, Shape::LocalConst) &&
                   d.BranchInside(third)) {
          f.target = d.BranchTarget(third);
          f.backward = f.target <= static_cast<int32_t>(third);
          fuse(*CompareFor(*branch, Shape::LocalConst), third + 3 - pos);
        } else {
          fuse(Fused::LocalConst, third - pos);
        }
      } else if (const auto float_op =
                     FloatOperation(d.Opcode(next, 1), Operands::Local,
                                    d.LocalStore(next + 1) ? Result::Stored : Result::Left)) {
        const auto store = d.LocalStore(next + 1);
        f.c = static_cast<int8_t>(store ? store->value : 0);
        fuse(*float_op, next + 1 + (store ? store->length : 0) - pos);
      }
    } else if (const auto cond = FloatCompareBranch(d.Opcode(pos + 1, 3));
               IsFloatCompare(code[pos]) && cond && d.BranchInside(pos + 1)) {
      f.target = d.BranchTarget(pos + 1);
      f.backward = f.target <= static_cast<int32_t>(pos + 1);
      f.unordered = code[pos] == static_cast<uint8_t>(Op::fcmpl) ? -1 : 1;
      fuse(*cond, 4);
    } else if (const auto inc = d.Opcode(pos, 3); inc == static_cast<uint8_t>(Op::iinc)) {
      FuseIncrementCompare(d, pos, f, fuse);
    } else if (const auto constant = d.ConstPush(pos)) {
      const size_t next = pos + constant->length;
      SetConstant(d, f, *constant);
      const auto op = d.Opcode(next, 1);
      // A constant compared for equality takes a long load's number with Java's numbers.
      const auto compare = FloatCompareBranch(d.Opcode(next + 1, 3), WithConstant::Yes);
      if (op && BinopFor(*op, Shape::Const)) {
        fuse(*BinopFor(*op, Shape::Const), next + 1 - pos);
      } else if (op && IsFloatCompare(*op) && compare && d.BranchInside(next + 1) &&
                 !(java && *compare == SpareFused::ConstFloatCompare_ifeq)) {
        f.value = static_cast<int32_t>(d.Model().Pattern(f.constant));
        f.unordered = *op == static_cast<uint8_t>(Op::fcmpl) ? -1 : 1;
        f.target = d.BranchTarget(next + 1);
        f.backward = f.target <= static_cast<int32_t>(next + 1);
        fuse(*compare, next + 4 - pos);
      } else if (const auto local = d.LocalLoad(next);
                 local && constant->above_count == 0 &&
                 d.Opcode(next + local->length, 1) == static_cast<uint8_t>(Op::fmul)) {
        f.a = static_cast<int8_t>(local->value);
        f.value = static_cast<int32_t>(d.Model().Pattern(f.constant));
        fuse(SpareFused::ConstLocal_fmul, next + local->length + 1 - pos);
      } else if (constant->length > d.SinglePush(pos)->length) {
        fuse(Fused::Folded, next - pos);
      }
    }
  }
  // Pairs of fused forms that run as one: two squares stored one after the other, whose first
  // record takes the second's local and store (b and d), and two field reads of locals, whose
  // first record takes the second's local and field (b and constant); each with the length of
  // both.
  const auto is = [&](size_t pos, SpareFused form) {
    return dispatch[pos] == static_cast<uint8_t>(form);
  };
  const auto square = [&](size_t pos) {
    return is(pos, SpareFused::LocalLocal_fmul_store) && operands[pos].a == operands[pos].b;
  };
  for (size_t pos = 0; pos < size; ++pos) {
    FusedOperands& f = operands[pos];
    const size_t next = pos + f.length;
    if (f.length == 0 || next >= size || f.length + operands[next].length > 255) continue;
    const FusedOperands& second = operands[next];
    // Two squares' number is a long remainder with Java's numbers: each square runs alone there.
    if (square(pos) && square(next) && !java) {
      f.b = second.a;
      f.d = second.c;
      dispatch[pos] = static_cast<uint8_t>(SpareFused::Squares);
    } else if (is(pos, SpareFused::LocalGetfield) && is(next, SpareFused::LocalGetfield)) {
      f.b = second.a;
      f.constant = static_cast<Word>(second.value);
      dispatch[pos] = static_cast<uint8_t>(SpareFused::FieldPair);
    } else {
      continue;
    }
    f.length = static_cast<uint8_t>(f.length + second.length);
  }
  for (size_t pos = 0; pos < size; ++pos) {
    if (auto loop = FindStoreLoop(d.Model(), dispatch, operands, pos)) {
      operands[pos] = FusedOperands{};
      operands[pos].value = static_cast<int32_t>(found.loops.size());
      operands[pos].length = loop->length;
      dispatch[pos] = static_cast<uint8_t>(SpareFused::StoreLoop);
      found.loops.push_back(*loop);
    }
  }
  // With Java's numbers a fused form whose device number is a real instruction there moves.
  if (java) {
    for (size_t pos = 0; pos < size; ++pos) {
      if (operands[pos].length != 0) dispatch[pos] = JavaFusedNumber(dispatch[pos]);
    }
  }
  return found;
}

}  // namespace vm
