// The interpreter loop. One table of labels dispatches every opcode; pc, the stack top and the
// locals base live in locals and are written back (SYNC) before anything that can call out,
// allocate or raise.
//
// Safety without cost on the common path: the image is followed by a sentinel of unsupported
// opcodes, so the fetch needs no bounds check; branch targets, returns and table entries are
// checked where they are taken; the stack top is checked against the storage wherever pc can move
// backwards (a taken backward branch, a call, a return), and the stack's guard words absorb what
// the straight runs in between can do (see stack.h).
#include "vm/interpreter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <type_traits>

#include "heap/heap.h"
#include "vm/errors.h"
#include "vm/fusion.h"
#include "vm/opcodes.h"
#include "vm/stack.h"
#include "vm/value.h"
#include "vm/vm.h"

namespace vm {
namespace {

// Instructions between safe points, counted at calls, returns and backward branches.
constexpr int kSafePointInterval = 4096;
// What a native call counts for towards the next safe point, in instructions.
constexpr int kNativeCallWeight = 64;

constexpr uint32_t kNativeObjectMarker = 0x3C5A7E91u;

inline uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
inline int16_t S16(const uint8_t* p) {
  return static_cast<int16_t>(U16(p));
}

inline Word LoadWord(const uint8_t* p) {
  Word w;
  std::memcpy(&w, p, 4);
  return w;
}
inline void StoreWord(uint8_t* p, Word w) {
  std::memcpy(p, &w, 4);
}
inline void StoreHalf(uint8_t* p, int32_t v) {
  const uint16_t low = static_cast<uint16_t>(v);
  std::memcpy(p, &low, 2);
}

// Element size of a newarray type code; 0 for codes that make no array.
inline uint32_t ElementSize(uint32_t type_code) {
  switch (type_code) {
    case 4:
    case 5:
    case 8:
      return 1;
    case 9:
      return 2;
    case 10:
      return 4;
    default:
      return 0;
  }
}

// Whether a float's word cannot hold it exactly, zero aside: its exponent field is outside 64 to
// 191, or it is 2^-63 itself (whose code means 2.0; it is flushed to zero). Tested on the
// pattern shifted left once, which drops the sign in the same instruction. Hot paths test this
// first and zero only when it holds, so that the common case takes one predicted branch.
inline bool ExponentOutside(float x) {
  return (std::bit_cast<uint32_t>(x) << 1) - 0x40000002u >= 0x7FFFFFFEu;
}

// A store loop's passes (StoreLoop) from one where k is in range: each stores the element,
// steps k, writes it into its local and compares; a branch back counts towards the safe
// point. It stops where the loop ends, where the budget runs out, or before a pass whose
// element is out of range, which the plain instructions then run.
enum class LoopExit : uint8_t { Ended, SafePoint, OutOfRange };
struct LoopRun {
  LoopExit exit;
  int budget;
};
template <class N, uint32_t kSize, int kCompare>
inline LoopRun RunStoreLoop(uint8_t* elements, uint32_t limit, uint32_t bits, Word* counter,
                            uint32_t step, int32_t bound, int budget) {
  int32_t k = N::DecodeInt(*counter);
  for (;;) {
    if (static_cast<uint32_t>(k) >= limit) return {LoopExit::OutOfRange, budget};
    uint8_t* const e = elements + static_cast<uint32_t>(k) * kSize;
    if constexpr (kSize == 1) {
      *e = static_cast<uint8_t>(bits);
    } else if constexpr (kSize == 2) {
      StoreHalf(e, static_cast<int32_t>(bits));
    } else {
      StoreWord(e, bits);
    }
    const Word next = N::IntResult(static_cast<uint32_t>(k) + step);
    *counter = next;
    k = N::DecodeInt(next);
    bool taken;
    if constexpr (kCompare == 0) taken = k == bound;
    if constexpr (kCompare == 1) taken = k != bound;
    if constexpr (kCompare == 2) taken = k < bound;
    if constexpr (kCompare == 3) taken = k >= bound;
    if constexpr (kCompare == 4) taken = k > bound;
    if constexpr (kCompare == 5) taken = k <= bound;
    if (!taken) return {LoopExit::Ended, budget};
    if (--budget <= 0) [[unlikely]] {
      return {LoopExit::SafePoint, budget};
    }
  }
}

// The float a word holds, remembered for the last word stored into or read from each local
// index (-128 to 127, so that the index the code gives addresses the slot directly). Decoding is
// a function of the word alone, so a word equal to the one remembered gives the remembered
// float; the compare is predicted, and the float that the next operation waits on comes from
// the slot instead of the word's load and decoding.
struct FloatMemo {
  Word words[256] = {};  // 0 decodes to +0.0
  float floats[256] = {};

  // The float of w, read from local; a word not remembered is decoded and remembered.
  float Decode(ptrdiff_t local, Word w) {
    if (words[local + 128] == w) [[likely]] {
      return floats[local + 128];
    }
    return Miss(local, w);
  }
  // Out of line, so that the hit path computes nothing for it.
  [[gnu::noinline, gnu::cold]] float Miss(ptrdiff_t local, Word w) {
    const float x = DecodeFloat(w);
    Remember(local, w, x);
    return x;
  }
  // w was stored into the local; x is what the word holds.
  void Remember(ptrdiff_t local, Word w, float x) {
    words[local + 128] = w;
    floats[local + 128] = x;
  }
};

// The word of a float the word holds exactly (zero, or not ExponentOutside): the sign, then the
// low 30 bits of the pattern, which are zero only for zero and for 2.0, whose code is its
// magnitude halved.
inline Word EncodeExact(float x) {
  const uint32_t pattern = std::bit_cast<uint32_t>(x);
  const uint32_t low = pattern & 0x3FFFFFFFu;
  return ((pattern >> 1) & 0x40000000u) | (low != 0 ? low : (pattern & 0x7FFFFFFFu) >> 1);
}

// The word of any float, and in held what the word holds: x itself where it holds it exactly.
inline Word EncodeHeld(float x, float& held) {
  if (ExponentOutside(x)) [[unlikely]] {
    if (x != 0.0f) {
      const Word w = EncodeFloat(x);
      held = DecodeFloat(w);
      return w;
    }
  }
  held = x;
  return EncodeExact(x);
}

// One operation of a float chain on decoded operands. Between the operations the result stays a
// float where the word holds it exactly, which is what storing and loading it again would give;
// otherwise it is taken through the word (EncodeHeld). The operation is the two bits of ops at
// `shift`, tested in place.
inline float ChainStep(uint32_t ops, int shift, float x, float y) {
  const float r = ops & (static_cast<uint32_t>(ChainOp::Multiply) << shift)
                      ? x * y
                      : x + (ops & (static_cast<uint32_t>(ChainOp::Subtract) << shift) ? -y : y);
  float held;
  EncodeHeld(r, held);
  return held;
}

// fcmpl and fcmpg with Java's numbers: -1, 0 or 1, and `unordered` (-1 for fcmpl, 1 for fcmpg)
// when either operand is NaN.
inline int32_t JavaFloatCompare(float a, float b, int32_t unordered) {
  return a < b ? -1 : a > b ? 1 : a == b ? 0 : unordered;
}

// Which of -1, 0 and 1 (a float compare's result, plus one) makes each branch of
// ZV_FLOAT_COMPARES jump: three bits a condition, in that order.
constexpr uint32_t kCompareTaken =
    0b010 | 0b101 << 3 | 0b001 << 6 | 0b110 << 9 | 0b100 << 12 | 0b011 << 15;

// Float to integer, truncated toward zero; the 32-bit result then keeps its low 31 bits like
// every integer result. Magnitudes beyond 32 bits, which C leaves undefined, are held at the
// 32-bit limits first.
inline Word FloatToInt(float f) {
  if (!(f > -2147483648.0f)) return IntResult(0x80000000u);
  if (f >= 2147483648.0f) return IntResult(0x7FFFFFFFu);
  return IntResult(static_cast<uint32_t>(static_cast<int32_t>(f)));
}

// The float operations as functions of decoded operands, for the fused forms.
#define FLOAT_FUNCTION(name, expr)              \
  inline float Float_##name(float a, float b) { \
    return expr;                                \
  }
ZV_FLOAT_BINOPS(FLOAT_FUNCTION)
#undef FLOAT_FUNCTION

// Java's numbers: a long or double is two words, the low one at the lower address, in locals,
// on the stack, in fields, statics and array elements alike: on a little-endian machine, the
// value as it lies in memory. Two words move as one 8-byte load or store, so a long that one
// handler stores is loaded whole by the next from the store buffer, where two 4-byte halves
// read as one 8-byte value would wait for both stores to reach the cache.
static_assert(std::endian::native == std::endian::little);
inline uint64_t Wide(const Word* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void PutWide(Word* p, uint64_t v) {
  std::memcpy(p, &v, 8);
}
inline double AsDouble(uint64_t bits) {
  return std::bit_cast<double>(bits);
}
inline uint64_t DoubleBits(double d) {
  return std::bit_cast<uint64_t>(d);
}
inline float AsFloat(Word w) {
  return std::bit_cast<float>(w);
}
inline Word FloatBits(float f) {
  return std::bit_cast<Word>(f);
}

// A float or double to int or long as Java converts it: toward zero, NaN to 0, and values
// beyond the type's range held at its limits (which C leaves undefined).
template <class I, class F>
inline I JavaTruncate(F x) {
  constexpr F kLow = static_cast<F>(std::numeric_limits<I>::min());  // -2^31 or -2^63, exact
  if (x != x) return 0;
  if (x <= kLow) return std::numeric_limits<I>::min();
  if (x >= -kLow) return std::numeric_limits<I>::max();
  return static_cast<I>(x);
}

// The long and double operations of the fused forms (ZV_WIDE_BINOPS), on the values' words.
template <class T>
inline T WideAs(uint64_t bits) {
  if constexpr (std::is_same_v<T, double>) {
    return AsDouble(bits);
  } else {
    return bits;
  }
}
template <class T>
inline uint64_t WideBits(T v) {
  if constexpr (std::is_same_v<T, double>) {
    return DoubleBits(v);
  } else {
    return v;
  }
}
#define WIDE_FUNCTION(name, type, expr)                 \
  inline uint64_t Wide_##name(uint64_t x, uint64_t y) { \
    const type a = WideAs<type>(x);                     \
    const type b = WideAs<type>(y);                     \
    return WideBits<type>(expr);                        \
  }
ZV_WIDE_BINOPS(WIDE_FUNCTION)
#undef WIDE_FUNCTION

// fcmpl, fcmpg, dcmpl, dcmpg and lcmp: -1, 0 or 1 as a word; `unordered` for a NaN operand.
template <class T>
inline Word CompareWord(T a, T b, int32_t unordered) {
  const int32_t r = a < b ? -1 : a > b ? 1 : a == b ? 0 : unordered;
  return static_cast<Word>(r);
}

// Element size of a newarray type code with Java's numbers: float and int 4 bytes, double and
// long 8; 0 for codes that make no array.
inline uint32_t JavaElementSize(uint32_t type_code) {
  switch (type_code) {
    case 4:
    case 8:
      return 1;
    case 5:
    case 9:
      return 2;
    case 6:
    case 10:
      return 4;
    case 7:
    case 11:
      return 8;
    default:
      return 0;
  }
}

[[noreturn]] void Invalid() {
  RaiseError(ErrorIndex::kInvalidImage);
}
[[noreturn]] void IllegalReference() {
  RaiseError(ErrorIndex::kIllegalReference);
}

// The heap as the interpreter's fast paths see it: chunk headers by handle, payload at +8.
struct HeapView {
  uint8_t* area;
  const uint32_t* table;

  // The payload of a live heap reference, or nullptr.
  uint8_t* Payload(Word ref, uint32_t* size) const {
    // One compare for the tag and the handle: any other tag leaves bit 30 or 31 set.
    static_assert(heap::CHeap::kHandleCount <= kPayloadMask);
    const uint32_t handle = ref ^ kHeapTag;
    if (handle >= heap::CHeap::kHandleCount) return nullptr;
    const uint32_t header = table[handle];
    if (header == 0) return nullptr;
    *size = LoadWord(area + header + 4) >> 1;
    return area + header + 8;
  }

  // The array record: word 0 holds the type code or class word in its low 16 bits and the
  // element count in its high 16 bits; the elements follow. nullptr for a bad reference or index.
  uint8_t* Element(Word ref, int32_t index, uint32_t element_size) const {
    uint32_t size;
    uint8_t* payload = Payload(ref, &size);
    if (!payload) return nullptr;
    const uint32_t i = static_cast<uint32_t>(index);
    const uint32_t count = LoadWord(payload) >> 16;
    if (i >= count || 4 + (uint64_t{i} + 1) * element_size > size) return nullptr;
    return payload + 4 + i * element_size;
  }

  // How many elements the array record whose payload (of size bytes) Payload gave has: Element's
  // rule for every index at once, its count capped by what the chunk holds after the count word.
  static uint32_t ElementCount(const uint8_t* payload, uint32_t size, uint32_t element_size) {
    const uint32_t count = LoadWord(payload) >> 16;
    const uint32_t fits = size < 4 ? 0 : (size - 4) / element_size;
    return std::min(count, fits);
  }

  // Field i of an object record: the class word, three zero words, then the fields.
  uint8_t* Field(Word ref, int32_t field) const {
    uint32_t size;
    uint8_t* payload = Payload(ref, &size);
    if (!payload || field < 0 || field >= static_cast<int32_t>(size / 4) - 5) return nullptr;
    return payload + 4 * (4 + field);
  }
};

// Clears the words from first up to, not including, end; nothing when the range is empty.
inline void ClearWords(Word* first, Word* end) {
  for (; first < end; ++first)
    *first = 0;
}

// A Java array keeps its element count in the high half of its first word, so it holds at most
// 65535 elements; its payload may be as large as the heap (docs/java-images.md).
inline bool JavaArrayFits(Word count, uint64_t bytes, const heap::CHeap& heap) {
  return count <= 0xFFFF && bytes <= heap.AreaSize();
}

inline Word ClassWordOf(heap::CHeap& heap, Word ref) {
  return LoadWord(heap.CheckedPayload(ref, 4));
}

// Why a reference reaches no object, for the error's detail; "" when it reaches one (whose
// payload size goes to *size). Null and a reference of the wrong kind are told apart.
std::string NotAnObject(const HeapView& view, Word ref, const char* reaching, uint32_t* size) {
  if (ref == 0) return std::string("null reference reaching ") + reaching;
  if (!IsHeapReference(ref)) return std::string("not an object of the heap reaching ") + reaching;
  if (!view.Payload(ref, size)) return std::string("a freed object reaching ") + reaching;
  return {};
}

// The illegal-reference errors of an element or field that could not be reached, saying why.
// Only the way out of the loop calls them, so they stay off the fast paths.
[[noreturn, gnu::cold, gnu::noinline]] void ElementFault(const HeapView& view, Word ref,
                                                         int32_t index, uint32_t element_size) {
  uint32_t size = 0;
  std::string why = NotAnObject(view, ref, "an array", &size);
  if (why.empty()) {
    const uint8_t* const payload = view.Payload(ref, &size);
    why = "index " + std::to_string(index) + " outside an array of length " +
          std::to_string(size < 4 ? 0 : HeapView::ElementCount(payload, size, element_size));
  }
  RaiseIllegalReference(std::move(why));
}

[[noreturn, gnu::cold, gnu::noinline]] void FieldFault(const HeapView& view, Word ref,
                                                       int32_t field) {
  uint32_t size = 0;
  const std::string reaching = "field " + std::to_string(field);
  std::string why = NotAnObject(view, ref, reaching.c_str(), &size);
  if (why.empty()) {
    const int32_t fields = std::max(0, static_cast<int32_t>(size / 4) - 5);
    why = reaching + " outside an object of " + std::to_string(fields) + " fields";
  }
  RaiseIllegalReference(std::move(why));
}

// A virtual call whose receiver is not an object; "%m" becomes the method's name.
[[noreturn, gnu::cold, gnu::noinline]] void ReceiverFault(const HeapView& view, Word ref,
                                                          uint32_t method) {
  uint32_t size = 0;
  std::string why = NotAnObject(view, ref, "%m", &size);
  if (why.empty()) why = "an object too small for a class reaching %m";
  RaiseIllegalReference(std::move(why), static_cast<int>(method));
}

// The frames of one Execute as a fatal error leaves it, newest first. Each callee's frame header,
// right above its locals, holds the caller's return offset, method and locals distance, then the
// frame marker; the first frame of the Execute has only the marker, just above the floor.
std::vector<CVM::TraceFrame> WalkFrames(const CImage& image, const uint8_t* pc, uint32_t current,
                                        const Word* locals, const Word* floor, const Word* lowest,
                                        const Word* highest) {
  std::vector<CVM::TraceFrame> out;
  const uint8_t* const data = image.Data();
  const auto code_offset = [&](uint32_t m, uint64_t from_entry) -> uint32_t {
    const MethodInfo& info = image.Method(m);
    const uint64_t skip = info.code - info.entry;
    return static_cast<uint32_t>(from_entry >= skip ? from_entry - skip : 0);
  };
  if (!image.Contains(pc) || current >= image.MethodCount()) return out;
  out.push_back({current, static_cast<uint32_t>(pc - (data + image.Method(current).code))});
  while (out.size() < CVM::kMaxTraceFrames) {
    const Word* header = locals + image.Method(current).locals;
    if (header - 1 == floor || header < lowest || header + 3 > highest) break;
    if (header[3] != kFrameMarker) break;
    const Word offset = header[0], caller = header[1], distance = header[2];
    if (caller >= image.MethodCount()) break;
    const ptrdiff_t back = static_cast<int32_t>(distance);
    if (back < 0 || locals - 1 - back < lowest) break;
    locals = locals - 1 - back;
    current = caller;
    out.push_back({current, code_offset(current, offset)});
  }
  return out;
}

// The number models the loop is instantiated for: how an int or a float is read from a word and
// how a result is written back. The device keeps 31-bit words and its float form (value.h); an
// image with Java's numbers keeps the 32-bit int and the IEEE pattern themselves. Handlers whose
// meaning differs beyond these have a Java form of their own (JavaNumbers::kJava).
//
// The fused float forms also go through the model: the device remembers the floats of locals
// (FloatMemo) and keeps a chain's result as the word would hold it (EncodeHeld); with Java's
// numbers a word is the float's own pattern, so there is nothing to remember or round.
struct DeviceNumbers {
  static constexpr bool kJava = false;
  static constexpr int32_t DecodeInt(Word w) { return vm::DecodeInt(w); }
  static constexpr Word IntResult(uint32_t r) { return vm::IntResult(r); }
  static float DecodeFloat(Word w) { return vm::DecodeFloat(w); }
  static Word EncodeFloat(float f) { return vm::EncodeFloat(f); }
  // The float of word w, read from local.
  static float Recall(FloatMemo& memo, ptrdiff_t local, Word w) { return memo.Decode(local, w); }
  static void Remember(FloatMemo& memo, ptrdiff_t local, Word w, float x) {
    memo.Remember(local, w, x);
  }
  static Word EncodeHeld(float x, float& held) { return vm::EncodeHeld(x, held); }
  static Word EncodeExact(float x) { return vm::EncodeExact(x); }
  static float ChainStep(uint32_t ops, int shift, float x, float y) {
    return vm::ChainStep(ops, shift, x, y);
  }
};
struct JavaNumbers {
  static constexpr bool kJava = true;
  static constexpr int32_t DecodeInt(Word w) { return static_cast<int32_t>(w); }
  static constexpr Word IntResult(uint32_t r) { return r; }
  static float DecodeFloat(Word w) { return std::bit_cast<float>(w); }
  static Word EncodeFloat(float f) { return std::bit_cast<Word>(f); }
  static float Recall(FloatMemo&, ptrdiff_t, Word w) { return std::bit_cast<float>(w); }
  static void Remember(FloatMemo&, ptrdiff_t, Word, float) {}
  static Word EncodeHeld(float x, float& held) {
    held = x;
    return std::bit_cast<Word>(x);
  }
  static Word EncodeExact(float x) { return std::bit_cast<Word>(x); }
  // A subtraction is one (x + -y would give a NaN operand's sign flipped).
  static float ChainStep(uint32_t ops, int shift, float x, float y) {
    const auto op = static_cast<ChainOp>(ops >> shift & 3);
    return op == ChainOp::Multiply ? x * y : op == ChainOp::Subtract ? x - y : x + y;
  }
};

}  // namespace

namespace {

template <class N>
RunOutcome Run(CVM& vm, CStack& stack, uint32_t current, const uint8_t* pc, Word* locals,
               ResumePoint* pause_point, FramePoint* site);

// Runs the loop; a fatal error leaving it notes the frames where it struck. The handler is out
// here so that the loop itself has none to keep its state ready for. The loop writes where it
// stands into the stack (the collector walks a Java-model stack's frames from there, and a fault
// is traced from there); a run nested on the same stack gives the outer run's point back when it
// ends.
RunOutcome RunNotingFaults(CVM& vm, CStack& stack, uint32_t current, const uint8_t* pc,
                           Word* locals, ResumePoint* pause_point) {
  FramePoint& site = stack.Running();
  const FramePoint outer = site;
  site = FramePoint{pc, current, locals};
  const Word* const floor = stack.Floor();
  try {
    // The image's number model is fixed when it loads: one instantiation runs it throughout.
    const RunOutcome outcome =
        vm.Image().Numbers() == NumberModel::kJava
            ? Run<JavaNumbers>(vm, stack, current, pc, locals, pause_point, &site)
            : Run<DeviceNumbers>(vm, stack, current, pc, locals, pause_point, &site);
    if (outcome == RunOutcome::kReturned) site = outer;
    return outcome;
  } catch (const FatalError&) {
    vm.NoteFaultTrace(WalkFrames(vm.Image(), site.pc, site.current, site.locals, floor,
                                 stack.LowestTop(), stack.HighestTop()));
    site = outer;
    throw;
  }
}

}  // namespace

RunOutcome Execute(CVM& vm, CStack& stack, uint16_t method, ResumePoint* resume) {
  const CImage& image = vm.Image();
  if (method >= image.MethodCount()) Invalid();
  // Entering: the locals start just above top; the floor keeps them and the marker safe.
  Word* locals = stack.TopAddress() + 1;
  stack.Adjust(image.Method(method).locals);
  stack.MarkFloor();
  stack.Push(kFrameMarker);
  return RunNotingFaults(vm, stack, method, image.Data() + image.Method(method).code, locals,
                         resume);
}

RunOutcome Resume(CVM& vm, CStack& stack, ResumePoint* resume) {
  const CImage& image = vm.Image();
  if (resume->method >= image.MethodCount() || resume->pc >= image.Size()) Invalid();
  return RunNotingFaults(vm, stack, resume->method, image.Data() + resume->pc,
                         stack.LowestTop() + resume->locals, resume);
}

namespace {

// The label table of an image with Java's numbers, from the device's: each row of
// opcodes_java.def leads to its own handler; the numbers such an image's dispatch copy never
// holds lead to the fused forms on them, as on the device, and the forms moved off the numbers
// of its real instructions (kJavaMovedSpares) follow; kJavaWideNumber leads to `wide`, the
// second dispatch of the long and double forms, and each of kJavaDirectWide to its form's
// handler in `wide_forms`.
struct JavaLabel {
  uint8_t number;
  void* label;
};
std::array<void*, 256> JavaLabels(void* const* device, std::initializer_list<JavaLabel> rows,
                                  void* wide, void* const* wide_forms) {
  std::array<void*, 256> labels;
  std::copy(device, device + 256, labels.begin());
  for (const JavaLabel& row : rows)
    labels[row.number] = row.label;
  for (int n = 0; n < kDispatchedOpcodes; ++n) {
    const auto op = static_cast<uint8_t>(n);
    if (kJavaOpTable[op].kind == OperandKind::Unsupported || JavaDispatchFormOf(op) != op)
      labels[n] = device[n];
  }
  for (const MovedSpare& moved : kJavaMovedSpares)
    labels[moved.java] = device[static_cast<uint8_t>(moved.device)];
  labels[kJavaWideNumber] = wide;
  for (const DirectWide& direct : kJavaDirectWide)
    labels[static_cast<uint8_t>(direct.number)] = wide_forms[static_cast<int>(direct.form)];
  return labels;
}

// The Java model's handlers (J_name) are named only by its own table, so the device's
// instantiation leaves their labels unused.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-label"
template <class N>
RunOutcome Run(CVM& vm, CStack& stack, uint32_t current, const uint8_t* pc, Word* locals,
               ResumePoint* pause_point, FramePoint* site) {
  CImage& image = vm.Image();
  heap::CHeap& heap = vm.Heap();

  const uint8_t* const data = image.Data();
  const ptrdiff_t image_size = static_cast<ptrdiff_t>(image.Size());
  const MethodInfo* const methods = &image.Method(0);
  const uint32_t method_count = static_cast<uint32_t>(image.MethodCount());
  const bool single_group = image.InterfaceGroupCount() == 1;
  const size_t dispatch_delta = image.DispatchDelta();
  const StoreLoop* const loops = image.Loops();
  [[maybe_unused]] const std::vector<uint32_t>& numbers = image.Java().numbers;
  const uintptr_t fused_bias = reinterpret_cast<uintptr_t>(image.Fused()) -
                               reinterpret_cast<uintptr_t>(data) * sizeof(FusedOperands);

  const HeapView view{heap.AreaBase(), heap.HandleTable()};
  const int16_t* const virtual_cache = vm.VirtualCache();
  [[maybe_unused]] const uint32_t virtual_classes = vm.VirtualClasses();
  [[maybe_unused]] const uint32_t virtual_stride = vm.VirtualStride();
  Word* const lowest = stack.LowestTop();
  const size_t span = static_cast<size_t>(stack.HighestTop() - lowest);

  Word* const floor = stack.Floor();
  Word* sp = stack.TopAddress();
  Word tos = *sp;
  const uint8_t* entry = data + methods[current].entry;
  int budget = kSafePointInterval;
  FloatMemo memo;

  static void* const kLabels[256] = {
#define OP(name, number, length, kind, meaning) &&L_##name,
#include "vm/opcodes.def"
#undef OP
      // The fused opcodes, in the order of vm::Fused.
      &&F_LocalLocal,
      &&F_LocalConst,
#define ZV_FUSED_BINOP(name, expr, java_expr) \
  &&F_Const_##name, &&F_LocalLocal_##name, &&F_LocalConst_##name,
      ZV_INT_BINOPS(ZV_FUSED_BINOP)
#undef ZV_FUSED_BINOP
#define ZV_FUSED_COMPARE(name, op) &&F_LocalLocal_##name, &&F_LocalConst_##name,
              ZV_COMPARES(ZV_FUSED_COMPARE)
#undef ZV_FUSED_COMPARE
          && F_LocalLocal_iaload,
      &&F_LocalLocal_baload,
      &&F_LocalLocal_iadd_store,
      &&F_LocalLocal_isub_store,
      &&F_LocalConst_iadd_store,
      &&F_LocalConst_isub_store,
      &&F_LocalLocalConst_iastore,
      &&F_LocalLocalConst_bastore,
      &&F_LocalLocalConst_castore,
      &&F_LocalLocalLocal_iastore,
      &&F_LocalLocalLocal_bastore,
      &&F_LocalLocalLocal_castore,
      &&F_Folded,
#define U &&L_unsupported_high
      U,
      U,
#undef U
  };
  // An image with Java's numbers dispatches through the same table, except that each row whose
  // meaning differs there (opcodes_java.def) leads to its own handler (J_name below). The device's
  // instantiation never names those handlers, so it is the loop it was.
  void* const* labels = kLabels;
  // A copy on the stack, which the dispatch addresses from the stack pointer with the opcode as
  // its index (a static table would take one more instruction each time). The long and double
  // forms (WideFused) follow the 256 opcodes, for their second dispatch.
  constexpr int kWideForms = static_cast<int>(WideFused::kEnd);
  [[maybe_unused]] void* java_labels[256 + kWideForms];
  if constexpr (N::kJava) {
    // Made once, on the first run: the handlers' addresses do not change.
    static void* const wide_table[kWideForms] = {
#define WIDE_SHAPE_LABEL(shape, op) &&W_##shape##_##op,
#define WIDE_OP_LABELS(name, type, expr) ZV_WIDE_SHAPES(WIDE_SHAPE_LABEL, name)
        ZV_WIDE_BINOPS(WIDE_OP_LABELS)
#undef WIDE_OP_LABELS
#undef WIDE_SHAPE_LABEL
#define WIDE_SHIFT_LABEL(name, expr) &&W_LocalLocal_##name,
                ZV_WIDE_SHIFTS(WIDE_SHIFT_LABEL)
#undef WIDE_SHIFT_LABEL
            && W_LocalElement,
        &&W_StaticElement,
        &&W_StaticElementDup,
    };
    static const std::array<void*, 256> java_table = JavaLabels(kLabels,
                                                                {
#define OP(name, number, length, kind, meaning) JavaLabel{number, &&J_##name},
#include "vm/opcodes_java.def"
#undef OP
                                                                },
                                                                &&J_wide, wide_table);
    std::memcpy(java_labels, java_table.data(), sizeof(void*) * 256);
    std::memcpy(java_labels + 256, wide_table, sizeof wide_table);
    labels = java_labels;
  }

// Writes the state back; where it is written is also where a fatal error raised next struck.
#define SYNC() (stack.SetTop(sp), site->pc = pc, site->current = current, site->locals = locals)
#define DISPATCH() goto* labels[pc[dispatch_delta]]
// The top word is also kept in `tos`. The stack's memory stays exact (every push and every
// result is written there too), so whatever reads the stack by address (a native, the
// collector, a local index that reaches into the operands) sees the same words; what tos saves
// is the wait for a word just stored to be loaded again. NEXT reloads tos from memory, for the
// handlers that work on memory; NEXT_KEEP is for those that leave tos set themselves.
#define NEXT(n) \
  do {          \
    pc += (n);  \
    tos = *sp;  \
    DISPATCH(); \
  } while (0)
#define NEXT_KEEP(n) \
  do {               \
    pc += (n);       \
    DISPATCH();      \
  } while (0)
#define CHECK_STACK()                                           \
  do {                                                          \
    if (static_cast<size_t>(sp - lowest) > span) [[unlikely]] { \
      goto stack_out_of_range;                                  \
    }                                                           \
  } while (0)
#define PUSH(w) (*++sp = (w))
// Pushes w, or replaces the top word by w, in memory and in tos.
#define PUSH_TOS(w) (tos = (w), *++sp = tos)
#define SET_TOS(w) (tos = (w), *sp = tos)
// Pops the top word into local n; tos is reloaded after the store, which may be to the new top.
#define STORE_LOCAL(n)                             \
  if (sp <= floor) RAISE(CStack::FloorUnderrun()); \
  const Word stored_ = tos;                        \
  --sp;                                            \
  locals[n] = stored_;                             \
  tos = *sp
// Pops the top word into `var` (checked against the floor) and makes the word below the top.
#define POP_TOS(var)                               \
  if (sp <= floor) RAISE(CStack::FloorUnderrun()); \
  const Word var = tos;                            \
  --sp;                                            \
  tos = *sp
#define POP() (sp <= floor ? (SYNC(), CStack::FloorUnderrun(), Word{0}) : *sp--)
#define POP_INT() N::DecodeInt(*sp--)
#define POP_FLOAT() N::DecodeFloat(*sp--)
#define RAISE(call) \
  do {              \
    SYNC();         \
    call;           \
  } while (0)
// Calls, returns and backward branches count down to the next safe point, where the thread
// may pause for another. Every use comes with pc at the next instruction and is followed by its
// dispatch, so the one shared safe point dispatches for it.
#define COUNT_SAFE_POINT()          \
  do {                              \
    if (--budget <= 0) [[unlikely]] \
      goto safe_point;              \
  } while (0)
// Notes where the thread goes on: pc is the next instruction to run.
#define PAUSE_HERE()                                              \
  do {                                                            \
    site->pc = pc;                                                \
    pause_point->method = current;                                \
    pause_point->pc = static_cast<uint32_t>(pc - data);           \
    pause_point->locals = static_cast<uint32_t>(locals - lowest); \
  } while (0)
// A taken branch: the target is an offset into the image, checked before pc moves; one at or
// below the branch instruction's own offset goes back, which is where the stack is checked and
// the safe-point budget counted.
#define BRANCH_FROM(target_offset, branch_offset)     \
  do {                                                \
    const ptrdiff_t t_ = (target_offset);             \
    if (t_ < 0 || t_ >= image_size) RAISE(Invalid()); \
    const bool back_ = t_ <= (branch_offset);         \
    pc = data + t_;                                   \
    if (back_) {                                      \
      CHECK_STACK();                                  \
      COUNT_SAFE_POINT();                             \
    }                                                 \
    NEXT(0);                                          \
  } while (0)
#define BRANCH_TO(target_offset) BRANCH_FROM(target_offset, HERE)
// A fused compare's branch, whose target was checked when it was fused; `next` is NEXT, or
// NEXT_KEEP for a fused compare that leaves the stack and the locals as they were (tos stands).
#define FUSED_BRANCH_WITH(f, next)   \
  do {                               \
    const bool back_ = (f).backward; \
    pc = data + (f).target;          \
    if (back_) {                     \
      CHECK_STACK();                 \
      COUNT_SAFE_POINT();            \
    }                                \
    next(0);                         \
  } while (0)
#define FUSED_BRANCH(f) FUSED_BRANCH_WITH(f, NEXT)
#define FUSED_BRANCH_KEEP(f) FUSED_BRANCH_WITH(f, NEXT_KEEP)
// A fused instruction's length comes from its operand record; a load there would hold up
// every later instruction's address. Compared with the length its sequence has in the common
// form (`expected`, 0 for none), a predicted branch moves pc by a constant and the load only
// confirms it.
#define FUSED_NEXT_KEEP(f, expected)                                   \
  do {                                                                 \
    const uint8_t length_ = (f).length;                                \
    if ((expected) != 0 && length_ == (expected)) NEXT_KEEP(expected); \
    NEXT_KEEP(length_);                                                \
  } while (0)
// The same for a fused instruction that leaves tos to be reloaded.
#define FUSED_NEXT(f, expected)   \
  do {                            \
    tos = *sp;                    \
    FUSED_NEXT_KEEP(f, expected); \
  } while (0)
#define HERE (pc - data)
// Runs the plain instruction at pc: a fused form that cannot run as one goes there, so that what
// happens (an error included) is the plain instructions' own.
#define PLAIN_HERE()                         \
  do {                                       \
    if constexpr (N::kJava) {                \
      goto* labels[JavaDispatchFormOf(*pc)]; \
    } else {                                 \
      goto* kLabels[DispatchFormOf(*pc)];    \
    }                                        \
  } while (0)
// Whether local n lies above the top word: compared as addresses in integers, since the
// local's address may lie outside the stack.
#define REACHES_OPERANDS(n)                                                       \
  (static_cast<intptr_t>(reinterpret_cast<uintptr_t>(locals)) + intptr_t{n} * 4 > \
   static_cast<intptr_t>(reinterpret_cast<uintptr_t>(sp)))
// The operands of the position at pc: `fused_bias` is the table's address less data's scaled,
// so the entry is one scaled add from pc.
#define FUSED_HERE()                                                                      \
  (*reinterpret_cast<const FusedOperands*>(fused_bias + reinterpret_cast<uintptr_t>(pc) * \
                                                            sizeof(FusedOperands)))
// A folded constant's run also left words above the constant's own slot; `slot` is the first.
#define FOLDED_ABOVE(f, slot)                            \
  do {                                                   \
    if ((f).above_count != 0) [[unlikely]] {             \
      (slot)[0] = (f).above[0];                          \
      if ((f).above_count > 1) (slot)[1] = (f).above[1]; \
    }                                                    \
  } while (0)
// Element and field addresses, or the illegal-reference error. Statements, not expressions, so
// that no local of the loop has its address taken.
#define ELEMENT(name, ref, i, size)                       \
  uint8_t* const name = view.Element((ref), (i), (size)); \
  if (!name) RAISE(ElementFault(view, (ref), (i), (size)))
#define FIELD(name, ref, i)                     \
  uint8_t* const name = view.Field((ref), (i)); \
  if (!name) RAISE(FieldFault(view, (ref), (i)))
#define BRANCH_IF(cond)                      \
  do {                                       \
    if (cond) BRANCH_TO(HERE + S16(pc + 1)); \
    NEXT(3);                                 \
  } while (0)

  // Calls a bytecode method: r is the referenced method, extra is 2 for invokeinterface.
  uint32_t callee = 0;
  uint32_t return_extra = 0;
  bool dispatch_virtual = false;

  DISPATCH();

L_nop:
  NEXT(1);
L_aconst_null:
  PUSH_TOS(0);
  NEXT_KEEP(1);
L_iconst_m1:
  PUSH_TOS(0xFFFFFFFFu);
  NEXT_KEEP(1);
L_iconst_0:
L_iconst_1:
L_iconst_2:
L_iconst_3:
L_iconst_4:
L_iconst_5:
  PUSH_TOS(static_cast<Word>(*pc - 3));
  NEXT_KEEP(1);
L_fconst_0:
  PUSH_TOS(0);
  NEXT_KEEP(1);
L_fconst_1:
  PUSH_TOS(0x3F800000u);
  NEXT_KEEP(1);
L_fconst_2:
  PUSH_TOS(kFloatTwoCode);
  NEXT_KEEP(1);
L_dconst_0:
  PUSH(0);
  PUSH(0);
  NEXT(1);
L_dconst_1:
  PUSH(1);
  PUSH(0);
  NEXT(1);
L_bipush:
  PUSH_TOS(static_cast<Word>(static_cast<int32_t>(static_cast<int8_t>(pc[1]))));
  NEXT_KEEP(2);
L_sipush:
  PUSH_TOS(N::IntResult(static_cast<uint32_t>(static_cast<int32_t>(S16(pc + 1)))));
  NEXT_KEEP(3);
L_ldc:
  PUSH_TOS(kImageTag | static_cast<Word>(static_cast<int32_t>(static_cast<int8_t>(pc[1]))));
  NEXT_KEEP(2);
L_ldc_w:
L_ldc2_w:
  PUSH_TOS(kImageTag | static_cast<Word>(static_cast<int32_t>(S16(pc + 1))));
  NEXT_KEEP(3);
L_iload:
  PUSH_TOS(locals[static_cast<int8_t>(pc[1])]);
  NEXT_KEEP(2);
L_iload_0:
  PUSH_TOS(locals[0]);
  NEXT_KEEP(1);
L_iload_1:
  PUSH_TOS(locals[1]);
  NEXT_KEEP(1);
L_iload_2:
  PUSH_TOS(locals[2]);
  NEXT_KEEP(1);
L_iload_3:
  PUSH_TOS(locals[3]);
  NEXT_KEEP(1);
// lload_k and dload_k push the pair of locals 2k and 2k + 1; the two groups lie eight opcodes
// apart, so k is the distance from lload_0 taken modulo four.
L_lload_0:
L_lload_1:
L_lload_2:
L_lload_3:
L_dload_0:
L_dload_1:
L_dload_2:
L_dload_3 : {
  const int k = (*pc - static_cast<int>(Op::lload_0)) & 3;
  PUSH(locals[2 * k]);
  PUSH(locals[2 * k + 1]);
  NEXT(1);
}
L_istore : {
  STORE_LOCAL(static_cast<int8_t>(pc[1]));
  NEXT_KEEP(2);
}
L_lstore : {
  const int n = static_cast<int8_t>(pc[1]);
  locals[n] = POP();
  locals[n + 1] = POP();
  NEXT(2);
}
L_istore_0 : {
  STORE_LOCAL(0);
  NEXT_KEEP(1);
}
L_istore_1 : {
  STORE_LOCAL(1);
  NEXT_KEEP(1);
}
L_istore_2 : {
  STORE_LOCAL(2);
  NEXT_KEEP(1);
}
L_istore_3 : {
  STORE_LOCAL(3);
  NEXT_KEEP(1);
}
L_lstore_0:
L_lstore_1:
L_lstore_2:
L_lstore_3 : {
  const int k = *pc - static_cast<int>(Op::lstore_0);
  locals[k] = POP();
  locals[k + 1] = POP();
  NEXT(1);
}
L_iinc : {
  Word& local = locals[static_cast<int8_t>(pc[1])];
  local = N::IntResult(static_cast<uint32_t>(N::DecodeInt(local)) +
                       static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(pc[2]))));
  NEXT(3);
}

  // Arrays.
L_iaload:
L_aaload : {
  const int32_t i = N::DecodeInt(tos);
  --sp;
  const Word ref = POP();
  ELEMENT(e, ref, i, 4);
  const Word w = LoadWord(e);
  PUSH_TOS(w);
  NEXT_KEEP(1);
}
L_laload : {
  const int32_t i = POP_INT();
  const Word ref = POP();
  ELEMENT(e, ref, i, 4);
  NEXT(1);
}
L_faload : {
  const int32_t i = N::DecodeInt(tos);
  --sp;
  const Word ref = POP();
  ELEMENT(e, ref, i, 4);
  const Word w = EncodeFloatPattern(LoadWord(e));
  PUSH_TOS(w);
  NEXT_KEEP(1);
}
L_baload : {
  const int32_t i = N::DecodeInt(tos);
  --sp;
  const Word ref = POP();
  ELEMENT(e, ref, i, 1);
  const Word w = *e;
  PUSH_TOS(w);
  NEXT_KEEP(1);
}
L_caload:
L_saload : {
  const int32_t i = N::DecodeInt(tos);
  --sp;
  const Word ref = POP();
  uint16_t v;
  ELEMENT(e, ref, i, 2);
  std::memcpy(&v, e, 2);
  PUSH_TOS(v);
  NEXT_KEEP(1);
}
L_iastore:
L_aastore : {
  const int32_t v = N::DecodeInt(tos);
  --sp;
  const int32_t i = POP_INT();
  const Word ref = POP();
  ELEMENT(e, ref, i, 4);
  StoreWord(e, static_cast<Word>(v));
  NEXT(1);
}
L_lastore : {
  const int32_t i = POP_INT();
  const Word ref = POP();
  ELEMENT(e, ref, i, 4);
  StoreWord(e, 0);
  NEXT(1);
}
L_fastore : {
  const Word v = DecodeFloatPattern(tos);
  --sp;
  const int32_t i = POP_INT();
  const Word ref = POP();
  ELEMENT(e, ref, i, 4);
  StoreWord(e, v);
  NEXT(1);
}
L_bastore : {
  const int32_t v = N::DecodeInt(tos);
  --sp;
  const int32_t i = POP_INT();
  const Word ref = POP();
  ELEMENT(e, ref, i, 1);
  *e = static_cast<uint8_t>(v);
  NEXT(1);
}
L_castore : {
  const int32_t v = N::DecodeInt(tos);
  --sp;
  const int32_t i = POP_INT();
  const Word ref = POP();
  const uint16_t low = static_cast<uint16_t>(v);
  ELEMENT(e, ref, i, 2);
  std::memcpy(e, &low, 2);
  NEXT(1);
}
L_newarray : {
  const Word count = POP();
  const uint32_t type = pc[1];
  const uint32_t size = N::kJava ? JavaElementSize(type) : ElementSize(type);
  SYNC();
  if (size == 0) RaiseError(ErrorIndex::kIllegalArrayType);
  const uint64_t bytes = uint64_t{count} * size + 4;
  if (N::kJava ? !JavaArrayFits(count, bytes, heap) : bytes > 0xFFFF) {
    RaiseText("ERROR: heap out of memory");
  }
  const uint32_t h = heap.Allocate(heap::ChunkKind::kPrimitiveArray, static_cast<uint32_t>(bytes),
                                   static_cast<uint8_t>(type));
  uint8_t* payload = heap.GetPayload(h);
  std::memset(payload, 0, heap.PayloadSizeOf(h));
  StoreWord(payload, type | count << 16);
  PUSH(HeapReference(h));
  NEXT(2);
}
L_anewarray : {
  const Word count = POP();
  const uint32_t class_word = U16(pc + 1);
  SYNC();
  const uint64_t bytes = uint64_t{count} * 4 + 4;
  if (N::kJava ? !JavaArrayFits(count, bytes, heap) : bytes > 0xFFFF) {
    RaiseText("ERROR: heap out of memory");
  }
  const uint32_t h =
      heap.Allocate(heap::ChunkKind::kReferenceArray, static_cast<uint32_t>(bytes - 2),
                    static_cast<uint8_t>(class_word >> 8));
  uint8_t* payload = heap.GetPayload(h);
  std::memset(payload, 0, heap.PayloadSizeOf(h));
  StoreWord(payload, class_word | count << 16);
  PUSH(HeapReference(h));
  NEXT(3);
}
L_arraylength : {
  const Word ref = POP();
  SYNC();
  if (ref == 0) RaiseIllegalReference("null reference reaching an array's length");
  const Word count = LoadWord(heap.CheckedPayload(ref, 4)) >> 16;
  PUSH(count);
  NEXT(1);
}

  // Stack manipulation.
L_pop:
  POP();
  NEXT(1);
L_pop2:
  POP();
  POP();
  NEXT(1);
L_dup:
  PUSH_TOS(tos);
  NEXT_KEEP(1);
L_dup_x1 : {
  const Word t1 = POP();
  const Word t2 = POP();
  PUSH(t1);
  PUSH(t2);
  PUSH(t1);
  NEXT(1);
}
L_dup_x2 : {
  const Word t1 = POP();
  const Word t2 = POP();
  const Word t3 = POP();
  PUSH(t1);
  PUSH(t3);
  PUSH(t2);
  PUSH(t1);
  NEXT(1);
}
L_dup2 : {
  const Word t1 = sp[0];
  const Word t2 = sp[-1];
  PUSH(t2);
  PUSH(t1);
  NEXT(1);
}
L_dup2_x2 : {
  const Word t1 = POP();
  const Word t2 = POP();
  const Word t3 = POP();
  const Word t4 = POP();
  PUSH(t2);
  PUSH(t1);
  PUSH(t4);
  PUSH(t3);
  PUSH(t2);
  PUSH(t1);
  NEXT(1);
}
L_swap : {
  const Word t1 = POP();
  const Word t2 = POP();
  PUSH(t1);
  PUSH(t2);
  NEXT(1);
}

// Integer arithmetic: unsigned operations wrap, the result keeps 31 bits on the device and 32
// with Java's numbers (whose shifts have their own handlers: the count's low five bits).
#define INT_BINARY(name, expr, java_expr)                          \
  L_##name : {                                                     \
    const uint32_t b = static_cast<uint32_t>(N::DecodeInt(tos));   \
    const uint32_t a = static_cast<uint32_t>(N::DecodeInt(*--sp)); \
    SET_TOS(N::IntResult(expr));                                   \
    NEXT_KEEP(1);                                                  \
  }
  ZV_INT_BINOPS(INT_BINARY)
#undef INT_BINARY
L_idiv : {
  const int32_t b = N::DecodeInt(tos);
  const int32_t a = N::DecodeInt(sp[-1]);
  if (b == 0) {
    sp -= 2;
    RAISE(RaiseError(ErrorIndex::kDivisionByZero));
  }
  --sp;
  SET_TOS(N::IntResult(b == -1 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a / b)));
  NEXT_KEEP(1);
}
L_irem : {
  const int32_t b = N::DecodeInt(tos);
  const int32_t a = N::DecodeInt(sp[-1]);
  if (b == 0) {
    sp -= 2;
    RAISE(RaiseText("FATAL ERROR: VM division by zero\n"));
  }
  --sp;
  SET_TOS(N::IntResult(b == -1 ? 0u : static_cast<uint32_t>(a % b)));
  NEXT_KEEP(1);
}
L_ineg:
  SET_TOS(N::IntResult(0u - static_cast<uint32_t>(N::DecodeInt(tos))));
  NEXT_KEEP(1);

  // Float arithmetic in single precision.
#define FLOAT_BINARY(label, expr)          \
  label : {                                \
    const float b = N::DecodeFloat(tos);   \
    const float a = N::DecodeFloat(*--sp); \
    SET_TOS(N::EncodeFloat(expr));         \
    NEXT_KEEP(1);                          \
  }
#define FLOAT_BINARY_OP(name, expr) FLOAT_BINARY(L_##name, expr)
  ZV_FLOAT_BINOPS(FLOAT_BINARY_OP)
#undef FLOAT_BINARY_OP
#undef FLOAT_BINARY
L_fdiv : {
  const float b = POP_FLOAT();
  const float a = POP_FLOAT();
  if (b == 0.0f) RAISE(RaiseError(ErrorIndex::kDivisionByZero));
  PUSH(N::EncodeFloat(a / b));
  NEXT(1);
}
L_frem : {
  const float b = POP_FLOAT();
  const float a = POP_FLOAT();
  if (b == 0.0f) RAISE(RaiseError(ErrorIndex::kDivisionByZero));
  const float q = std::trunc(a / b);
  PUSH(N::EncodeFloat(a - b * q));
  NEXT(1);
}
L_fneg:
  SET_TOS(N::EncodeFloat(-N::DecodeFloat(tos)));
  NEXT_KEEP(1);
L_fcmpl:
L_fcmpg : {
  const float b = N::DecodeFloat(tos);
  const float a = N::DecodeFloat(*--sp);
  SET_TOS(a < b ? N::IntResult(static_cast<uint32_t>(-1)) : (a > b ? 1u : 0u));
  NEXT_KEEP(1);
}

  // Conversions.
L_i2l:
  --sp;
  NEXT(1);
L_i2f:
  SET_TOS(N::EncodeFloat(static_cast<float>(N::DecodeInt(tos))));
  NEXT_KEEP(1);
L_l2i:
  PUSH(0);
  NEXT(1);
L_f2i:
  SET_TOS(FloatToInt(N::DecodeFloat(tos)));
  NEXT_KEEP(1);
L_i2b:
L_i2c:
L_i2s:
  SET_TOS(N::IntResult(static_cast<uint32_t>(N::DecodeInt(tos))));
  NEXT_KEEP(1);

  // The long group: 64-bit values do not exist, so these are stubs. The dispatch copy holds
  // nop for those without effect, ldiv for lrem and lshl for the other shifts (DispatchFormOf).
L_ldiv:
  RAISE(RaiseError(ErrorIndex::kDivisionByZero));
L_lshl:
  --sp;
  NEXT(1);
L_lcmp:
  PUSH(0);
  NEXT(1);

  // Branches.
#define ZERO_BRANCH(label, op)           \
  label : {                              \
    const int32_t v = N::DecodeInt(tos); \
    --sp;                                \
    BRANCH_IF(v op 0);                   \
  }
  ZERO_BRANCH(L_ifeq, ==)
  ZERO_BRANCH(L_ifne, !=)
  ZERO_BRANCH(L_iflt, <)
  ZERO_BRANCH(L_ifge, >=)
  ZERO_BRANCH(L_ifgt, >)
  ZERO_BRANCH(L_ifle, <=)
  ZERO_BRANCH(L_ifnull, ==)
  ZERO_BRANCH(L_ifnonnull, !=)
#undef ZERO_BRANCH
#define COMPARE_BRANCH(label, op)           \
  label : {                                 \
    const int32_t b = N::DecodeInt(tos);    \
    const int32_t a = N::DecodeInt(sp[-1]); \
    sp -= 2;                                \
    BRANCH_IF(a op b);                      \
  }
  COMPARE_BRANCH(L_if_icmpeq, ==)
  COMPARE_BRANCH(L_if_icmpne, !=)
  COMPARE_BRANCH(L_if_icmplt, <)
  COMPARE_BRANCH(L_if_icmpge, >=)
  COMPARE_BRANCH(L_if_icmpgt, >)
  COMPARE_BRANCH(L_if_icmple, <=)
  COMPARE_BRANCH(L_if_acmpeq, ==)
  COMPARE_BRANCH(L_if_acmpne, !=)
#undef COMPARE_BRANCH
L_goto_:
  BRANCH_TO(HERE + S16(pc + 1));
L_jsr:
  PUSH(N::IntResult(static_cast<uint32_t>(pc + 3 - entry)));
  BRANCH_TO(HERE + S16(pc + 1));
L_ret:
  BRANCH_TO((entry - data) + N::DecodeInt(locals[static_cast<int8_t>(pc[1])]));
L_tableswitch : {
  // Padding aligns the table to the method entry's 4-byte grid, 1 to 4 bytes.
  const uint32_t distance = static_cast<uint32_t>(pc - entry) & 0xFFFF;
  const size_t table = static_cast<size_t>(HERE) + 1 + (4 - distance % 4);
  if (table + 12 > image.Size()) RAISE(Invalid());
  const int32_t low = U16(data + table + 6);
  const int32_t high = U16(data + table + 10);
  const int32_t key = static_cast<int32_t>(POP());
  uint32_t offset = U16(data + table + 2);
  if (key >= low && key <= high) {
    const size_t slot = table + 12 + 4 * static_cast<size_t>(key - low);
    if (slot + 4 > image.Size()) RAISE(Invalid());
    offset = U16(data + slot + 2);
  }
  BRANCH_TO(HERE + offset);
}

  // Static fields and object fields.
L_getstatic : {
  const uint32_t n = U16(pc + 1);
  if (n >= CVM::kStaticWords) RAISE(IllegalReference());
  PUSH_TOS(vm.GetStatic(n));
  NEXT_KEEP(3);
}
L_putstatic : {
  const uint32_t n = U16(pc + 1);
  if (n >= CVM::kStaticWords) RAISE(IllegalReference());
  vm.SetStatic(n, POP());
  NEXT(3);
}
L_getfield : {
  if (sp <= floor) RAISE(CStack::FloorUnderrun());
  const Word ref = tos;
  --sp;
  FIELD(e, ref, S16(pc + 1));
  const Word w = LoadWord(e);
  PUSH_TOS(w);
  NEXT_KEEP(3);
}
L_putfield : {
  if (sp <= floor) RAISE(CStack::FloorUnderrun());
  const Word v = tos;
  --sp;
  const Word ref = POP();
  FIELD(e, ref, S16(pc + 1));
  StoreWord(e, v);
  NEXT(3);
}
L_checkcast:
  NEXT(3);
L_new_ : {
  int32_t c = S16(pc + 1);
  int32_t class_id = c >> 8;
  bool native = class_id >= 16;
  SYNC();
  if constexpr (N::kJava) {
    // An extended image names any of its classes with the top bit set (docs/java-images.md);
    // the object's class word carries the class id in bits 8 and up.
    if (c < 0) {
      class_id = c & 0x7FFF;
      c = class_id << 8;
      native = false;
    }
  }
  if (native) {
    const uint32_t h =
        heap.Allocate(heap::ChunkKind::kNativeObject, 4, static_cast<uint8_t>(class_id));
    StoreWord(heap.GetPayload(h), kNativeObjectMarker);
    PUSH(HeapReference(h));
    NEXT(3);
  }
  const auto info = class_id >= 0 ? image.Class(static_cast<uint32_t>(class_id)) : std::nullopt;
  if (!info) Invalid();
  const uint32_t size = (uint32_t{info->field_count} + 4) * 4;
  const uint8_t detail = N::kJava && class_id >= heap::kClassInClassWord
                             ? heap::kClassInClassWord
                             : static_cast<uint8_t>(class_id);
  const uint32_t h = heap.Allocate(heap::ChunkKind::kObject, size, detail);
  uint8_t* payload = heap.GetPayload(h);
  std::memset(payload, 0, heap.PayloadSizeOf(h));
  StoreWord(payload, static_cast<Word>(c));
  PUSH(HeapReference(h));
  NEXT(3);
}

  // Calls.
L_invokevirtual:
  dispatch_virtual = true;
  goto invoke_method;
L_invokespecial:
L_invokestatic:
  dispatch_virtual = false;
invoke_method : {
  if (static_cast<int8_t>(pc[1]) >= 16) {
    SYNC();
    vm.CallNative(stack, U16(pc + 1));
    sp = stack.TopAddress();
    // A native that waits (a sleep, a frame to show) asks the thread to pause after it.
    if (vm.PauseRequested()) [[unlikely]] {
      pc += 3;
      PAUSE_HERE();
      return RunOutcome::kPaused;
    }
    // One native operation (a frame cleared, a picture loaded) can cost as much as thousands of
    // instructions: it brings the next safe point nearer, so a loop of them stops promptly too.
    budget -= kNativeCallWeight;
    NEXT(3);
  }
  const int32_t r = S16(pc + 1);
  if (r < 0 || static_cast<uint32_t>(r) >= method_count) RAISE(Invalid());
  callee = static_cast<uint32_t>(r);
  return_extra = 0;
  goto call;
}
L_invokeinterface : {
  if (single_group) {
    // The method was found when the image was loaded (image.cpp).
    const int32_t found = FUSED_HERE().value;
    if (found < 0 || static_cast<uint32_t>(found) >= method_count) RAISE(Invalid());
    callee = static_cast<uint32_t>(found);
  } else {
    SYNC();
    if (*(sp - pc[3]) == 0) RaiseIllegalReference("null reference reaching an interface method");
    const uint16_t group = image.GroupFor(ClassWordOf(heap, *(sp - pc[3])));
    const auto found = image.InterfaceMethod(group, U16(pc + 1));
    if (!found || *found >= method_count) RAISE(Invalid());
    callee = *found;
  }
  return_extra = 2;
  dispatch_virtual = false;
  goto call;
}

call : {
  const MethodInfo& referenced = methods[callee];
  const Word return_offset = static_cast<Word>(pc - entry) + return_extra;
  sp -= referenced.args;
  if (dispatch_virtual) {
    uint32_t size;
    const uint8_t* const object = view.Payload(sp[1], &size);
    if (!object || size < 4) RAISE(ReceiverFault(view, sp[1], callee));
    const Word class_word = LoadWord(object);
    if (static_cast<int32_t>(class_word) >> 8 != referenced.class_id) {
      int16_t known;
      uint32_t class_id;
      if constexpr (N::kJava) {
        // Class ids past 15 (extended images), in a table as wide as the image's method ids.
        class_id = (class_word >> 8) & 0x7FFF;
        known = class_id < virtual_classes && referenced.id < virtual_stride
                    ? virtual_cache[class_id * virtual_stride + referenced.id]
                    : -1;
      } else {
        class_id = static_cast<uint8_t>(class_word >> 8);
        known = class_id <= 15 ? virtual_cache[class_id * 256 + referenced.id] : -1;
      }
      if (known >= 0) {
        callee = static_cast<uint32_t>(known);
      } else {
        SYNC();
        callee = vm.FindVirtual(class_id, referenced.id);
      }
    }
  }
  const MethodInfo& target = methods[callee];
  CHECK_STACK();
  const Word distance = static_cast<Word>(sp - locals);
  locals = sp + 1;
  if (static_cast<size_t>(sp - lowest) + target.locals + 4 > span) goto stack_out_of_range;
  sp += target.locals;
  // Locals past the arguments start as null: a stale word left there by an earlier frame would
  // name a chunk that may since have been freed.
  ClearWords(locals + referenced.args, sp + 1);
  PUSH(return_offset);
  PUSH(current);
  PUSH(distance);
  PUSH_TOS(kFrameMarker);
  current = callee;
  entry = data + target.entry;
  pc = data + target.code;
  COUNT_SAFE_POINT();
  DISPATCH();
}

  // Returns.
  {
    Word result;
    bool has_result;
    // A long or double result with Java's numbers: its low word, below `result`.
    [[maybe_unused]] Word result_low;
    [[maybe_unused]] bool wide_result;
  L_ireturn:
  L_freturn:
  L_areturn:
    if (sp <= floor) RAISE(CStack::FloorUnderrun());
    result = tos;
    --sp;
    has_result = true;
    if constexpr (N::kJava) wide_result = false, result_low = 0;
    goto do_return;
  J_lreturn:
  J_dreturn:
    if (sp - 1 <= floor) RAISE(CStack::FloorUnderrun());
    result = tos;
    result_low = sp[-1];
    sp -= 2;
    has_result = true;
    wide_result = true;
    goto do_return;
  L_return_:
    result = 0;
    has_result = false;
    if constexpr (N::kJava) wide_result = false, result_low = 0;
  do_return:
    if (POP() != kFrameMarker) vm.Console("stack corrupted\n");
    if (sp == floor) {
      sp -= methods[current].locals;
      SYNC();
      return RunOutcome::kReturned;
    }
    // The three saved words, with one floor check when all three lie above the floor.
    Word distance, caller, offset;
    if (sp > floor + 2) [[likely]] {
      distance = sp[0];
      caller = sp[-1];
      offset = sp[-2];
      sp -= 3;
    } else {
      distance = POP();
      caller = POP();
      offset = POP();
    }
    sp -= methods[current].locals;
    if (caller >= method_count) RAISE(RaiseError(ErrorIndex::kStackCorrupted));
    const uint64_t resume = uint64_t{methods[caller].entry} + offset + 3;
    const ptrdiff_t caller_locals =
        (sp - lowest) - static_cast<ptrdiff_t>(static_cast<int32_t>(distance));
    if (resume >= static_cast<uint64_t>(image_size) || caller_locals < 0 ||
        caller_locals > static_cast<ptrdiff_t>(span) + 1) {
      RAISE(RaiseError(ErrorIndex::kStackCorrupted));
    }
    locals = lowest + caller_locals;
    current = caller;
    entry = data + methods[caller].entry;
    pc = data + resume;
    CHECK_STACK();
    if (has_result) {
      if constexpr (N::kJava) {
        if (wide_result) PUSH(result_low);
      }
      PUSH_TOS(result);
    } else {
      tos = *sp;
    }
    // The saved words may have been pushed by the program itself, so a return can go backwards
    // like a branch: it counts towards the next safe point too.
    COUNT_SAFE_POINT();
    NEXT_KEEP(0);
  }

  // Superinstructions (fusion.h). Each writes the words its plain sequence would have left
  // above top, so even a local index that reaches into the operands sees the same values. A
  // folded constant whose run leaves words above it comes only in the plain push and the
  // operation shapes, which write those words; the compares and stores never see one.
F_LocalLocal : {
  const FusedOperands& f = FUSED_HERE();
  PUSH(locals[f.a]);
  PUSH_TOS(locals[f.b]);
  FUSED_NEXT_KEEP(f, 2);
}
F_LocalConst : {
  const FusedOperands& f = FUSED_HERE();
  PUSH(locals[f.a]);
  PUSH_TOS(f.constant);
  FOLDED_ABOVE(f, sp + 1);
  FUSED_NEXT_KEEP(f, 3);
}
F_Folded : {
  const FusedOperands& f = FUSED_HERE();
  PUSH_TOS(f.constant);
  FOLDED_ABOVE(f, sp + 1);
  FUSED_NEXT_KEEP(f, 4);
}
#define FUSED_BINOP(name, expr, java_expr)                          \
  F_Const_##name : {                                                \
    const FusedOperands& f = FUSED_HERE();                          \
    sp[1] = f.constant;                                             \
    FOLDED_ABOVE(f, sp + 2);                                        \
    const uint32_t b = static_cast<uint32_t>(f.value);              \
    const uint32_t a = static_cast<uint32_t>(N::DecodeInt(tos));    \
    SET_TOS(N::IntResult(N::kJava ? (java_expr) : (expr)));         \
    FUSED_NEXT_KEEP(f, 2);                                          \
  }                                                                 \
  F_LocalLocal_##name : {                                           \
    const FusedOperands& f = FUSED_HERE();                          \
    sp[1] = locals[f.a];                                            \
    const Word second = sp[2] = locals[f.b];                        \
    const uint32_t b = static_cast<uint32_t>(N::DecodeInt(second)); \
    const uint32_t a = static_cast<uint32_t>(N::DecodeInt(sp[1]));  \
    ++sp;                                                           \
    SET_TOS(N::IntResult(N::kJava ? (java_expr) : (expr)));         \
    FUSED_NEXT_KEEP(f, 3);                                          \
  }                                                                 \
  F_LocalConst_##name : {                                           \
    const FusedOperands& f = FUSED_HERE();                          \
    sp[1] = locals[f.a];                                            \
    sp[2] = f.constant;                                             \
    FOLDED_ABOVE(f, sp + 3);                                        \
    const uint32_t b = static_cast<uint32_t>(f.value);              \
    const uint32_t a = static_cast<uint32_t>(N::DecodeInt(sp[1]));  \
    ++sp;                                                           \
    SET_TOS(N::IntResult(N::kJava ? (java_expr) : (expr)));         \
    FUSED_NEXT_KEEP(f, 3);                                          \
  }
  ZV_INT_BINOPS(FUSED_BINOP)
#undef FUSED_BINOP
#define FUSED_COMPARE(name, op)                                            \
  F_LocalLocal_##name : {                                                  \
    const FusedOperands& f = FUSED_HERE();                                 \
    sp[1] = locals[f.a];                                                   \
    const Word second = sp[2] = locals[f.b];                               \
    if (N::DecodeInt(sp[1]) op N::DecodeInt(second)) FUSED_BRANCH_KEEP(f); \
    FUSED_NEXT_KEEP(f, 5);                                                 \
  }                                                                        \
  F_LocalConst_##name : {                                                  \
    const FusedOperands& f = FUSED_HERE();                                 \
    sp[1] = locals[f.a];                                                   \
    sp[2] = f.constant;                                                    \
    if (N::DecodeInt(sp[1]) op f.value) FUSED_BRANCH_KEEP(f);              \
    FUSED_NEXT_KEEP(f, 6);                                                 \
  }
  ZV_COMPARES(FUSED_COMPARE)
#undef FUSED_COMPARE
F_LocalLocal_iaload : {
  const FusedOperands& f = FUSED_HERE();
  sp[1] = locals[f.a];
  const Word index = sp[2] = locals[f.b];
  if (sp + 1 <= floor) RAISE(CStack::FloorUnderrun());
  ELEMENT(e, sp[1], N::DecodeInt(index), 4);
  const Word w = LoadWord(e);
  ++sp;
  SET_TOS(w);
  FUSED_NEXT_KEEP(f, 3);
}
F_LocalLocal_baload : {
  const FusedOperands& f = FUSED_HERE();
  sp[1] = locals[f.a];
  const Word index = sp[2] = locals[f.b];
  if (sp + 1 <= floor) RAISE(CStack::FloorUnderrun());
  ELEMENT(e, sp[1], N::DecodeInt(index), 1);
  // Java's baload sign-extends the byte.
  const Word w = N::kJava ? static_cast<Word>(int32_t{static_cast<int8_t>(*e)}) : *e;
  ++sp;
  SET_TOS(w);
  FUSED_NEXT_KEEP(f, 3);
}

// Fused opcodes on spare dispatch numbers (SpareFused in fusion.h): each is labelled with the
// instruction whose number it takes.
// A float operation on the word below and local a, or on locals a and b; the result left or
// stored into local c. Each leaves the operand words above top as the plain sequence does.
// Locals a and b by the operation `name`, the result stored into local c, with the words the
// plain four instructions leave above the top.
#define LOCAL_LOCAL_STORE(name, a_, b_, c_)                                              \
  do {                                                                                   \
    const Word first_ = sp[1] = locals[a_];                                              \
    const Word second_ = sp[2] = locals[b_];                                             \
    const float x_ = N::Recall(memo, a_, first_);                                        \
    /* a square reads one local twice */                                                 \
    const float r_ = Float_##name(x_, (b_) == (a_) ? x_ : N::Recall(memo, b_, second_)); \
    float held_;                                                                         \
    const Word w_ = sp[1] = N::EncodeHeld(r_, held_);                                    \
    if (sp + 1 <= floor) RAISE(CStack::FloorUnderrun());                                 \
    locals[c_] = w_;                                                                     \
    N::Remember(memo, c_, w_, held_);                                                    \
  } while (0)
#define FLOAT_SPARE(name, local, local_store, local_local, local_local_store)                     \
  L_##local : {                                                                                   \
    const FusedOperands& f = FUSED_HERE();                                                        \
    const Word second = sp[1] = locals[f.a];                                                      \
    SET_TOS(N::EncodeFloat(Float_##name(N::DecodeFloat(tos), N::Recall(memo, f.a, second))));     \
    FUSED_NEXT_KEEP(f, 3);                                                                        \
  }                                                                                               \
  L_##local_store : {                                                                             \
    const FusedOperands& f = FUSED_HERE();                                                        \
    const Word second = sp[1] = locals[f.a];                                                      \
    const float x = Float_##name(N::DecodeFloat(tos), N::Recall(memo, f.a, second));              \
    float held;                                                                                   \
    const Word r = sp[0] = N::EncodeHeld(x, held);                                                \
    if (sp <= floor) RAISE(CStack::FloorUnderrun());                                              \
    --sp;                                                                                         \
    locals[f.c] = r;                                                                              \
    N::Remember(memo, f.c, r, held);                                                              \
    FUSED_NEXT(f, 5);                                                                             \
  }                                                                                               \
  L_##local_local : {                                                                             \
    const FusedOperands& f = FUSED_HERE();                                                        \
    const Word first = sp[1] = locals[f.a];                                                       \
    const Word second = sp[2] = locals[f.b];                                                      \
    ++sp;                                                                                         \
    SET_TOS(                                                                                      \
        N::EncodeFloat(Float_##name(N::Recall(memo, f.a, first), N::Recall(memo, f.b, second)))); \
    FUSED_NEXT_KEEP(f, 5);                                                                        \
  }                                                                                               \
  L_##local_local_store : {                                                                       \
    const FusedOperands& f = FUSED_HERE();                                                        \
    LOCAL_LOCAL_STORE(name, f.a, f.b, f.c);                                                       \
    FUSED_NEXT(f, 7);                                                                             \
  }
  ZV_FLOAT_SPARES(FLOAT_SPARE)
#undef FLOAT_SPARE
// Two squares stored (SpareFused::Squares): each runs as LocalLocal_fmul_store would, one after
// the other, so a second square of the first's result reads it; one dispatch for both.
L_lrem : {
  const FusedOperands& f = FUSED_HERE();
  LOCAL_LOCAL_STORE(fmul, f.a, f.a, f.c);
  LOCAL_LOCAL_STORE(fmul, f.b, f.b, f.d);
  FUSED_NEXT(f, 14);
}
#undef LOCAL_LOCAL_STORE
// fcmpl or fcmpg and a branch on the result; the result word stays where it was pushed.
// With a constant first, the constant (and the words its run left) goes above the top word,
// and its float comes decoded.
#define FLOAT_COMPARE(cond, op, spare, const_spare)                                 \
  L_##spare : {                                                                     \
    const FusedOperands& f = FUSED_HERE();                                          \
    const float b = N::DecodeFloat(tos);                                            \
    const float a = N::DecodeFloat(sp[-1]);                                         \
    if constexpr (N::kJava) {                                                       \
      const int32_t r = JavaFloatCompare(a, b, f.unordered);                        \
      sp[-1] = static_cast<Word>(r);                                                \
      sp -= 2;                                                                      \
      if (r op 0) FUSED_BRANCH(f);                                                  \
    } else {                                                                        \
      sp[-1] = a < b ? N::IntResult(static_cast<uint32_t>(-1)) : (a > b ? 1u : 0u); \
      sp -= 2;                                                                      \
      if (a op b) FUSED_BRANCH(f);                                                  \
    }                                                                               \
    FUSED_NEXT(f, 4);                                                               \
  }                                                                                 \
  L_##const_spare : {                                                               \
    const FusedOperands& f = FUSED_HERE();                                          \
    sp[1] = f.constant;                                                             \
    FOLDED_ABOVE(f, sp + 2);                                                        \
    const float b = std::bit_cast<float>(f.value);                                  \
    const float a = N::DecodeFloat(tos);                                            \
    if constexpr (N::kJava) {                                                       \
      const int32_t r = JavaFloatCompare(a, b, f.unordered);                        \
      sp[0] = static_cast<Word>(r);                                                 \
      --sp;                                                                         \
      if (r op 0) FUSED_BRANCH(f);                                                  \
    } else {                                                                        \
      sp[0] = a < b ? N::IntResult(static_cast<uint32_t>(-1)) : (a > b ? 1u : 0u);  \
      --sp;                                                                         \
      if (a op b) FUSED_BRANCH(f);                                                  \
    }                                                                               \
    FUSED_NEXT(f, 5);                                                               \
  }
  ZV_FLOAT_COMPARES(FLOAT_COMPARE)
#undef FLOAT_COMPARE
// A constant (pushed by one instruction; its float comes decoded) times local a.
L_multianewarray : {  // SpareFused::ConstLocal_fmul
  const FusedOperands& f = FUSED_HERE();
  sp[1] = f.constant;
  const Word second = sp[2] = locals[f.a];
  ++sp;
  SET_TOS(N::EncodeFloat(std::bit_cast<float>(f.value) * N::Recall(memo, f.a, second)));
  FUSED_NEXT_KEEP(f, 4);
}
// iinc of local c, then a compare of local a with local b or a constant, and a branch.
#define INC_COMPARE(name, op, local_local, local_const)                   \
  L_##local_local : {                                                     \
    const FusedOperands& f = FUSED_HERE();                                \
    Word& counter = locals[f.c];                                          \
    counter = N::IntResult(static_cast<uint32_t>(N::DecodeInt(counter)) + \
                           static_cast<uint32_t>(f.step));                \
    sp[1] = locals[f.a];                                                  \
    const Word second = sp[2] = locals[f.b];                              \
    if (N::DecodeInt(sp[1]) op N::DecodeInt(second)) FUSED_BRANCH(f);     \
    FUSED_NEXT(f, 8);                                                     \
  }                                                                       \
  L_##local_const : {                                                     \
    const FusedOperands& f = FUSED_HERE();                                \
    Word& counter = locals[f.c];                                          \
    counter = N::IntResult(static_cast<uint32_t>(N::DecodeInt(counter)) + \
                           static_cast<uint32_t>(f.step));                \
    sp[1] = locals[f.a];                                                  \
    sp[2] = f.constant;                                                   \
    if (N::DecodeInt(sp[1]) op f.value) FUSED_BRANCH(f);                  \
    FUSED_NEXT(f, 9);                                                     \
  }
  ZV_INC_COMPARES(INC_COMPARE)
#undef INC_COMPARE

#define FUSED_STORE_RESULT(name, op, second_word)                                    \
  F_##name : {                                                                       \
    const FusedOperands& f = FUSED_HERE();                                           \
    sp[1] = locals[f.a];                                                             \
    const Word second = sp[2] = (second_word);                                       \
    const Word r = N::IntResult(static_cast<uint32_t>(N::DecodeInt(sp[1]))           \
                                    op static_cast<uint32_t>(N::DecodeInt(second))); \
    sp[1] = r;                                                                       \
    if (sp + 1 <= floor) RAISE(CStack::FloorUnderrun());                             \
    locals[f.c] = r;                                                                 \
    FUSED_NEXT(f, 4);                                                                \
  }
  FUSED_STORE_RESULT(LocalLocal_iadd_store, +, locals[f.b])
  FUSED_STORE_RESULT(LocalLocal_isub_store, -, locals[f.b])
  FUSED_STORE_RESULT(LocalConst_iadd_store, +, f.constant)
  FUSED_STORE_RESULT(LocalConst_isub_store, -, f.constant)
#undef FUSED_STORE_RESULT
#define FUSED_ELEMENT_STORE(name, value_word, size, store) \
  F_##name : {                                             \
    const FusedOperands& f = FUSED_HERE();                 \
    sp[1] = locals[f.a];                                   \
    sp[2] = locals[f.b];                                   \
    const Word value = sp[3] = (value_word);               \
    if (sp + 1 <= floor) RAISE(CStack::FloorUnderrun());   \
    ELEMENT(e, sp[1], N::DecodeInt(sp[2]), size);          \
    const int32_t v = N::DecodeInt(value);                 \
    store;                                                 \
    FUSED_NEXT_KEEP(f, 4);                                 \
  }
  FUSED_ELEMENT_STORE(LocalLocalConst_iastore, f.constant, 4, StoreWord(e, static_cast<Word>(v)))
  FUSED_ELEMENT_STORE(LocalLocalConst_bastore, f.constant, 1, *e = static_cast<uint8_t>(v))
  FUSED_ELEMENT_STORE(LocalLocalConst_castore, f.constant, 2, StoreHalf(e, v))
  FUSED_ELEMENT_STORE(LocalLocalLocal_iastore, locals[f.c], 4, StoreWord(e, static_cast<Word>(v)))
  FUSED_ELEMENT_STORE(LocalLocalLocal_bastore, locals[f.c], 1, *e = static_cast<uint8_t>(v))
  FUSED_ELEMENT_STORE(LocalLocalLocal_castore, locals[f.c], 2, StoreHalf(e, v))
#undef FUSED_ELEMENT_STORE

// Float chains (fusion.h), one handler for each count, constant place and end. The operands
// are read before anything is written, so a chain runs only where no local index it reads
// reaches the operand words it writes; elsewhere its first instruction runs on its own. The
// words left above top are the plain instructions' last ones: the constant's run, the last
// operand, and the result or the compare's result.
#define FLOAT_CHAIN_WITH(spare, count, where, end, chain_ops_, chain_end_)                     \
  L_##spare : {                                                                                \
    const FusedOperands& f = FUSED_HERE();                                                     \
    if (REACHES_OPERANDS(f.chain_highest)) [[unlikely]] {                                      \
      PLAIN_HERE();                                                                            \
    }                                                                                          \
    constexpr ChainConstant constant = ChainConstant::where;                                   \
    const uint32_t ops = (chain_ops_);                                                         \
    float x = constant == ChainConstant::First ? std::bit_cast<float>(f.value)                 \
                                               : N::Recall(memo, f.a, locals[f.a]);            \
    Word last = (count) == 1 && constant == ChainConstant::Last ? f.constant : locals[f.b];    \
    x = N::ChainStep(ops, 0, x,                                                                \
                     (count) == 1 && constant == ChainConstant::Last                           \
                         ? std::bit_cast<float>(f.value)                                       \
                         : N::Recall(memo, f.b, last));                                        \
    if ((count) >= 2) {                                                                        \
      last = (count) == 2 && constant == ChainConstant::Last ? f.constant : locals[f.c];       \
      x = N::ChainStep(ops, 2, x,                                                              \
                       (count) == 2 && constant == ChainConstant::Last                         \
                           ? std::bit_cast<float>(f.value)                                     \
                           : N::Recall(memo, f.c, last));                                      \
    }                                                                                          \
    if ((count) >= 3) {                                                                        \
      last = constant == ChainConstant::Last ? f.constant : locals[f.step];                    \
      x = N::ChainStep(ops, 4, x,                                                              \
                       constant == ChainConstant::Last ? std::bit_cast<float>(f.value)         \
                                                       : N::Recall(memo, f.step, last));       \
    }                                                                                          \
    if (constant != ChainConstant::None) {                                                     \
      FOLDED_ABOVE(f, sp + (constant == ChainConstant::First ? 2 : 3));                        \
    }                                                                                          \
    if (ChainEnd::end == ChainEnd::Store) {                                                    \
      const Word result = N::EncodeExact(x);                                                   \
      sp[2] = last;                                                                            \
      sp[1] = result;                                                                          \
      if (sp + 1 <= floor) RAISE(CStack::FloorUnderrun());                                     \
      locals[f.d] = result;                                                                    \
      N::Remember(memo, f.d, result, x);                                                       \
      FUSED_NEXT(f, 0);                                                                        \
    }                                                                                          \
    const Word compared_word = constant == ChainConstant::Compared ? f.constant : locals[f.d]; \
    const float y = constant == ChainConstant::Compared ? std::bit_cast<float>(f.value)        \
                                                        : N::Recall(memo, f.d, compared_word); \
    sp[2] = compared_word;                                                                     \
    const int compared = N::kJava ? JavaFloatCompare(x, y, f.unordered)                        \
                         : x < y  ? -1                                                         \
                                  : (x > y ? 1 : 0);                                            \
    sp[1] = N::IntResult(static_cast<uint32_t>(compared));                                     \
    if (kCompareTaken >> (3 * ((chain_end_)-1) + compared + 1) & 1) FUSED_BRANCH(f);           \
    FUSED_NEXT_KEEP(f, 0);                                                                     \
  }
#define FLOAT_CHAIN(spare, count, where, end) \
  FLOAT_CHAIN_WITH(spare, count, where, end, f.chain_ops, f.chain_end)
  ZV_FLOAT_CHAINS(FLOAT_CHAIN)
#undef FLOAT_CHAIN
// The same with the operations and the condition fixed: each operation is known here.
#define FIXED_CHAIN(spare, count, where, end, op0, op1, op2, cond)                 \
  FLOAT_CHAIN_WITH(spare, count, where, end,                                       \
                   FixedChainOps(count, ChainOp::op0, ChainOp::op1, ChainOp::op2), \
                   (cond) < 0 ? f.chain_end : (cond) + 1)
  ZV_FIXED_FLOAT_CHAINS(FIXED_CHAIN)
#undef FIXED_CHAIN
#undef FLOAT_CHAIN_WITH

// A bit test: local a and the constant, then ifeq or ifne on the result, which stays above the
// top as the plain instructions leave it.
#define BIT_TEST(label, op)                                                                    \
  label : {                                                                                    \
    const FusedOperands& f = FUSED_HERE();                                                     \
    const Word x = sp[1] = locals[f.a];                                                        \
    sp[2] = f.constant;                                                                        \
    const Word r = sp[1] =                                                                     \
        N::IntResult(static_cast<uint32_t>(N::DecodeInt(x)) & static_cast<uint32_t>(f.value)); \
    if (N::DecodeInt(r) op 0) FUSED_BRANCH_KEEP(f);                                            \
    FUSED_NEXT_KEEP(f, 6);                                                                     \
  }
  BIT_TEST(L_astore_0, ==)  // SpareFused::LocalConst_iand_ifeq
  BIT_TEST(L_astore_2, !=)  // SpareFused::LocalConst_iand_ifne
#undef BIT_TEST

// Field `value` of the object in local a.
L_astore_1 : {  // SpareFused::LocalGetfield
  const FusedOperands& f = FUSED_HERE();
  const Word ref = sp[1] = locals[f.a];
  if (sp + 1 <= floor) RAISE(CStack::FloorUnderrun());
  FIELD(e, ref, f.value);
  const Word w = LoadWord(e);
  ++sp;
  SET_TOS(w);
  FUSED_NEXT_KEEP(f, 4);
}

// Two field reads of locals (SpareFused::FieldPair), each as LocalGetfield runs it. Where either
// reference or field is bad, nothing but the words above the top has changed yet: the plain
// first instruction runs instead, so the error comes from the instruction that raises it.
L_astore_3 : {
  const FusedOperands& f = FUSED_HERE();
  const Word first_ref = sp[1] = locals[f.a];
  uint8_t* const first = view.Field(first_ref, f.value);
  if (!first || sp + 1 <= floor) [[unlikely]] {
    PLAIN_HERE();
  }
  sp[1] = LoadWord(first);
  const Word second_ref = sp[2] = locals[f.b];
  uint8_t* const second = view.Field(second_ref, static_cast<int32_t>(f.constant));
  if (!second) [[unlikely]] {
    PLAIN_HERE();
  }
  sp += 2;
  SET_TOS(LoadWord(second));
  FUSED_NEXT_KEEP(f, 8);
}

// A counted loop whose body is one element store (StoreLoop). It runs where none of its
// local indices reaches the operand words and the array and k are good for a first pass;
// otherwise, and before a pass whose element is out of range, its first instruction runs on
// its own.
L_fstore_3 : {  // SpareFused::StoreLoop
  const StoreLoop& l = loops[FUSED_HERE().value];
  uint32_t size = 0;
  uint8_t* const payload =
      REACHES_OPERANDS(l.highest) || sp + 1 <= floor || static_cast<size_t>(sp - lowest) > span
          ? nullptr
          : view.Payload(locals[l.array], &size);
  if (!payload) [[unlikely]] {
    PLAIN_HERE();
  }
  const uint32_t count = HeapView::ElementCount(payload, size, l.element_size);
  const Word value = l.value_is_local ? locals[l.value_local] : l.value;
  const Word bound = l.bound_is_local ? locals[l.bound_local] : l.bound;
  uint32_t step =
      static_cast<uint32_t>(N::DecodeInt(l.step_is_local ? locals[l.step_local] : l.step));
  if (l.subtract) step = 0u - step;
  const uint32_t bits = static_cast<uint32_t>(N::DecodeInt(value));
  LoopRun run{LoopExit::OutOfRange, budget};
#define STORE_LOOP(size_, compare_)                                                                \
  case (size_)*8 + (compare_):                                                                     \
    run = RunStoreLoop<N, (size_), (compare_)>(payload + 4, count, bits, &locals[l.counter], step, \
                                               N::DecodeInt(bound), budget);                       \
    break;
#define STORE_LOOPS(size_) \
  STORE_LOOP(size_, 0)     \
  STORE_LOOP(size_, 1)     \
  STORE_LOOP(size_, 2)     \
  STORE_LOOP(size_, 3)     \
  STORE_LOOP(size_, 4)     \
  STORE_LOOP(size_, 5)
  switch (l.element_size * 8 + l.compare) {
    STORE_LOOPS(1)
    STORE_LOOPS(2)
    STORE_LOOPS(4)
    default:
      break;
  }
#undef STORE_LOOPS
#undef STORE_LOOP
  budget = run.budget;
  if (run.exit == LoopExit::OutOfRange) PLAIN_HERE();
  sp[1] = locals[l.counter];
  sp[2] = bound;
  sp[3] = value;
  if (run.exit == LoopExit::SafePoint) goto safe_point;
  NEXT(l.length);
}

  // Java's numbers (JavaNumbers): the handlers of the rows of opcodes_java.def, reached only
  // through the Java model's table. An int is its 32-bit word, a float its IEEE pattern, and a
  // long or double two words, the low one deeper (Wide). Rows that the dispatch copy of such an
  // image never holds (JavaDispatchFormOf) share the handler of the form it holds instead.
J_lconst_0:
J_lconst_1:
  PutWide(sp + 1, static_cast<uint64_t>(*pc - static_cast<int>(Op::lconst_0)));
  sp += 2;
  NEXT(1);
J_fconst_2:
  PUSH_TOS(FloatBits(2.0f));
  NEXT_KEEP(1);
J_dconst_0:
J_dconst_1:
  ++sp;
  PutWide(sp, DoubleBits(*pc - static_cast<int>(Op::dconst_0)));
  ++sp;
  NEXT(1);
J_ldc_w : {
  const uint32_t k = U16(pc + 1);
  if (k & kNumberConstantBit) {
    const uint32_t n = k & ~uint32_t{kNumberConstantBit};
    if (n >= numbers.size()) RAISE(Invalid());
    PUSH_TOS(numbers[n]);
  } else {
    PUSH_TOS(kImageTag | k);
  }
  NEXT_KEEP(3);
}
J_ldc2_w : {
  const uint32_t k = U16(pc + 1);
  if (size_t{k} + 2 > numbers.size()) RAISE(Invalid());
  PutWide(sp + 1, Wide(numbers.data() + k));
  sp += 2;
  NEXT(3);
}
J_lload:
J_dload : {
  const int n = static_cast<int8_t>(pc[1]);
  PutWide(sp + 1, Wide(locals + n));
  sp += 2;
  NEXT(2);
}
J_lload_0:
J_lload_1:
J_lload_2:
J_lload_3:
J_dload_0:
J_dload_1:
J_dload_2:
J_dload_3 : {
  const int k = (*pc - static_cast<int>(Op::lload_0)) & 3;
  PutWide(sp + 1, Wide(locals + k));
  sp += 2;
  NEXT(1);
}
J_lstore:
J_dstore : {
  if (sp - 1 <= floor) RAISE(CStack::FloorUnderrun());
  const int n = static_cast<int8_t>(pc[1]);
  const uint64_t v = Wide(sp - 1);
  sp -= 2;
  PutWide(locals + n, v);
  NEXT(2);
}
J_lstore_0:
J_lstore_1:
J_lstore_2:
J_lstore_3:
J_dstore_0:
J_dstore_1:
J_dstore_2:
J_dstore_3 : {
  if (sp - 1 <= floor) RAISE(CStack::FloorUnderrun());
  const int k = (*pc - static_cast<int>(Op::lstore_0)) & 7;
  const uint64_t v = Wide(sp - 1);
  sp -= 2;
  PutWide(locals + k, v);
  NEXT(1);
}

  // Arrays: byte and short elements sign-extend, long and double elements are 8 bytes.
J_laload:
J_daload : {
  const int32_t i = static_cast<int32_t>(tos);
  --sp;
  const Word ref = POP();
  ELEMENT(e, ref, i, 8);
  uint64_t v;
  std::memcpy(&v, e, 8);
  ++sp;
  PutWide(sp, v);
  ++sp;
  NEXT(1);
}
J_baload : {
  const int32_t i = static_cast<int32_t>(tos);
  --sp;
  const Word ref = POP();
  ELEMENT(e, ref, i, 1);
  PUSH_TOS(static_cast<Word>(static_cast<int32_t>(static_cast<int8_t>(*e))));
  NEXT_KEEP(1);
}
J_saload : {
  const int32_t i = static_cast<int32_t>(tos);
  --sp;
  const Word ref = POP();
  ELEMENT(e, ref, i, 2);
  int16_t v;
  std::memcpy(&v, e, 2);
  PUSH_TOS(static_cast<Word>(static_cast<int32_t>(v)));
  NEXT_KEEP(1);
}
J_lastore:
J_dastore : {
  if (sp - 3 <= floor) RAISE(CStack::FloorUnderrun());
  const uint64_t v = Wide(sp - 1);
  const int32_t i = static_cast<int32_t>(sp[-2]);
  const Word ref = sp[-3];
  sp -= 4;
  ELEMENT(e, ref, i, 8);
  std::memcpy(e, &v, 8);
  NEXT(1);
}
J_sastore:
  goto L_castore;
J_newarray:
  goto L_newarray;

  // Stack: dup2_x1 as the JVM has it; the other forms move words alike on both models.
J_dup2_x1 : {
  const Word t1 = POP();
  const Word t2 = POP();
  const Word t3 = POP();
  PUSH(t2);
  PUSH(t1);
  PUSH(t3);
  PUSH(t2);
  PUSH(t1);
  NEXT(1);
}

  // Int shifts take the count's low five bits.
J_ishl:
  --sp;
  SET_TOS(*sp << (tos & 31));
  NEXT_KEEP(1);
J_ishr:
  --sp;
  SET_TOS(static_cast<Word>(static_cast<int32_t>(*sp) >> (tos & 31)));
  NEXT_KEEP(1);
J_iushr:
  --sp;
  SET_TOS(*sp >> (tos & 31));
  NEXT_KEEP(1);

  // Longs: two operands of two words each, or a long and an int count for the shifts.
#define LONG_BINARY(name, expr)      \
  J_##name : {                       \
    const uint64_t b = Wide(sp - 1); \
    const uint64_t a = Wide(sp - 3); \
    sp -= 2;                         \
    PutWide(sp - 1, (expr));         \
    NEXT(1);                         \
  }
  LONG_BINARY(ladd, a + b)
  LONG_BINARY(lsub, a - b)
  LONG_BINARY(lmul, a * b)
  LONG_BINARY(land, a & b)
  LONG_BINARY(lor, a | b)
  LONG_BINARY(lxor, a ^ b)
#undef LONG_BINARY
J_ldiv:
J_lrem : {
  const int64_t b = static_cast<int64_t>(Wide(sp - 1));
  const int64_t a = static_cast<int64_t>(Wide(sp - 3));
  const bool quotient = *pc == static_cast<uint8_t>(Op::ldiv);
  if (b == 0) {
    sp -= 4;
    if (quotient) RAISE(RaiseError(ErrorIndex::kDivisionByZero));
    RAISE(RaiseText("FATAL ERROR: VM division by zero\n"));
  }
  sp -= 2;
  // MIN_VALUE / -1 overflows in C; Java gives MIN_VALUE and a remainder of 0.
  const uint64_t r = b == -1 ? (quotient ? 0u - static_cast<uint64_t>(a) : 0u)
                             : static_cast<uint64_t>(quotient ? a / b : a % b);
  PutWide(sp - 1, r);
  NEXT(1);
}
J_lneg:
  PutWide(sp - 1, 0u - Wide(sp - 1));
  NEXT(1);
J_lshl : {
  const uint32_t count = tos & 63;
  --sp;
  PutWide(sp - 1, Wide(sp - 1) << count);
  NEXT(1);
}
J_lshr : {
  const uint32_t count = tos & 63;
  --sp;
  PutWide(sp - 1, static_cast<uint64_t>(static_cast<int64_t>(Wide(sp - 1)) >> count));
  NEXT(1);
}
J_lushr : {
  const uint32_t count = tos & 63;
  --sp;
  PutWide(sp - 1, Wide(sp - 1) >> count);
  NEXT(1);
}
J_lcmp : {
  const int64_t b = static_cast<int64_t>(Wide(sp - 1));
  const int64_t a = static_cast<int64_t>(Wide(sp - 3));
  sp -= 3;
  SET_TOS(CompareWord(a, b, 0));
  NEXT_KEEP(1);
}

  // Floats and doubles: IEEE arithmetic on the patterns; no division error.
J_fdiv:
  --sp;
  SET_TOS(FloatBits(AsFloat(*sp) / AsFloat(tos)));
  NEXT_KEEP(1);
J_frem:
  --sp;
  SET_TOS(FloatBits(std::fmod(AsFloat(*sp), AsFloat(tos))));
  NEXT_KEEP(1);
J_fcmpl:
J_fcmpg:
  --sp;
  SET_TOS(CompareWord(AsFloat(*sp), AsFloat(tos), *pc == static_cast<uint8_t>(Op::fcmpl) ? -1 : 1));
  NEXT_KEEP(1);
#define DOUBLE_BINARY(name, expr)            \
  J_##name : {                               \
    const double b = AsDouble(Wide(sp - 1)); \
    const double a = AsDouble(Wide(sp - 3)); \
    sp -= 2;                                 \
    PutWide(sp - 1, DoubleBits(expr));       \
    NEXT(1);                                 \
  }
  DOUBLE_BINARY(dadd, a + b)
  DOUBLE_BINARY(dsub, a - b)
  DOUBLE_BINARY(dmul, a * b)
  DOUBLE_BINARY(ddiv, a / b)
  DOUBLE_BINARY(drem, std::fmod(a, b))
#undef DOUBLE_BINARY
J_dneg:
  PutWide(sp - 1, DoubleBits(-AsDouble(Wide(sp - 1))));
  NEXT(1);
J_dcmpl:
J_dcmpg : {
  const double b = AsDouble(Wide(sp - 1));
  const double a = AsDouble(Wide(sp - 3));
  sp -= 3;
  SET_TOS(CompareWord(a, b, *pc == static_cast<uint8_t>(Op::dcmpl) ? -1 : 1));
  NEXT_KEEP(1);
}

// Conversions. A result of another width replaces its operand's words.
#define CONVERT_TO_WIDE(name, from_words, expr) \
  J_##name : {                                  \
    sp -= (from_words)-1;                       \
    PutWide(sp, (expr));                        \
    ++sp;                                       \
    NEXT(1);                                    \
  }
  CONVERT_TO_WIDE(i2l, 1, static_cast<uint64_t>(int64_t{static_cast<int32_t>(sp[0])}))
  CONVERT_TO_WIDE(i2d, 1, DoubleBits(static_cast<int32_t>(sp[0])))
  CONVERT_TO_WIDE(l2d, 2, DoubleBits(static_cast<double>(static_cast<int64_t>(Wide(sp)))))
  CONVERT_TO_WIDE(f2l, 1, static_cast<uint64_t>(JavaTruncate<int64_t>(AsFloat(sp[0]))))
  CONVERT_TO_WIDE(f2d, 1, DoubleBits(AsFloat(sp[0])))
  CONVERT_TO_WIDE(d2l, 2, static_cast<uint64_t>(JavaTruncate<int64_t>(AsDouble(Wide(sp)))))
#undef CONVERT_TO_WIDE
#define CONVERT_FROM_WIDE(name, expr) \
  J_##name : {                        \
    const uint64_t v = Wide(sp - 1);  \
    --sp;                             \
    SET_TOS(expr);                    \
    NEXT_KEEP(1);                     \
  }
  CONVERT_FROM_WIDE(l2i, static_cast<Word>(v))
  CONVERT_FROM_WIDE(l2f, FloatBits(static_cast<float>(static_cast<int64_t>(v))))
  CONVERT_FROM_WIDE(d2i, static_cast<Word>(JavaTruncate<int32_t>(AsDouble(v))))
  CONVERT_FROM_WIDE(d2f, FloatBits(static_cast<float>(AsDouble(v))))
#undef CONVERT_FROM_WIDE
J_f2i:
  SET_TOS(static_cast<Word>(JavaTruncate<int32_t>(AsFloat(tos))));
  NEXT_KEEP(1);
J_i2b:
  SET_TOS(static_cast<Word>(static_cast<int32_t>(static_cast<int8_t>(tos))));
  NEXT_KEEP(1);
J_i2c:
  SET_TOS(static_cast<Word>(static_cast<uint16_t>(tos)));
  NEXT_KEEP(1);
J_i2s:
  SET_TOS(static_cast<Word>(static_cast<int32_t>(static_cast<int16_t>(tos))));
  NEXT_KEEP(1);

  // Fields and statics: the operand's low 14 bits name the first word, its top two bits say
  // what the words hold (FieldKind), which for the loop is how many there are.
J_getstatic : {
  const uint32_t k = U16(pc + 1);
  const uint32_t n = k & kFieldIndexMask;
  const uint32_t kind = k >> kFieldKindShift;
  const uint32_t words = kind == static_cast<uint32_t>(FieldKind::kWide) ? 2 : 1;
  if (kind > static_cast<uint32_t>(FieldKind::kWide)) RAISE(Invalid());
  if (n + words > CVM::kStaticWords) RAISE(IllegalReference());
  if (words == 2) {
    PutWide(sp + 1, uint64_t{vm.GetStatic(n)} | uint64_t{vm.GetStatic(n + 1)} << 32);
    sp += 2;
    NEXT(3);
  }
  PUSH_TOS(vm.GetStatic(n));
  NEXT_KEEP(3);
}
J_putstatic : {
  const uint32_t k = U16(pc + 1);
  const uint32_t n = k & kFieldIndexMask;
  const uint32_t kind = k >> kFieldKindShift;
  const uint32_t words = kind == static_cast<uint32_t>(FieldKind::kWide) ? 2 : 1;
  if (kind > static_cast<uint32_t>(FieldKind::kWide)) RAISE(Invalid());
  if (n + words > CVM::kStaticWords) RAISE(IllegalReference());
  if (words == 2) vm.SetStatic(n + 1, POP());
  vm.SetStatic(n, POP());
  NEXT(3);
}
J_getfield : {
  if (sp <= floor) RAISE(CStack::FloorUnderrun());
  const uint32_t k = U16(pc + 1);
  const int32_t field = static_cast<int32_t>(k & kFieldIndexMask);
  const uint32_t kind = k >> kFieldKindShift;
  if (kind > static_cast<uint32_t>(FieldKind::kWide)) RAISE(Invalid());
  const Word ref = tos;
  --sp;
  FIELD(e, ref, field);
  if (kind == static_cast<uint32_t>(FieldKind::kWide)) {
    FIELD(high, ref, field + 1);
    uint64_t v;
    std::memcpy(&v, e, 8);
    PutWide(sp + 1, v);
    sp += 2;
    NEXT(3);
  }
  PUSH_TOS(LoadWord(e));
  NEXT_KEEP(3);
}
J_putfield : {
  const uint32_t k = U16(pc + 1);
  const int32_t field = static_cast<int32_t>(k & kFieldIndexMask);
  const uint32_t kind = k >> kFieldKindShift;
  if (kind > static_cast<uint32_t>(FieldKind::kWide)) RAISE(Invalid());
  const bool wide = kind == static_cast<uint32_t>(FieldKind::kWide);
  if (sp - (wide ? 2 : 1) <= floor) RAISE(CStack::FloorUnderrun());
  const Word high = tos;
  const Word low = wide ? sp[-1] : 0;
  sp -= wide ? 2 : 1;
  const Word ref = *sp--;
  FIELD(e, ref, field);
  if (wide) {
    FIELD(second, ref, field + 1);
    const uint64_t v = uint64_t{low} | uint64_t{high} << 32;
    std::memcpy(e, &v, 8);
  } else {
    StoreWord(e, high);
  }
  NEXT(3);
}

  // Long and double forms (WideFused in fusion.h): one dispatch number for all of them, whose
  // handler dispatches again on the form in the operand record. Each writes the words its plain
  // sequence leaves above the top, moves every two-word value as one 8-byte load or store, and
  // keeps the order in which the plain instructions read locals and write operand words, so a
  // local index that reaches into the operands reads what it would have. Where a check of the
  // plain instructions would fail (the floor, an element), the plain first instruction runs
  // instead and the error is its own.
J_wide:
  goto* labels[256 + static_cast<int>(FUSED_HERE().wide)];
#define WIDE_OPERATION(name, type, expr)                                                   \
  W_LocalLocal_##name : {                                                                  \
    const FusedOperands& f = FUSED_HERE();                                                 \
    const uint64_t a = Wide(locals + f.a);                                                 \
    PutWide(sp + 1, a);                                                                    \
    const uint64_t b = Wide(locals + f.b);                                                 \
    PutWide(sp + 3, b);                                                                    \
    const uint64_t r = Wide_##name(a, b);                                                  \
    PutWide(sp + 1, r);                                                                    \
    sp += 2;                                                                               \
    tos = static_cast<Word>(r >> 32);                                                      \
    FUSED_NEXT_KEEP(f, 5);                                                                 \
  }                                                                                        \
  W_Local_##name : {                                                                       \
    const FusedOperands& f = FUSED_HERE();                                                 \
    const uint64_t b = Wide(locals + f.a);                                                 \
    PutWide(sp + 1, b);                                                                    \
    const uint64_t r = Wide_##name(Wide(sp - 1), b);                                       \
    PutWide(sp - 1, r);                                                                    \
    tos = static_cast<Word>(r >> 32);                                                      \
    FUSED_NEXT_KEEP(f, 3);                                                                 \
  }                                                                                        \
  W_Const_##name : {                                                                       \
    const FusedOperands& f = FUSED_HERE();                                                 \
    const uint64_t b = Wide(f.above);                                                      \
    PutWide(sp + 1, b);                                                                    \
    const uint64_t r = Wide_##name(Wide(sp - 1), b);                                       \
    PutWide(sp - 1, r);                                                                    \
    tos = static_cast<Word>(r >> 32);                                                      \
    FUSED_NEXT_KEEP(f, 4);                                                                 \
  }                                                                                        \
  W_Store_##name : {                                                                       \
    const FusedOperands& f = FUSED_HERE();                                                 \
    if (sp - 3 <= floor) [[unlikely]] {                                                    \
      PLAIN_HERE();                                                                        \
    }                                                                                      \
    const uint64_t r = Wide_##name(Wide(sp - 3), Wide(sp - 1));                            \
    PutWide(sp - 3, r);                                                                    \
    PutWide(locals + f.c, r);                                                              \
    sp -= 4;                                                                               \
    FUSED_NEXT(f, 3);                                                                      \
  }                                                                                        \
  W_LocalLocalStore_##name : {                                                             \
    const FusedOperands& f = FUSED_HERE();                                                 \
    if (sp + 1 <= floor) [[unlikely]] {                                                    \
      PLAIN_HERE();                                                                        \
    }                                                                                      \
    const uint64_t a = Wide(locals + f.a);                                                 \
    PutWide(sp + 1, a);                                                                    \
    const uint64_t b = Wide(locals + f.b);                                                 \
    PutWide(sp + 3, b);                                                                    \
    const uint64_t r = Wide_##name(a, b);                                                  \
    PutWide(sp + 1, r);                                                                    \
    PutWide(locals + f.c, r);                                                              \
    FUSED_NEXT(f, 7);                                                                      \
  }                                                                                        \
  W_LocalConstStore_##name : {                                                             \
    const FusedOperands& f = FUSED_HERE();                                                 \
    if (sp + 1 <= floor) [[unlikely]] {                                                    \
      PLAIN_HERE();                                                                        \
    }                                                                                      \
    const uint64_t a = Wide(locals + f.a);                                                 \
    PutWide(sp + 1, a);                                                                    \
    const uint64_t b = Wide(f.above);                                                      \
    PutWide(sp + 3, b);                                                                    \
    const uint64_t r = Wide_##name(a, b);                                                  \
    PutWide(sp + 1, r);                                                                    \
    PutWide(locals + f.c, r);                                                              \
    FUSED_NEXT(f, 6);                                                                      \
  }                                                                                        \
  W_LocalStore_##name : {                                                                  \
    const FusedOperands& f = FUSED_HERE();                                                 \
    if (sp - 1 <= floor) [[unlikely]] {                                                    \
      PLAIN_HERE();                                                                        \
    }                                                                                      \
    const uint64_t b = Wide(locals + f.a);                                                 \
    PutWide(sp + 1, b);                                                                    \
    const uint64_t r = Wide_##name(Wide(sp - 1), b);                                       \
    PutWide(sp - 1, r);                                                                    \
    PutWide(locals + f.c, r);                                                              \
    sp -= 2;                                                                               \
    FUSED_NEXT(f, 5);                                                                      \
  }                                                                                        \
  W_ElementStore_##name : {                                                                \
    const FusedOperands& f = FUSED_HERE();                                                 \
    uint8_t* const e =                                                                     \
        sp - 5 <= floor ? nullptr : view.Element(sp[-5], static_cast<int32_t>(sp[-4]), 8); \
    if (!e) [[unlikely]] {                                                                 \
      PLAIN_HERE();                                                                        \
    }                                                                                      \
    const uint64_t r = Wide_##name(Wide(sp - 3), Wide(sp - 1));                            \
    PutWide(sp - 3, r);                                                                    \
    std::memcpy(e, &r, 8);                                                                 \
    sp -= 6;                                                                               \
    FUSED_NEXT(f, 2);                                                                      \
  }
  ZV_WIDE_BINOPS(WIDE_OPERATION)
#undef WIDE_OPERATION
#define WIDE_SHIFT(name, expr)              \
  W_LocalLocal_##name : {                   \
    const FusedOperands& f = FUSED_HERE();  \
    const uint64_t a = Wide(locals + f.a);  \
    PutWide(sp + 1, a);                     \
    const uint32_t n = sp[3] = locals[f.b]; \
    const uint64_t r = (expr);              \
    PutWide(sp + 1, r);                     \
    sp += 2;                                \
    tos = static_cast<Word>(r >> 32);       \
    FUSED_NEXT_KEEP(f, 5);                  \
  }
  ZV_WIDE_SHIFTS(WIDE_SHIFT)
#undef WIDE_SHIFT
  // An element of an array in a local or a static: the array and the index pushed, then (for
  // StaticElementDup) both again, then the element read over them.
#define WIDE_ELEMENT(label, array_word, duplicated, expected)                          \
  label : {                                                                            \
    const FusedOperands& f = FUSED_HERE();                                             \
    const Word ref = sp[1] = (array_word);                                             \
    const Word index = sp[2] = locals[f.b];                                            \
    uint8_t* const e =                                                                 \
        sp + 1 <= floor ? nullptr : view.Element(ref, static_cast<int32_t>(index), 8); \
    if (!e) [[unlikely]] {                                                             \
      PLAIN_HERE();                                                                    \
    }                                                                                  \
    if (duplicated) {                                                                  \
      sp[3] = ref;                                                                     \
      sp[4] = index;                                                                   \
      sp += 2;                                                                         \
    }                                                                                  \
    uint64_t v;                                                                        \
    std::memcpy(&v, e, 8);                                                             \
    PutWide(sp + 1, v);                                                                \
    sp += 2;                                                                           \
    tos = static_cast<Word>(v >> 32);                                                  \
    FUSED_NEXT_KEEP(f, expected);                                                      \
  }
  WIDE_ELEMENT(W_LocalElement, locals[f.a], false, 4)
  WIDE_ELEMENT(W_StaticElement, vm.GetStatic(static_cast<uint32_t>(f.value)), false, 5)
  WIDE_ELEMENT(W_StaticElementDup, vm.GetStatic(static_cast<uint32_t>(f.value)), true, 6)
#undef WIDE_ELEMENT

J_jsr:
J_ret:
  goto L_unsupported_high;

L_unsupported_high:
  SYNC();
  throw FatalError::Opcode(*pc);

safe_point:
  budget = kSafePointInterval;
  SYNC();
  if (vm.SafePoint()) {
    PAUSE_HERE();
    return RunOutcome::kPaused;
  }
  tos = *sp;
  DISPATCH();

stack_out_of_range:
  SYNC();
  if (sp < lowest) CStack::StorageUnderrun();
  CStack::StackOverflow();

#undef SYNC
#undef DISPATCH
#undef NEXT
#undef CHECK_STACK
#undef PUSH
#undef POP
#undef POP_INT
#undef POP_FLOAT
#undef RAISE
#undef BRANCH_TO
#undef BRANCH_FROM
#undef FUSED_BRANCH
#undef FUSED_BRANCH_KEEP
#undef FUSED_BRANCH_WITH
#undef BRANCH_IF
#undef HERE
#undef PLAIN_HERE
#undef FUSED_NEXT
#undef FUSED_NEXT_KEEP
#undef NEXT_KEEP
#undef PUSH_TOS
#undef SET_TOS
#undef POP_TOS
#undef FUSED_HERE
#undef ELEMENT
#undef FIELD
#undef PAUSE_HERE
}
#pragma GCC diagnostic pop

}  // namespace
}  // namespace vm
