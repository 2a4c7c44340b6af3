// Natives read and push numbers in the image's number model: the same words mean different
// numbers on a device image (31-bit words, encoded floats) and on an image with Java's numbers
// (32-bit ints, IEEE patterns, longs and doubles in two words with the low half deeper). Each
// native runs on the main stack of a VM that loaded an image of the model, called as the
// dispatcher calls it.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "heap/heap.h"
#include "image/image_writer.h"
#include "natives/device.h"
#include "natives/native_table.h"
#include "support/code_builder.h"
#include "vm/errors.h"
#include "vm/stack.h"
#include "vm/value.h"
#include "vm/vm.h"

namespace {

using natives::NativeReference;
using vm::NumberModel;
using vm::Word;
using Words = std::vector<Word>;

Words operator+(Words a, const Words& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The texts the natives read are the image's: they never move, whatever collects.
const std::vector<std::string> kTexts = {
    "",        "n=", "-7",         "7fffffff",        "-9223372036854775808",
    " 1e-3d ", "2",  "2147483648", "x=%d y=%.2f %s%n"};

// None of these natives reaches the device.
class NoDevice final : public natives::Device {
 public:
  void Console(std::string_view) override {}
  void ErrorConsole(std::string_view) override {}
  void ShowMessage(std::string_view, std::string_view) override {}
  void Report(std::string_view) override {}
  void BeginFrame() override {}
  void PresentFrame() override {}
  uint32_t KeyFlags() override { return 0; }
  int32_t PenX() override { return 0; }
  int32_t PenY() override { return 0; }
  uint8_t PenDown() override { return 0; }
  uint32_t ElapsedMs() override { return 0; }
  uint32_t FramesPerSecond() override { return 0; }
  std::optional<std::string> ReadSetting(std::string_view, std::string_view) override { return {}; }
  void WriteSetting(std::string_view, std::string_view, std::string_view) override {}
  Word CreateThread(Word) override { return 0; }
  void StartThread(Word) override {}
  void Sleep(uint32_t) override {}
  gfx::Screen& Screen() override { throw std::logic_error("no screen"); }
  natives::SurfaceRecords& Surfaces() override { throw std::logic_error("no surfaces"); }
  const std::filesystem::path& GameFolder() const override { return folder_; }

 private:
  std::filesystem::path folder_;
};

// A Java-model image's Java section for a main method without arguments or references.
vm::JavaSection MainOnlySection() {
  vm::JavaSection java;
  java.field_references.resize(1);
  java.methods = {vm::CallSignature{}};
  return java;
}

class NumberModelTest : public testing::Test {
 protected:
  NumberModelTest() {
    tools::ImageDef image =
        testing_support::MainOnlyImage(testing_support::Code().op(vm::Op::return_), 0, kTexts);
    const auto device = tools::WriteImage(image);
    device_vm_.Start(device.data(), device.size());
    image.magic = tools::kJavaNumbersImageHeader;
    image.java = MainOnlySection();
    const auto java = tools::WriteImage(image);
    java_vm_.Start(java.data(), java.size());
    // The stacks here have no frames, so a collection would read every word by its tag, and a
    // Java int such as 0x80000000 looks like a reference; in a program the method's slot maps
    // say which words are numbers. The natives' own care for moving chunks is tested with the
    // device's words (string_buffer_test.cpp).
    for (vm::CVM* vm : {&device_vm_, &java_vm_})
      vm->Heap().SetStress(false);
  }

  static Word Text(std::string_view chars) {
    const auto at = std::find(kTexts.begin(), kTexts.end(), chars);
    EXPECT_NE(at, kTexts.end()) << chars;
    return vm::ImageReference(static_cast<uint32_t>(at - kTexts.begin()));
  }
  static Words Long(int64_t v) {
    const auto bits = static_cast<uint64_t>(v);
    return {static_cast<Word>(bits), static_cast<Word>(bits >> 32)};  // low half first (deeper)
  }
  static Words Double(double v) { return Long(std::bit_cast<int64_t>(v)); }

  vm::CVM& Vm(NumberModel model) { return model == NumberModel::kJava ? java_vm_ : device_vm_; }

  // Pushes the words (deepest first) above what the VM's main stack holds, a root of its heap,
  // and runs the native as the dispatcher does.
  void Run(uint16_t reference, NumberModel model, const Words& words) {
    vm::CVM& vm = Vm(model);
    ASSERT_EQ(vm.Image().Numbers(), model);
    vm::CStack& stack = vm.MainStack();
    for (Word w : words)
      stack.Push(w);
    const natives::NativeMethod* method = natives::FindNative(reference);
    natives::NativeCall call{vm.Heap(), stack, vm, device_, method};
    method->call(call);
  }
  // Runs the native on an empty stack and returns the words it left there.
  Words Call(uint16_t reference, NumberModel model, const Words& words) {
    vm::CStack& stack = Vm(model).MainStack();
    stack.SetTop(stack.LowestTop());
    stack.MarkFloor();
    Run(reference, model, words);
    Words left;
    for (Word* p = stack.Base(); p <= stack.TopAddress(); ++p)
      left.push_back(*p);
    return left;
  }
  // The text a text-making native left.
  std::string CallText(uint16_t reference, NumberModel model, const Words& words) {
    const Words left = Call(reference, model, words);
    EXPECT_EQ(left.size(), 1u);
    return left.empty() ? "" : std::string(Vm(model).Heap().TextAt(left[0]));
  }

  NoDevice device_;
  vm::CVM device_vm_;
  vm::CVM java_vm_;
};

constexpr NumberModel kDevice = NumberModel::kDevice;
constexpr NumberModel kJava = NumberModel::kJava;

// The same word printed by each model: 32-bit ints and IEEE floats on Java's, the device's
// 31-bit and encoded forms on a device image.
TEST_F(NumberModelTest, IntsAndFloatsAreReadByTheModel) {
  constexpr uint16_t kAppendInt = NativeReference("ZvStringBuffer", "append(int)");
  constexpr uint16_t kAppendFloat = NativeReference("ZvStringBuffer", "append(float)");
  const struct {
    uint16_t reference;
    NumberModel model;
    Word word;
    const char* text;
  } cases[] = {
      {kAppendInt, kJava, 0x7FFFFFFF, "2147483647"},
      {kAppendInt, kDevice, 0x7FFFFFFF, "-1"},
      {kAppendInt, kJava, 0x80000000, "-2147483648"},
      {kAppendInt, kDevice, 5, "5"},
      {kAppendFloat, kJava, std::bit_cast<Word>(2.0f), "2.0"},
      {kAppendFloat, kDevice, vm::EncodeFloat(2.0f), "2"},
      {kAppendFloat, kJava, std::bit_cast<Word>(1.0f / 3.0f), "0.33333334"},
      {kAppendFloat, kJava, std::bit_cast<Word>(1e30f), "1.0E30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CallText(c.reference, c.model, {Text("n="), c.word}), std::string("n=") + c.text);
  }
}

TEST_F(NumberModelTest, TwoWordValuesHaveTheirLowHalfDeeper) {
  // A table of (native, arguments after the receiver, text).
  const struct {
    uint16_t reference;
    std::vector<Word> args;
    const char* text;
  } texts[] = {
      {NativeReference("JavaNumbers", "append(long)"), Long(INT64_MIN), "-9223372036854775808"},
      {NativeReference("JavaNumbers", "append(long, radix)"), Long(255) + Words{16}, "ff"},
      {NativeReference("JavaNumbers", "append(int, radix)"), {static_cast<Word>(-255), 16}, "-ff"},
      {NativeReference("JavaNumbers", "append(double)"), Double(0.1), "0.1"},
      {NativeReference("JavaNumbers", "append(double)"), Double(-1e-5), "-1.0E-5"},
      {NativeReference("JavaNumbers", "append(float)"), {std::bit_cast<Word>(1.1f)}, "1.1"},
      {NativeReference("JavaNumbers", "append(boolean)"), {1}, "true"},
      {NativeReference("JavaNumbers", "appendHex(int)"), {0xFFFFFFFF}, "ffffffff"},
      {NativeReference("JavaNumbers", "appendBinary(long)"), Long(5), "101"},
      {NativeReference("JavaNumbers", "appendOctal(long)"), Long(-1), "1777777777777777777777"},
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t.text);
    EXPECT_EQ(CallText(t.reference, kJava, Words{Text("")} + t.args), t.text);
  }
}

TEST_F(NumberModelTest, ParsesPushTheirNumberInTheModel) {
  const Word receiver = Text("");
  EXPECT_EQ(Call(NativeReference("JavaNumbers", "parseInt(text)"), kJava, {receiver, Text("-7")}),
            Words{static_cast<Word>(-7)});
  EXPECT_EQ(Call(NativeReference("JavaNumbers", "parseInt(text, radix)"), kJava,
                 {receiver, Text("7fffffff"), 16}),
            Words{0x7FFFFFFF});
  EXPECT_EQ(Call(NativeReference("JavaNumbers", "parseLong(text)"), kJava,
                 {receiver, Text("-9223372036854775808")}),
            Long(INT64_MIN));
  EXPECT_EQ(
      Call(NativeReference("JavaNumbers", "parseDouble(text)"), kJava, {receiver, Text(" 1e-3d ")}),
      Double(0.001));
  EXPECT_EQ(Call(NativeReference("JavaNumbers", "parseFloat(text)"), kJava, {receiver, Text("2")}),
            Words{std::bit_cast<Word>(2.0f)});
  // A text that is not a number ends the run with Java's exception.
  const struct {
    uint16_t reference;
    Word text;
    const char* error;
  } failures[] = {
      {NativeReference("JavaNumbers", "parseInt(text)"), Text("2147483648"),
       "java.lang.NumberFormatException: For input string: \"2147483648\""},
      {NativeReference("JavaNumbers", "parseDouble(text)"), Text(""),
       "java.lang.NumberFormatException: empty String"},
      {NativeReference("JavaNumbers", "parseLong(text)"), 0,
       "java.lang.NumberFormatException: Cannot parse null string"},
  };
  for (const auto& f : failures) {
    try {
      Call(f.reference, kJava, {receiver, f.text});
      ADD_FAILURE() << "no error for " << f.error;
    } catch (const vm::FatalError& error) {
      EXPECT_EQ(error.Describe(), f.error);
    }
  }
}

TEST_F(NumberModelTest, MathTakesAndGivesDoublesInTwoWords) {
  const Word receiver = Text("");
  const struct {
    uint16_t reference;
    std::vector<Word> args;
    std::vector<Word> result;
  } cases[] = {
      {NativeReference("JavaMath", "pow(double x, double y)"), Double(2) + Double(10),
       Double(1024)},
      {NativeReference("JavaMath", "atan2(double y, double x)"), Double(0) + Double(-1),
       Double(3.141592653589793)},
      {NativeReference("JavaMath", "sqrt(double)"), Double(2), Double(1.4142135623730951)},
      {NativeReference("JavaMath", "round(double)"), Double(-2.5), Long(-2)},
      {NativeReference("JavaMath", "round(float)"), {std::bit_cast<Word>(2.5f)}, {3}},
      {NativeReference("JavaMath", "abs(float)"), {std::bit_cast<Word>(-0.0f)}, {0}},
      {NativeReference("JavaMath", "max(float x, float y)"),
       {std::bit_cast<Word>(1.0f), std::bit_cast<Word>(3.0f)},
       {std::bit_cast<Word>(3.0f)}},
      {NativeReference("JavaMath", "floor(double)"), Double(-0.5), Double(-1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(natives::FindNative(c.reference)->name);
    EXPECT_EQ(Call(c.reference, kJava, Words{receiver} + c.args), c.result);
  }
}

// Each step's text stays on the stack as the next step's receiver.
TEST_F(NumberModelTest, FormatStepsBuildTheText) {
  const Word format = Text("x=%d y=%.2f %s%n");
  Call(NativeReference("JavaFormat", "format(format, index, int)"), kJava,
       {Text(""), format, 0, static_cast<Word>(-7)});
  Run(NativeReference("JavaFormat", "format(format, index, double)"), kJava,
      Words{format, 1} + Double(2.005));
  Run(NativeReference("JavaFormat", "format(format, index, text)"), kJava, {format, 2, 0});
  Run(NativeReference("JavaFormat", "formatEnd(format, count)"), kJava, {format, 3});
  vm::CStack& stack = java_vm_.MainStack();
  ASSERT_EQ(stack.TopAddress(), stack.Base());
  EXPECT_EQ(java_vm_.Heap().TextAt(stack.Peek(0)), "x=-7 y=2.01 null\n");
}

}  // namespace
