// The library classes a program may use and the native methods they stand for, named by their
// signatures in the native table: the print stream, string buffers and the two String methods,
// Vector, Thread, the system class, surfaces and Object.<init>. Where a native's stack effect
// differs from the Java method's, the call is followed (or preceded) by the few instructions that
// make up the difference; the build checks each row's difference against the table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "java/class_file.h"
#include "java/code_buffer.h"
#include "natives/native_table.h"
#include "vm/java_section.h"

namespace tools::java {

// What a library call's translation may ask of the method being translated.
class LibraryContext {
 public:
  virtual ~LibraryContext() = default;
  virtual CodeBuffer& Code() = 0;
  virtual int StringNumber(const std::u32string& text) = 0;
  // True when the next instruction is a pop that no branch reaches: the call's result is unused.
  virtual bool NextIsPop() = 0;
  virtual void SkipNext() = 0;
  // The first of `words` scratch locals the call may use.
  virtual unsigned Scratch(int words) = 0;
  // Records the words a native the code calls takes and pushes.
  virtual void UseNative(uint16_t reference, const vm::CallSignature& signature) = 0;
  [[noreturn]] virtual void Fail(const std::string& what) = 0;
};

// Emits a call of a library method; false when the method is not one the runtime has.
bool EmitLibraryCall(const MemberRef& method, LibraryContext& context);

// True when EmitLibraryCall has a row for the method.
bool HasLibraryRow(const MemberRef& method);

// What to write instead of a library method or class the runtime does not have, as a clause
// ("use ZvISL.millis() instead of System.currentTimeMillis()"); "" when there is nothing clear.
std::string AlternativeTo(const MemberRef& member);
std::string AlternativeToClass(const std::string& class_name);

// StringBuilder and StringBuffer, which the converter makes into one-element arrays of text.
bool IsBuilderClass(const std::string& class_name);

// The class word `new` uses for a library class, when the runtime has the class.
std::optional<uint16_t> LibraryClassWord(const std::string& class_name);

// The native reference of Thread.sleep: (any word, milliseconds) -> nothing.
constexpr uint16_t kThreadSleep = natives::NativeReference("ZvThread", "sleep(milliseconds)");

}  // namespace tools::java
