// The native table, generated at compile time from the rows of natives.def: a row per native
// method with its class, ids, name, parameters, the words it takes and pushes, and the function
// that runs it. The dispatcher (NativeSet), the heap census's class names, the disassembler's
// comments and the Java converter's library all read it, so nothing about a native is kept in
// step by hand.
//
// Adding a native method: one NATIVE row in natives.def, and one function
// `void Name(NativeCall& call)` in the class's file that takes exactly the row's argument words
// off call.stack and pushes its result words. The table's test runs every row it safely can and
// checks those counts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace heap {
class CHeap;
}
namespace vm {
class CStack;
class CVM;
}  // namespace vm

namespace natives {

class Device;
struct NativeMethod;

// What a native method works on: the caller's heap, stack and VM, the device of the run, and its
// own row (null in a class's function for methods without a row). The VM's image says how its
// words hold numbers (natives/native_args.h reads and pushes numbers by it).
struct NativeCall {
  heap::CHeap& heap;
  vm::CStack& stack;
  vm::CVM& vm;
  Device& device;
  const NativeMethod* method;
};

using NativeFunction = void (*)(NativeCall&);

struct NativeMethod {
  uint8_t class_id;
  uint8_t method_id;
  std::string_view class_name;
  std::string_view name;
  std::string_view params;  // the words above the receiver, named, e.g. "x, y"
  uint8_t arg_words;        // taken off the stack, the receiver included
  uint8_t result_words;     // pushed: 0, 1, or 2 for a long or double
  NativeFunction call;

  // The reference an invoke instruction names this method by.
  constexpr uint16_t Reference() const { return static_cast<uint16_t>(class_id << 8 | method_id); }
};

struct NativeClass {
  uint8_t id;
  std::string_view name;
  NativeFunction other_methods;  // runs for a method id without a row
};

// The functions of the rows, defined in the native classes' files.
#define NATIVE_CLASS(cls, id, other) void other(NativeCall& call);
#define NATIVE(cls, method, name, params, args, results, function) void function(NativeCall& call);
#include "natives/natives.def"
#undef NATIVE
#undef NATIVE_CLASS

enum class NativeClassId : uint8_t {
#define NATIVE_CLASS(cls, id, other) cls = id,
#define NATIVE(cls, method, name, params, args, results, function)
#include "natives/natives.def"
#undef NATIVE
#undef NATIVE_CLASS
};

inline constexpr NativeClass kNativeClasses[] = {
#define NATIVE_CLASS(cls, id, other) {id, #cls, &other},
#define NATIVE(cls, method, name, params, args, results, function)
#include "natives/natives.def"
#undef NATIVE
#undef NATIVE_CLASS
};

inline constexpr NativeMethod kNativeMethods[] = {
#define NATIVE_CLASS(cls, id, other)
#define NATIVE(cls, method, name, params, args, results, function) \
  {static_cast<uint8_t>(NativeClassId::cls), method, #cls, name, params, args, results, &function},
#include "natives/natives.def"
#undef NATIVE
#undef NATIVE_CLASS
};

constexpr std::span<const NativeMethod> NativeMethods() {
  return kNativeMethods;
}
constexpr std::span<const NativeClass> NativeClasses() {
  return kNativeClasses;
}

namespace detail {

// Whether a parameter takes two words: one named "long" or "double", or whose name starts with
// one of them and a space ("double y").
constexpr bool IsWideParam(std::string_view param) {
  while (!param.empty() && param.front() == ' ')
    param.remove_prefix(1);
  for (std::string_view wide : {std::string_view("long"), std::string_view("double")}) {
    if (param.substr(0, wide.size()) == wide &&
        (param.size() == wide.size() || param[wide.size()] == ' ')) {
      return true;
    }
  }
  return false;
}

// How many words a parameter list names: "" none, "x, y" two, "double x, int n" three.
constexpr size_t ParamWords(std::string_view params) {
  if (params.empty()) return 0;
  size_t words = 0;
  while (true) {
    const size_t comma = params.find(',');
    words += IsWideParam(params.substr(0, comma)) ? 2 : 1;
    if (comma == std::string_view::npos) return words;
    params.remove_prefix(comma + 1);
  }
}

// The rows describe themselves consistently: ordered by class and method id (so no reference
// has two rows), class ids 16 and above, each method's words those of its receiver and named
// parameters (two for a long or double), at most two result words, and no signature twice in a
// class.
constexpr bool RowsAreConsistent() {
  for (size_t i = 0; i < std::size(kNativeMethods); ++i) {
    const NativeMethod& m = kNativeMethods[i];
    if (m.arg_words != ParamWords(m.params) + 1 || m.result_words > 2) return false;
    if (i > 0 && kNativeMethods[i - 1].Reference() >= m.Reference()) return false;
  }
  for (size_t i = 1; i < std::size(kNativeClasses); ++i) {
    if (kNativeClasses[i - 1].id >= kNativeClasses[i].id) return false;
  }
  for (const NativeClass& c : kNativeClasses) {
    if (c.id < 16) return false;
  }
  // A signature names one method of its class.
  for (size_t i = 0; i < std::size(kNativeMethods); ++i) {
    for (size_t j = 0; j < i; ++j) {
      const NativeMethod& a = kNativeMethods[i];
      const NativeMethod& b = kNativeMethods[j];
      if (a.class_id == b.class_id && a.name == b.name && a.params == b.params) return false;
    }
  }
  return true;
}
static_assert(RowsAreConsistent(), "natives.def: a row's ids, order or words do not agree");

// Where each reference's row is: a class's method ids 0 to count - 1 take slots first to
// first + count - 1, and each slot holds a row number or -1.
constexpr size_t SlotCount() {
  size_t slots = 0;
  for (const NativeClass& c : kNativeClasses) {
    size_t count = 0;
    for (const NativeMethod& m : kNativeMethods) {
      if (m.class_id == c.id) count = size_t{m.method_id} + 1;
    }
    slots += count;
  }
  return slots;
}

struct NativeIndex {
  std::array<int16_t, 256> class_row{};  // class id -> row of kNativeClasses, or -1
  std::array<uint16_t, 256> first{};
  std::array<uint16_t, 256> count{};
  std::array<int16_t, SlotCount()> method_row{};
};

constexpr NativeIndex MakeIndex() {
  NativeIndex index;
  index.class_row.fill(-1);
  index.method_row.fill(-1);
  uint16_t next = 0;
  for (size_t c = 0; c < std::size(kNativeClasses); ++c) {
    const uint8_t id = kNativeClasses[c].id;
    index.class_row[id] = static_cast<int16_t>(c);
    index.first[id] = next;
    for (size_t r = 0; r < std::size(kNativeMethods); ++r) {
      const NativeMethod& m = kNativeMethods[r];
      if (m.class_id != id) continue;
      index.count[id] = static_cast<uint16_t>(m.method_id + 1);
      index.method_row[next + m.method_id] = static_cast<int16_t>(r);
    }
    next = static_cast<uint16_t>(next + index.count[id]);
  }
  return index;
}

inline constexpr NativeIndex kNativeIndex = MakeIndex();

constexpr bool SignatureIs(const NativeMethod& m, std::string_view signature) {
  return signature.size() == m.name.size() + m.params.size() + 2 &&
         signature.substr(0, m.name.size()) == m.name && signature[m.name.size()] == '(' &&
         signature.substr(m.name.size() + 1, m.params.size()) == m.params &&
         signature.back() == ')';
}

}  // namespace detail

// The row number in kNativeMethods of a native reference (class id x 256 + method id), or -1.
// Compile-time checks use the number: the sanitizer builds cannot compare a row's address with
// null in a constant expression.
constexpr int NativeRow(uint16_t reference) {
  const uint8_t class_id = static_cast<uint8_t>(reference >> 8);
  const uint8_t method_id = static_cast<uint8_t>(reference & 0xFF);
  if (method_id >= detail::kNativeIndex.count[class_id]) return -1;
  return detail::kNativeIndex.method_row[detail::kNativeIndex.first[class_id] + method_id];
}

// The row of a native reference, or null.
constexpr const NativeMethod* FindNative(uint16_t reference) {
  const int row = NativeRow(reference);
  return row < 0 ? nullptr : &kNativeMethods[row];
}

constexpr const NativeClass* FindNativeClass(uint32_t class_id) {
  const int row = class_id > 0xFF ? -1 : detail::kNativeIndex.class_row[class_id];
  return row < 0 ? nullptr : &kNativeClasses[row];
}

// The name of a native class id (16 and above), or empty.
constexpr std::string_view NativeClassName(uint32_t class_id) {
  const int row = class_id > 0xFF ? -1 : detail::kNativeIndex.class_row[class_id];
  return row < 0 ? std::string_view() : kNativeClasses[row].name;
}

// The reference of a native method named by its class and signature, e.g.
// NativeReference("ZvPrintStream", "println(int)"); a name the table lacks does not compile.
consteval uint16_t NativeReference(std::string_view class_name, std::string_view signature) {
  for (const NativeMethod& m : kNativeMethods) {
    if (m.class_name == class_name && detail::SignatureIs(m, signature)) return m.Reference();
  }
  throw "no native method of that class and signature";
}

// The class word (class id x 256) that `new` uses for a native class; a name the table lacks
// does not compile.
consteval uint16_t NativeClassWord(std::string_view class_name) {
  for (const NativeClass& c : kNativeClasses) {
    if (c.name == class_name) return static_cast<uint16_t>(c.id << 8);
  }
  throw "no native class of that name";
}

}  // namespace natives
