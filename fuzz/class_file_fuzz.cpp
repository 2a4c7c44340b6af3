// Java class files (`zorvik convert`, `zorvik build`): read, then converted as a program whose
// main class is the class itself; bad input is a ClassFileError or a ConvertError.
#include <span>

#include "fuzz_target.h"
#include "image/image_writer.h"
#include "java/class_file.h"
#include "java/converter.h"

namespace {

int FuzzClassFile(const uint8_t* data, size_t size) {
  try {
    const tools::java::ClassFile file = tools::java::ReadClassFile(std::span(data, size));
    tools::WriteImage(tools::java::Convert({file}, file.name));
  } catch (const tools::java::ClassFileError&) {
  } catch (const tools::java::ConvertError&) {
  }
  return 0;
}

}  // namespace

ZORVIK_FUZZ_TARGET(class_file, FuzzClassFile)
