// The native table against what its functions really do: every row runs in a program on a stack
// with a marker word below its arguments, and takes and pushes exactly the row's words; methods
// without a row behave as their class's other-methods function promises; the lookups find every
// row; the SDK's Java classes name the table's classes and methods.
#include "natives/native_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/code_builder.h"
#include "support/run_capture.h"

namespace {

using natives::NativeMethod;
using testing_support::Code;
using Op = vm::Op;

constexpr int16_t kMarker = 4321;
// The programs' strings: a text, the picture files beside tests/programs/surface, and a number.
const std::vector<std::string> kStrings = {"AB", "dot.bmp", "sprites", "12", "%s"};
constexpr uint8_t kText = 0, kBmpFile = 1, kResource = 2, kNumber = 3, kFormat = 4;

std::filesystem::path SurfaceFolder() {
  return std::filesystem::path(ZORVIK_TEST_DATA) / "programs" / "surface";
}

// Pushes a receiver that the row's function accepts: a text made on the heap for the string
// constructors, an image text for the other text methods, a vector holding one element, a fresh
// thread or surface object; the classes that never look at their receiver get null.
void PushReceiver(Code& c, const NativeMethod& m) {
  switch (static_cast<natives::NativeClassId>(m.class_id)) {
    case natives::NativeClassId::ZvStringBuffer:
      if (m.name == "<init>") {
        c.new_object(natives::NativeClassWord("ZvStringBuffer"));
      } else {
        c.ldc(kText);
      }
      break;
    case natives::NativeClassId::ZvVector:
      c.new_object(natives::NativeClassWord("ZvVector"))
          .op(Op::dup)
          .native(m.class_id, 0)
          .op(Op::dup)
          .push_int(7)
          .native(m.class_id, 1);
      break;
    case natives::NativeClassId::ZvThread:
      c.new_object(natives::NativeClassWord("ZvThread"));
      break;
    case natives::NativeClassId::ZvSurface:
      c.new_object(natives::NativeClassWord("ZvSurface"));
      break;
    case natives::NativeClassId::JavaObjects:
      // A box's receiver is its element type (an int, a long); the others take a reference.
      if (m.name == "box") {
        c.push_int(m.arg_words == 3 ? 11 : 10);
      } else {
        c.ldc(kText);
      }
      break;
    case natives::NativeClassId::JavaNumbers:
    case natives::NativeClassId::JavaFormat:
    case natives::NativeClassId::JavaRegex:  // the text searched
      c.ldc(kText);                          // appended to; the parses do not read it
      break;
    default:
      c.op(Op::aconst_null);
      break;
  }
}

// Pushes a word, or two for a long or double, that suits a parameter of that name.
void PushParameter(Code& c, const NativeMethod& m, const std::string& name) {
  if (m.name.starts_with("parse") && name == "text") {
    c.ldc(kNumber);
  } else if (name == "format") {
    c.ldc(kFormat);
  } else if (name == "arguments") {
    c.push_int(1).op16(Op::anewarray, 0);  // the format's one argument: null
  } else if (name == "count") {
    c.push_int(1);  // the format's one argument has been given
  } else if (name == "radix") {
    c.push_int(10);
  } else if (name.starts_with("long") || name.starts_with("double")) {
    c.push_int(0).push_int(0);
  } else if (name == "text" || name == "key" || name == "name" || name == "value" ||
             name == "regex" || name == "replacement") {
    c.ldc(kText);
  } else if (name == "file") {
    c.ldc(kBmpFile);
  } else if (name == "resource") {
    c.ldc(kResource);
  } else if (name == "float") {
    c.op(Op::fconst_1);
  } else if (name == "target") {
    c.new_object(natives::NativeClassWord("Object"));
  } else {
    c.push_int(0);  // numbers, characters, indexes, elements, milliseconds
  }
}

std::vector<std::string> Parameters(std::string_view params) {
  std::vector<std::string> names;
  std::stringstream list{std::string(params)};
  for (std::string name; std::getline(list, name, ',');)
    names.push_back(name.substr(name.find_first_not_of(' ')));
  return names;
}

// The marker, then the call, then the marker printed after the call's result words are popped:
// a row that claims one word too few or too many prints something else or fails.
testing_support::RunOutput RunAboveMarker(const Code& call, uint8_t result_words) {
  Code c;
  c.printer_to_local0().sipush(kMarker);
  for (uint8_t b : call.bytes())
    c.u8(b);
  for (uint8_t i = 0; i < result_words; ++i)
    c.op(Op::pop);
  c.print_top(2).op(Op::return_);
  return testing_support::RunBytes(
      tools::WriteImage(testing_support::MainOnlyImage(c, 1, kStrings)), SurfaceFolder());
}

struct JavaMethod {
  std::string name;
  size_t params;
};

// The public methods of a Java source, one declaration a line; constructors are left out.
std::vector<JavaMethod> PublicMethods(const std::string& source) {
  std::vector<JavaMethod> methods;
  std::istringstream lines(source);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string access, type, rest;
    if (!(words >> access >> type) || access != "public") continue;
    std::getline(words, rest);
    const size_t open = rest.find('('), close = rest.find(')');
    if (type.find('(') != std::string::npos || open == std::string::npos ||
        close == std::string::npos) {
      continue;
    }
    const std::string params = rest.substr(open + 1, close - open - 1);
    methods.push_back(
        {rest.substr(rest.find_first_not_of(' '), open - rest.find_first_not_of(' ')),
         params.empty() ? 0
                        : 1 + static_cast<size_t>(std::count(params.begin(), params.end(), ','))});
  }
  return methods;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(NativeTable, EveryRowTakesAndPushesItsWords) {
  for (const NativeMethod& m : natives::NativeMethods()) {
    SCOPED_TRACE(std::string(m.class_name) + "." + std::string(m.name) + "(" +
                 std::string(m.params) + ")");
    Code call;
    PushReceiver(call, m);
    for (const std::string& name : Parameters(m.params))
      PushParameter(call, m, name);
    call.native(m.class_id, m.method_id);
    const auto run = RunAboveMarker(call, m.result_words);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(EndsWith(run.out, std::to_string(kMarker) + "\n")) << run.out;
  }
}

// A method without a row runs its class's other-methods function: the print stream drops its
// receiver, Object raises an error, the rest take no word; a class without a row takes none.
TEST(NativeTable, MethodsWithoutARow) {
  const struct {
    uint16_t reference;
    uint8_t words;
  } cases[] = {
      {0x1207, 1}, {0x12FF, 1}, {0x1405, 0}, {0x140A, 0}, {0x150C, 0}, {0x1600, 0}, {0x1604, 0},
      {0x170E, 0}, {0x1907, 0}, {0x1100, 0}, {0x1300, 0}, {0x1800, 0}, {0x1A00, 0}, {0x7F01, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    EXPECT_EQ(natives::FindNative(c.reference), nullptr);
    Code call;
    for (uint8_t i = 0; i < c.words; ++i)
      call.op(Op::aconst_null);
    call.op16(Op::invokevirtual, c.reference);
    const auto run = RunAboveMarker(call, 0);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::to_string(kMarker) + "\n");
  }
  Code object_call;
  object_call.op(Op::aconst_null).op16(Op::invokevirtual, 0x1001);
  const auto run = RunAboveMarker(object_call, 0);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Zorvik error: NATIVE: unknown method\n");
}

// The index that finds rows agrees with a search of the rows, for every reference.
TEST(NativeTable, LookupsFindEveryRowAndNothingElse) {
  for (uint32_t reference = 0; reference <= 0xFFFF; ++reference) {
    const NativeMethod* expected = nullptr;
    for (const NativeMethod& m : natives::NativeMethods()) {
      if (m.Reference() == reference) expected = &m;
    }
    ASSERT_EQ(natives::FindNative(static_cast<uint16_t>(reference)), expected) << reference;
  }
  for (uint32_t id = 0; id < 300; ++id) {
    std::string_view expected;
    for (const natives::NativeClass& c : natives::NativeClasses()) {
      if (c.id == id) expected = c.name;
    }
    EXPECT_EQ(natives::NativeClassName(id), expected) << id;
  }
  EXPECT_EQ(natives::NativeClassName(18), "ZvPrintStream");
  EXPECT_EQ(natives::NativeReference("ZvISL", "drawText(x, y, text, red, green, blue)"), 0x1704);
}

// Each class of the SDK's zorvik package is a native class, and each of its public methods has a
// row of the same name that takes its parameters and receiver.
TEST(NativeTable, SdkClassesNameTheTablesMethods) {
  const std::filesystem::path sdk =
      std::filesystem::path(ZORVIK_TEST_DATA) / ".." / "sdk" / "java" / "zorvik";
  int classes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(sdk)) {
    if (entry.path().extension() != ".java") continue;
    const std::string class_name = entry.path().stem().string();
    SCOPED_TRACE(class_name);
    ++classes;
    std::ifstream in(entry.path());
    const std::string source((std::istreambuf_iterator<char>(in)), {});
    bool found_class = false;
    for (const natives::NativeClass& c : natives::NativeClasses())
      found_class |= c.name == class_name;
    EXPECT_TRUE(found_class);
    const std::vector<JavaMethod> methods = PublicMethods(source);
    for (const JavaMethod& java : methods) {
      // The print box is the print stream's println(text), the system object its receiver.
      if (class_name == "ZvISL" && java.name == "message") continue;
      bool found = false;
      for (const NativeMethod& m : natives::NativeMethods()) {
        found |=
            m.class_name == class_name && m.name == java.name && m.arg_words == java.params + 1;
      }
      EXPECT_TRUE(found) << java.name << " with " << java.params << " parameters";
    }
    EXPECT_FALSE(methods.empty());
  }
  EXPECT_GT(classes, 0);
}

}  // namespace
