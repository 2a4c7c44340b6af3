// Types a Java-model method's words by an abstract run over its code.
#include "vm/slot_maps.h"

#include <algorithm>
#include <optional>

#include "vm/errors.h"
#include "vm/image.h"
#include "vm/opcodes.h"

namespace vm {
namespace {

// Runs each method's code over word kinds instead of values and keeps the result as reference
// bitmaps. Build cuts the image's code into methods and hands each to a MethodTyper, whose
// constructor follows the paths from offset 0 through a work list: Step applies one instruction to
// a copied state, and Merge joins the outcome into each successor's state until nothing changes.
// Build then packs the states at marked and reached offsets into shared arrays, which Find
// searches by method and offset. Code that breaks a typing rule ends in Invalid.
[[noreturn]] void Invalid() {
  RaiseError(ErrorIndex::kInvalidImage);
}

// kUnknown stands for a local that has no kind yet or whose kind differs between paths. Operand
// words never carry it, since loads push the kind their opcode names.
enum Kind : uint8_t { kNumber, kReference, kUnknown };

// One Kind per word, so a long or double fills two neighbouring entries. The top of the operand
// stack is the back of its vector.
struct State {
  std::vector<uint8_t> locals;
  std::vector<uint8_t> stack;
};

// Operands are big-endian: bytes 01 02 give 258.
uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
// Takes the same 16 bits as signed, for branch offsets: bytes FF FD give -3.
int16_t S16(const uint8_t* p) {
  return static_cast<int16_t>(U16(p));
}

// Words a field or static instruction moves, by its operand's kind bits; nullopt for kind 3.
std::optional<std::pair<int, Kind>> FieldKind(uint16_t operand) {
  // The top two bits choose the case: 0x4005 gives 1, one reference word, and 0x8005 gives 2, two
  // number words.
  switch (operand >> 14) {
    case 0:
      return std::pair{1, kNumber};
    case 1:
      return std::pair{1, kReference};
    case 2:
      return std::pair{2, kNumber};
    default:
      return std::nullopt;
  }
}

// Types one method; keeps the states of the points a collection can find it at.
class MethodTyper {
 public:
  MethodTyper(const CImage& image, uint32_t method, uint32_t code_end)
      : image_(image),
        info_(image.Method(method)),
        code_(image.Data() + info_.code),
        length_(code_end - info_.code),
        states_(length_, -1),
        points_(length_, false) {
    // Arguments fill the first locals, so this check keeps the loop below inside the vector.
    if (info_.args > info_.locals) Invalid();
    State entry;
    entry.locals.assign(static_cast<size_t>(info_.locals), kUnknown);
    const CallSignature& signature = image.Java().methods[method];
    for (int i = 0; i < info_.args; ++i)
      entry.locals[static_cast<size_t>(i)] =
          signature.references.Test(static_cast<uint32_t>(i)) ? kReference : kNumber;
    // Offset 0 is marked even when no branch targets it, so that the method's entry keeps a map.
    MarkPoint(0);
    Merge(0, entry);
    // The loop ends because a join only turns locals to kUnknown and never back: an offset is
    // queued once when first reached and at most once more per local. One that is queued twice is
    // just stepped again from its latest state.
    while (!work_.empty()) {
      const uint32_t at = work_.back();
      work_.pop_back();
      Step(at, all_[static_cast<size_t>(states_[at])]);
    }
  }

  // The state before each point that was reached, by offset.
  template <typename Take>
  void ForEachPoint(Take&& take) const {
    for (uint32_t at = 0; at < length_; ++at) {
      // A marked offset may never be reached, such as the one after an interface call that no
      // class answers, and then it has no state. The ascending order of offsets is what lets Find
      // search by halving.
      if (points_[at] && states_[at] >= 0) take(at, all_[static_cast<size_t>(states_[at])]);
    }
  }

 private:
  void MarkPoint(uint32_t at) {
    // Offsets past the end are ignored here, since a call may mark the one after itself; Step and
    // Merge decide whether code may go there.
    if (at < length_) points_[at] = true;
  }

  // Joins a state into the one before `at`; a local whose kinds differ becomes unknown.
  void Merge(int64_t at, const State& state) {
    // The offset is signed and 64 bits wide so that a branch to before the method's start arrives
    // negative instead of wrapping to a large number.
    if (at < 0 || at >= static_cast<int64_t>(length_)) Invalid();
    const auto offset = static_cast<uint32_t>(at);
    if (states_[offset] < 0) {
      states_[offset] = static_cast<int32_t>(all_.size());
      all_.push_back(state);
      work_.push_back(offset);
      return;
    }
    State& known = all_[static_cast<size_t>(states_[offset])];
    // Operand words must agree in count and kind, so paths that meet with a number and a reference
    // on top are refused. Only locals may differ.
    if (known.stack != state.stack) Invalid();
    bool changed = false;
    for (size_t i = 0; i < known.locals.size(); ++i) {
      // A local already unknown is skipped: it cannot change further, and counting it as a change
      // could queue the offset for ever.
      if (known.locals[i] != state.locals[i] && known.locals[i] != kUnknown) {
        known.locals[i] = kUnknown;
        changed = true;
      }
    }
    // The successors were typed from the old kinds, so this offset must be stepped again.
    if (changed) work_.push_back(offset);
  }

  // Takes the state by value: Merge may grow all_ and move its elements, which would leave a
  // reference into it dangling while the instruction is still being applied.
  void Step(uint32_t at, State s) {
    const uint8_t* const p = code_ + at;
    auto& stack = s.stack;
    auto& locals = s.locals;
    auto pop = [&](size_t n) {
      if (stack.size() < n) Invalid();
      stack.resize(stack.size() - n);
    };
    auto push = [&](Kind k, int n = 1) {
      for (int i = 0; i < n; ++i)
        stack.push_back(k);
    };
    // Checks the whole span of words: index 3 with two words needs five locals. An index byte
    // above 127 arrives negative through int8_t and is refused.
    auto local = [&](int n, int words) -> size_t {
      if (n < 0 || n + words > static_cast<int>(locals.size())) Invalid();
      return static_cast<size_t>(n);
    };
    auto store = [&](int n, int words) {
      const size_t first = local(n, words);
      if (stack.size() < static_cast<size_t>(words)) Invalid();
      // The top word goes to the higher local: lstore_1 on a stack ending in x, y puts y in local
      // 2 and x in local 1.
      for (int i = words - 1; i >= 0; --i) {
        locals[first + static_cast<size_t>(i)] = stack.back();
        stack.pop_back();
      }
    };
    auto top = [&](size_t depth) -> uint8_t {
      if (stack.size() <= depth) Invalid();
      return stack[stack.size() - 1 - depth];
    };
    auto call = [&](const CallSignature& signature) {
      pop(signature.references.count);
      const int words = ResultWords(signature.result);
      push(signature.result == ResultKind::kReference ? kReference : kNumber, words);
    };

    const Op op = static_cast<Op>(p[0]);
    // The table's length is a starting value that some cases replace; flows tells whether the next
    // instruction is a successor.
    uint32_t length = kOpTable[p[0]].length;
    bool flows = true;
    switch (op) {
      case Op::nop:
      case Op::checkcast:
        break;
      case Op::aconst_null:
        push(kReference);
        break;
      case Op::iconst_m1:
      case Op::iconst_0:
      case Op::iconst_1:
      case Op::iconst_2:
      case Op::iconst_3:
      case Op::iconst_4:
      case Op::iconst_5:
      case Op::fconst_0:
      case Op::fconst_1:
      case Op::fconst_2:
      case Op::bipush:
      case Op::sipush:
        push(kNumber);
        break;
      case Op::lconst_0:
      case Op::lconst_1:
      case Op::dconst_0:
      case Op::dconst_1:
      case Op::ldc2_w:
        push(kNumber, 2);
        break;
      case Op::ldc:
        push(kReference);
        break;
      case Op::ldc_w:
        // Bit 15 of the operand decides the kind: 0x8001 pushes a number, 0x0001 a reference.
        push((U16(p + 1) & 0x8000) != 0 ? kNumber : kReference);
        break;

      case Op::iload:
      case Op::fload:
        // Called only for its bounds check; the pushed kind follows from the opcode.
        local(static_cast<int8_t>(p[1]), 1);
        push(kNumber);
        break;
      case Op::lload:
      case Op::dload:
        // Set here in place of the table's value: one opcode byte and one index byte.
        length = 2;
        local(static_cast<int8_t>(p[1]), 2);
        push(kNumber, 2);
        break;
      case Op::aload:
        local(static_cast<int8_t>(p[1]), 1);
        push(kReference);
        break;
      case Op::iload_0:
      case Op::iload_1:
      case Op::iload_2:
      case Op::iload_3:
        local(p[0] - static_cast<int>(Op::iload_0), 1);
        push(kNumber);
        break;
      case Op::fload_0:
      case Op::fload_1:
      case Op::fload_2:
      case Op::fload_3:
        local(p[0] - static_cast<int>(Op::fload_0), 1);
        push(kNumber);
        break;
      case Op::lload_0:
      case Op::lload_1:
      case Op::lload_2:
      case Op::lload_3:
        local(p[0] - static_cast<int>(Op::lload_0), 2);
        push(kNumber, 2);
        break;
      case Op::dload_0:
      case Op::dload_1:
      case Op::dload_2:
      case Op::dload_3:
        local(p[0] - static_cast<int>(Op::dload_0), 2);
        push(kNumber, 2);
        break;
      case Op::aload_0:
      case Op::aload_1:
      case Op::aload_2:
      case Op::aload_3:
        local(p[0] - static_cast<int>(Op::aload_0), 1);
        push(kReference);
        break;

      case Op::istore:
      case Op::fstore:
      case Op::astore:
        store(static_cast<int8_t>(p[1]), 1);
        break;
      case Op::lstore:
      case Op::dstore:
        length = 2;
        store(static_cast<int8_t>(p[1]), 2);
        break;
      case Op::istore_0:
      case Op::istore_1:
      case Op::istore_2:
      case Op::istore_3:
        store(p[0] - static_cast<int>(Op::istore_0), 1);
        break;
      case Op::fstore_0:
      case Op::fstore_1:
      case Op::fstore_2:
      case Op::fstore_3:
        store(p[0] - static_cast<int>(Op::fstore_0), 1);
        break;
      case Op::astore_0:
      case Op::astore_1:
      case Op::astore_2:
      case Op::astore_3:
        store(p[0] - static_cast<int>(Op::astore_0), 1);
        break;
      case Op::lstore_0:
      case Op::lstore_1:
      case Op::lstore_2:
      case Op::lstore_3:
        store(p[0] - static_cast<int>(Op::lstore_0), 2);
        break;
      case Op::dstore_0:
      case Op::dstore_1:
      case Op::dstore_2:
      case Op::dstore_3:
        store(p[0] - static_cast<int>(Op::dstore_0), 2);
        break;
      case Op::iinc:
        // The local is a number afterwards, even where joined paths had left it unknown.
        locals[local(static_cast<int8_t>(p[1]), 1)] = kNumber;
        break;

      case Op::iaload:
      case Op::faload:
      case Op::baload:
      case Op::caload:
      case Op::saload:
        pop(2);
        push(kNumber);
        break;
      case Op::laload:
      case Op::daload:
        pop(2);
        push(kNumber, 2);
        break;
      case Op::aaload:
        pop(2);
        push(kReference);
        break;
      case Op::iastore:
      case Op::fastore:
      case Op::aastore:
      case Op::bastore:
      case Op::castore:
      case Op::sastore:
        pop(3);
        break;
      case Op::lastore:
      case Op::dastore:
        pop(4);
        break;

      case Op::pop:
        pop(1);
        break;
      case Op::pop2:
        pop(2);
        break;
      case Op::dup:
        push(static_cast<Kind>(top(0)));
        break;
      // The kinds are read before the pop removes them. A reference under a number becomes number,
      // reference, number.
      case Op::dup_x1: {
        const uint8_t a = top(0), b = top(1);
        pop(2);
        stack.insert(stack.end(), {a, b, a});
        break;
      }
      case Op::dup_x2: {
        const uint8_t a = top(0), b = top(1), c = top(2);
        pop(3);
        stack.insert(stack.end(), {a, c, b, a});
        break;
      }
      case Op::dup2: {
        const uint8_t a = top(0), b = top(1);
        stack.insert(stack.end(), {b, a});
        break;
      }
      case Op::dup2_x1: {
        const uint8_t a = top(0), b = top(1), c = top(2);
        pop(3);
        stack.insert(stack.end(), {b, a, c, b, a});
        break;
      }
      // With a on top, d c b a becomes b a d c b a: the upper pair is copied beneath the lower
      // one.
      case Op::dup2_x2: {
        const uint8_t a = top(0), b = top(1), c = top(2), d = top(3);
        pop(4);
        stack.insert(stack.end(), {b, a, d, c, b, a});
        break;
      }
      case Op::swap: {
        const uint8_t a = top(0), b = top(1);
        pop(2);
        stack.insert(stack.end(), {a, b});
        break;
      }

      case Op::iadd:
      case Op::isub:
      case Op::imul:
      case Op::idiv:
      case Op::irem:
      case Op::ishl:
      case Op::ishr:
      case Op::iushr:
      case Op::iand:
      case Op::ior:
      case Op::ixor:
      case Op::fadd:
      case Op::fsub:
      case Op::fmul:
      case Op::fdiv:
      case Op::frem:
      case Op::fcmpl:
      case Op::fcmpg:
        pop(2);
        push(kNumber);
        break;
      case Op::ladd:
      case Op::lsub:
      case Op::lmul:
      case Op::ldiv:
      case Op::lrem:
      case Op::land:
      case Op::lor:
      case Op::lxor:
      case Op::dadd:
      case Op::dsub:
      case Op::dmul:
      case Op::ddiv:
      case Op::drem:
        pop(4);
        push(kNumber, 2);
        break;
      // The shift count is a single word, so three words go: one for the count and two for the
      // value.
      case Op::lshl:
      case Op::lshr:
      case Op::lushr:
        pop(3);
        push(kNumber, 2);
        break;
      case Op::ineg:
      case Op::fneg:
      case Op::i2f:
      case Op::f2i:
      case Op::i2b:
      case Op::i2c:
      case Op::i2s:
        pop(1);
        push(kNumber);
        break;
      case Op::lneg:
      case Op::dneg:
      case Op::l2d:
      case Op::d2l:
        pop(2);
        push(kNumber, 2);
        break;
      case Op::i2l:
      case Op::i2d:
      case Op::f2l:
      case Op::f2d:
        pop(1);
        push(kNumber, 2);
        break;
      case Op::l2i:
      case Op::l2f:
      case Op::d2i:
      case Op::d2f:
        pop(2);
        push(kNumber);
        break;
      case Op::lcmp:
      case Op::dcmpl:
      case Op::dcmpg:
        pop(4);
        push(kNumber);
        break;

      case Op::ifeq:
      case Op::ifne:
      case Op::iflt:
      case Op::ifge:
      case Op::ifgt:
      case Op::ifle:
      case Op::ifnull:
      case Op::ifnonnull:
        // Popped before Branch, so that the target and the next instruction both see the stack
        // without the tested word.
        pop(1);
        Branch(at, S16(p + 1), s);
        break;
      case Op::if_icmpeq:
      case Op::if_icmpne:
      case Op::if_icmplt:
      case Op::if_icmpge:
      case Op::if_icmpgt:
      case Op::if_icmple:
      case Op::if_acmpeq:
      case Op::if_acmpne:
        pop(2);
        Branch(at, S16(p + 1), s);
        break;
      case Op::goto_:
        Branch(at, S16(p + 1), s);
        flows = false;
        break;
      case Op::tableswitch:
        pop(1);
        // Switch merges into the default and case targets itself; the length it returns varies
        // with padding and case count.
        length = Switch(at, s);
        flows = false;
        break;

      case Op::ireturn:
      case Op::lreturn:
      case Op::freturn:
      case Op::dreturn:
      case Op::areturn:
      case Op::return_:
        flows = false;
        break;

      case Op::getstatic:
      case Op::getfield: {
        const auto kind = FieldKind(U16(p + 1));
        if (!kind) Invalid();
        if (op == Op::getfield) pop(1);
        push(kind->second, kind->first);
        break;
      }
      case Op::putstatic:
      case Op::putfield: {
        const auto kind = FieldKind(U16(p + 1));
        if (!kind) Invalid();
        // For a two-word value putfield removes 2 + 1 words, the object lying under the value,
        // while putstatic removes 2.
        pop(static_cast<size_t>(kind->first) + (op == Op::putfield ? 1 : 0));
        break;
      }

      case Op::invokevirtual:
      case Op::invokespecial:
      case Op::invokestatic: {
        const uint16_t reference = U16(p + 1);
        // The map here still counts the arguments. The one after the call comes from the merge at
        // the end of Step, so it counts the result instead.
        MarkPoint(at);
        MarkPoint(at + length);
        // A first operand byte of 16 to 127 means a native, so 0x1000 to 0x7FFF are looked up as
        // native keys. A byte of 128 or more is negative as int8_t and takes the other branch,
        // where the whole operand must be below MethodCount.
        if (static_cast<int8_t>(p[1]) >= 16) {
          const auto found = image_.Java().natives.find(reference);
          if (found == image_.Java().natives.end()) Invalid();
          call(found->second);
        } else {
          if (reference >= image_.MethodCount()) Invalid();
          Invoke(reference, call);
        }
        break;
      }
      case Op::invokeinterface: {
        MarkPoint(at);
        MarkPoint(at + length);
        const uint16_t key = U16(p + 1);
        std::optional<uint16_t> method;
        // The first group that offers the key stands for all of them, as typing needs only a
        // signature: how many words go and what comes back.
        for (size_t g = 0; g < image_.InterfaceGroupCount() && !method; ++g)
          method = image_.InterfaceMethod(static_cast<uint16_t>(g), key);
        // No class offers the key: the call raises an error when it runs.
        if (!method || *method >= image_.MethodCount()) {
          flows = false;
          break;
        }
        Invoke(*method, call);
        break;
      }

      case Op::new_:
        MarkPoint(at);
        push(kReference);
        break;
      case Op::newarray:
      case Op::anewarray:
        // Marked for the state before the pop, so the map still includes the length operand.
        MarkPoint(at);
        pop(1);
        push(kReference);
        break;
      case Op::arraylength:
        pop(1);
        push(kNumber);
        break;

      case Op::jsr:
      case Op::ret:
        // A return address fits none of the three kinds, so subroutines cannot be typed.
        Invalid();

      default:
        // Everything else raises an error when it runs: nothing follows it.
        flows = false;
        break;
    }
    // An instruction with no successor may end exactly at the code's end: with length_ 10, a
    // one-byte return at 9 passes, while a nop there is refused.
    if (flows) {
      if (at + length >= length_) Invalid();  // runs off the method's code
      Merge(at + length, s);
    } else if (at + length > length_) {
      Invalid();
    }
  }

  template <typename Take>
  void Invoke(uint32_t method, Take&& call) {
    const MethodInfo& callee = image_.Method(method);
    const CallSignature& signature = image_.Java().methods[method];
    // The caller pops by the signature's count and the callee's locals are set up by args, so the
    // two must agree.
    if (signature.references.count != static_cast<uint32_t>(callee.args)) Invalid();
    call(signature);
  }

  void Branch(uint32_t at, int16_t offset, const State& s) {
    const int64_t target = int64_t{at} + offset;
    // Clamped to 0 only to fit the unsigned parameter; Merge gets the true target and refuses a
    // negative one.
    MarkPoint(static_cast<uint32_t>(std::max<int64_t>(target, 0)));
    Merge(target, s);
  }

  // A tableswitch: its padding aligns the table to the method entry's 4-byte grid, its offsets
  // are unsigned. Returns the instruction's length.
  uint32_t Switch(uint32_t at, const State& s) {
    const uint32_t distance = (info_.code + at - info_.entry) & 0xFFFF;
    // Skips one to four bytes after the opcode: a distance of 6 leaves remainder 2, so the table
    // starts at at + 3.
    const uint32_t table = at + 1 + (4 - distance % 4);
    if (uint64_t{table} + 12 > length_) Invalid();
    const uint8_t* const t = code_ + table;
    // The table opens with three 4-byte fields: default offset, low and high. Only the lower half
    // of each is read, hence + 6 and + 10.
    const uint32_t low = U16(t + 6), high = U16(t + 10);
    // Low 3 and high 5 give 3 entries, which end 12 + 4 * 3 = 24 bytes past the table's start. A
    // high below low leaves just the default.
    const uint32_t count = high >= low ? high - low + 1 : 0;
    const uint64_t end = uint64_t{table} + 12 + 4 * uint64_t{count};
    if (end > length_) Invalid();
    auto target = [&](const uint8_t* entry) {
      const uint32_t to = at + U16(entry + 2);
      MarkPoint(to);
      Merge(to, s);
    };
    target(t);
    for (uint32_t k = 0; k < count; ++k)
      target(t + 12 + 4 * k);
    return static_cast<uint32_t>(end - at);
  }

  const CImage& image_;
  const MethodInfo& info_;
  const uint8_t* code_;
  uint32_t length_;
  std::vector<int32_t> states_;  // index into all_ by offset, -1 where not reached
  std::vector<State> all_;
  std::vector<bool> points_;
  std::vector<uint32_t> work_;
};

}  // namespace

void SlotMaps::Clear() {
  ranges_.clear();
  entries_.clear();
  bits_.clear();
  locals_.clear();
}

void SlotMaps::Build(const CImage& image) {
  Clear();
  std::vector<uint32_t> starts;
  for (size_t m = 0; m < image.MethodCount(); ++m)
    starts.push_back(image.Method(m).code);
  std::sort(starts.begin(), starts.end());
  for (size_t m = 0; m < image.MethodCount(); ++m) {
    const uint32_t code = image.Method(m).code;
    // Takes the first start beyond this one, so methods that share code get the same end: with
    // starts 100, 100, 180 both methods at 100 end at 180. The last one ends at CodeEnd.
    const auto next = std::upper_bound(starts.begin(), starts.end(), code);
    const uint32_t end = next == starts.end() ? static_cast<uint32_t>(image.CodeEnd()) : *next;
    if (end <= code) Invalid();
    const MethodTyper typer(image, static_cast<uint32_t>(m), end);
    const auto first = static_cast<uint32_t>(entries_.size());
    typer.ForEachPoint([&](uint32_t at, const State& state) {
      const auto words = static_cast<uint32_t>(state.locals.size() + state.stack.size());
      const auto first_byte = static_cast<uint32_t>(bits_.size());
      // Each map starts on a fresh byte, so 10 words take 2 bytes. The new bytes are zero because
      // only references are written below.
      bits_.resize(bits_.size() + (words + 7) / 8, 0);
      uint32_t i = 0;
      for (const auto* part : {&state.locals, &state.stack}) {
        for (const uint8_t kind : *part) {
          // Number and unknown words both leave their bit clear.
          if (kind == kReference)
            bits_[first_byte + (i >> 3)] |= static_cast<uint8_t>(1u << (i & 7));
          ++i;
        }
      }
      entries_.push_back({at, first_byte, words});
    });
    // ranges_ and locals_ gain one element per method in index order, so both are indexed by
    // method number.
    ranges_.emplace_back(first, static_cast<uint32_t>(entries_.size()));
    locals_.push_back(static_cast<uint32_t>(image.Method(m).locals));
  }
}

bool SlotMaps::Find(uint32_t method, uint32_t at, SlotMap* map) const {
  if (method >= ranges_.size()) return false;
  const auto [first, last] = ranges_[method];
  const auto begin = entries_.begin() + first, end = entries_.begin() + last;
  // Finds the first entry at or past the offset, which counts only if it matches exactly; a nearby
  // map would describe another instruction's words.
  const auto found = std::lower_bound(
      begin, end, at, [](const Entry& e, uint32_t offset) { return e.at < offset; });
  if (found == end || found->at != at) return false;
  // The span points into bits_, so it holds only until the next Build or Clear.
  map->bits = std::span<const uint8_t>(bits_).subspan(found->first_byte, (found->words + 7) / 8);
  map->locals = locals_[method];
  map->words = found->words;
  return true;
}

}  // namespace vm
