// Translation of one method's Java bytecode into the runtime's instructions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "java/program.h"

namespace tools::java {

struct TranslatedMethod {
  std::vector<uint8_t> code;
  int locals = 0;  // the method's own locals plus any scratch local the translation needs
  std::vector<std::pair<uint32_t, int>> lines;  // (code offset, source line) where the line changes
};

TranslatedMethod TranslateMethod(Program& program, const ProgramMethod& method);

// What a method's code needs from the runtime library: the methods its library calls become, and
// whether it tests or casts to the program's classes (which then get their class-id methods).
struct RuntimeUse {
  std::vector<RuntimeTarget> methods;
  bool casts = false;
  bool texts = false;   // the program's toString() is called by the runtime library or by name
  bool equals = false;  // likewise equals(Object)
  bool hashes = false;  // likewise hashCode()
  std::vector<std::string> classes;  // the library classes the code uses (new, calls, fields)
};
RuntimeUse RuntimeUsedBy(const Program& program, const ClassFile& file, const CodeAttribute& code);

// The classes a method's code names through new, getstatic, putstatic and invokestatic: what a
// class initialiser depends on.
std::vector<std::string> ClassesInitialisedBy(const ClassFile& file, const CodeAttribute& code);

}  // namespace tools::java
