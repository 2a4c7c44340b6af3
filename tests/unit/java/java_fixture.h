// Compiles small Java sources with javac for the converter tests. Tests that need javac skip
// themselves when it is not on PATH.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "image/image_writer.h"
#include "java/class_file.h"

namespace testing_support {

bool HaveJavac();

// Compiles the sources (file name -> text) once per set of sources, into a cache folder whose
// path comes back ("" after a javac error, which fails the test).
std::string CompiledFolder(const std::map<std::string, std::string>& sources);

// Compiles the sources (file name -> text) against the Zorvik API; fails the test on javac
// errors. The class files come back in name order.
std::vector<tools::java::ClassFile> CompileJava(const std::map<std::string, std::string>& sources);

// The class files whose name is `name` or starts with `name$` (its nested classes).
std::vector<tools::java::ClassFile> ClassAndNested(const std::vector<tools::java::ClassFile>& all,
                                                   const std::string& name);

// The converter's message for a program it refuses (converted with the runtime library of the
// API beside zorvik), or "" when it converts. A single refused construct comes as its one line,
// without the count line; several come as the whole list.
std::string RefusalOf(const std::vector<tools::java::ClassFile>& classes, const std::string& main);

}  // namespace testing_support

// Skips the calling test when javac is missing.
#define REQUIRE_JAVAC() \
  if (!testing_support::HaveJavac()) GTEST_SKIP() << "javac is not installed"
