// Finding superinstructions: each position is decoded on its own, longest sequence first.
#include "vm/fusion.h"

#include <optional>

#include "vm/opcodes.h"

namespace vm {
namespace {

struct Piece {
  int32_t value;  // a local index or a constant word
  uint8_t length;
};

class Decoder {
 public:
  Decoder(const uint8_t* code, size_t size) : code_(code), size_(size) {}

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

  // The word a constant push leaves, exactly as the instruction pushes it.
  std::optional<Piece> ConstPush(size_t pos) const {
    if (!Fits(pos, 1)) return std::nullopt;
    const uint8_t op = code_[pos];
    if (op == 1) return Piece{0, 1};
    if (op == 2) return Piece{-1, 1};
    if (op >= 3 && op <= 8) return Piece{op - 3, 1};
    if (op == 16 && Fits(pos, 2)) return Piece{static_cast<int8_t>(code_[pos + 1]), 2};
    if (op == 17 && Fits(pos, 3)) {
      const int16_t v = static_cast<int16_t>(code_[pos + 1] << 8 | code_[pos + 2]);
      return Piece{static_cast<int32_t>(IntResult(static_cast<uint32_t>(int32_t{v}))), 3};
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

  int32_t BranchTarget(size_t pos) const {
    return static_cast<int32_t>(pos) + static_cast<int16_t>(code_[pos + 1] << 8 | code_[pos + 2]);
  }

 private:
  const uint8_t* code_;
  size_t size_;
};

// The fused opcode for an integer operation following two operands of the given shape.
enum class Shape { Const, LocalLocal, LocalConst };

std::optional<Fused> BinopFor(uint8_t op, Shape shape) {
  int index = 0;
#define ZV_MATCH_BINOP(name, expr)                                              \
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

}  // namespace

void FindSuperinstructions(const uint8_t* code, size_t size, size_t sentinel,
                           std::vector<uint8_t>& dispatch, std::vector<FusedOperands>& operands) {
  dispatch.assign(size + sentinel, kDispatchUnsupported);
  operands.assign(size, FusedOperands{});
  const Decoder d(code, size);
  for (size_t pos = 0; pos < size; ++pos) {
    dispatch[pos] = code[pos] >= kDispatchedOpcodes ? kDispatchUnsupported : code[pos];
    FusedOperands& f = operands[pos];
    auto fuse = [&](Fused op, size_t length) {
      dispatch[pos] = static_cast<uint8_t>(op);
      f.length = static_cast<uint8_t>(length);
    };

    if (const auto first = d.LocalLoad(pos)) {
      const size_t next = pos + first->length;
      f.a = first->value;
      if (const auto second = d.LocalLoad(next)) {
        const size_t third = next + second->length;
        f.b = second->value;
        const auto op = d.Opcode(third, 1);
        const auto branch = d.Opcode(third, 3);
        if (op && BinopFor(*op, Shape::LocalLocal)) {
          fuse(*BinopFor(*op, Shape::LocalLocal), third + 1 - pos);
        } else if (branch && CompareFor(*branch, Shape::LocalLocal) && d.BranchInside(third)) {
          f.target = d.BranchTarget(third);
          f.backward = f.target <= static_cast<int32_t>(third);
          fuse(*CompareFor(*branch, Shape::LocalLocal), third + 3 - pos);
        } else if (op && *op == static_cast<uint8_t>(Op::iaload)) {
          fuse(Fused::LocalLocal_iaload, third + 1 - pos);
        } else if (op && *op == static_cast<uint8_t>(Op::baload)) {
          fuse(Fused::LocalLocal_baload, third + 1 - pos);
        } else {
          fuse(Fused::LocalLocal, third - pos);
        }
      } else if (const auto constant = d.ConstPush(next)) {
        const size_t third = next + constant->length;
        f.constant = static_cast<Word>(constant->value);
        f.value = DecodeInt(f.constant);
        const auto op = d.Opcode(third, 1);
        const auto branch = d.Opcode(third, 3);
        if (op && BinopFor(*op, Shape::LocalConst)) {
          fuse(*BinopFor(*op, Shape::LocalConst), third + 1 - pos);
        } else if (branch && CompareFor(*branch, Shape::LocalConst) && d.BranchInside(third)) {
          f.target = d.BranchTarget(third);
          f.backward = f.target <= static_cast<int32_t>(third);
          fuse(*CompareFor(*branch, Shape::LocalConst), third + 3 - pos);
        } else {
          fuse(Fused::LocalConst, third - pos);
        }
      }
    } else if (const auto constant = d.ConstPush(pos)) {
      const size_t next = pos + constant->length;
      f.constant = static_cast<Word>(constant->value);
      f.value = DecodeInt(f.constant);
      const auto op = d.Opcode(next, 1);
      if (op && BinopFor(*op, Shape::Const)) fuse(*BinopFor(*op, Shape::Const), next + 1 - pos);
    }
  }
}

}  // namespace vm
