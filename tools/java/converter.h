// The Java converter: a set of class files in, one program image description out. The rules it
// follows (class and method numbering, interface tables, the library mapping, what is refused)
// are described in docs/java.md.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/image_writer.h"
#include "java/class_file.h"
#include "vm/symbols.h"

namespace tools::java {

// A program the converter refuses. The text names the source file and line, the class and the
// method where it can: "Game.java:12: Game.update: long and double values are not supported".
class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// main_class in internal or dotted form ("Game", "demo.Game", "demo/Game"). Classes of the
// package zorvik are the API stubs and are never converted. `runtime` holds the runtime library's
// classes (zorvik/rt, compiled with the API): the library methods written in Java, of which only
// those the program uses are converted into the image. Without them such calls are refused.
// When `symbols` is given, it receives the names of the image's classes and methods and the
// source lines of their code.
ImageDef Convert(const std::vector<ClassFile>& classes, const std::string& main_class,
                 const std::vector<ClassFile>& runtime = {}, vm::Symbols* symbols = nullptr);

// The runtime library's classes in a compiled API folder (SDK/zorvik/rt); none when absent.
std::vector<ClassFile> ReadRuntimeLibrary(const std::string& sdk_folder);

// The classes (dotted names) that have a public static void main(String[]).
std::vector<std::string> MainClasses(const std::vector<ClassFile>& classes);

// Reads every .class file below a folder (in name order); throws ConvertError naming the file.
std::vector<ClassFile> ReadClassFolder(const std::string& folder);

// Reads the folder, converts (with the runtime library of the compiled API in sdk_folder, when
// given) and writes the image file and, beside it, its symbols (output + ".sym"). The program
// runs in a heap of heap_bytes (from the device's 65520 bytes to vm::kMaxHeapBytes).
void ConvertFolder(const std::string& folder, const std::string& main_class,
                   const std::string& output, const std::string& sdk_folder = "",
                   uint32_t heap_bytes = vm::kDefaultJavaHeapBytes);

}  // namespace tools::java
