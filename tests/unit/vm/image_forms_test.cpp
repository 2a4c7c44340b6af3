// The two forms of a program image: the device's, which keeps every limit it has, and the
// extended form of images built from Java, which names more classes and methods, keeps its tables
// anywhere in a larger file and says how large its heap is. The loader refuses either form when
// a table does not fit or names what is not there.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/disassembler.h"
#include "image/image_writer.h"
#include "support/run_capture.h"
#include "vm/errors.h"
#include "vm/image.h"

namespace {

using tools::ImageDef;
using tools::MethodDef;

bool Loads(const std::vector<uint8_t>& bytes) {
  vm::CImage image;
  try {
    image.Load(bytes.data(), bytes.size());
    return true;
  } catch (const vm::FatalError&) {
    return false;
  }
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
         uint32_t{b[at + 3]} << 24;
}
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Put16(b, at, v);
  Put16(b, at + 2, v >> 16);
}

// An extended image past every device limit: 20 classes (class 19 with 300 field words), 300
// methods, a method of 200 local words, one interface group and two strings.
ImageDef LargeImage() {
  ImageDef image;
  image.magic = tools::kJavaExtendedImageHeader;
  image.heap_bytes = 3 << 20;
  vm::JavaSection java;
  for (uint16_t c = 0; c < 20; ++c) {
    image.classes.push_back(
        {static_cast<uint16_t>(c == 0 ? 0 : c - 1), c == 19 ? uint16_t{300} : uint16_t{1}});
    vm::BitList fields;
    fields.Resize(image.classes.back().field_count);
    java.field_references.push_back(fields);
  }
  for (uint16_t m = 0; m < 300; ++m) {
    MethodDef def{.id = static_cast<uint16_t>(m + 1),
                  .class_id = static_cast<uint16_t>(m % 20),
                  .args = 0,
                  .locals = m == 299 ? int16_t{200} : int16_t{0}};
    def.code = {177};  // return
    image.methods.push_back(def);
    java.methods.push_back({{}, vm::ResultKind::kNone});
  }
  image.main_method = 299;
  image.strings = {"first", "second"};
  image.groups = {{.tag = 0, .subgroups = {{.tag = 0, .entries = {{0x0101, 250}}}}}};
  image.java = java;
  return image;
}

TEST(ImageForms, ExtendedImageLoadsPastTheDevicesLimits) {
  const ImageDef def = LargeImage();
  const std::vector<uint8_t> bytes = tools::WriteImage(def);
  vm::CImage image;
  image.Load(bytes.data(), bytes.size());
  EXPECT_EQ(image.Form(), vm::ImageForm::kExtended);
  EXPECT_EQ(image.Numbers(), vm::NumberModel::kJava);
  EXPECT_EQ(image.HeapBytes(), 3u << 20);
  EXPECT_EQ(image.ClassCount(), 20u);
  EXPECT_EQ(image.Class(19)->superclass, 18);
  EXPECT_EQ(image.Class(19)->field_count, 300);
  EXPECT_FALSE(image.Class(20).has_value());
  ASSERT_EQ(image.MethodCount(), 300u);
  EXPECT_EQ(image.MainMethod(), 299);
  EXPECT_EQ(image.Method(299).locals, 200);
  EXPECT_EQ(image.Method(299).id, 300);
  EXPECT_EQ(image.Method(259).class_id, 19);
  EXPECT_EQ(image.CodeOf(299)[0], 177);
  EXPECT_EQ(image.StringAt(1), "second");
  EXPECT_FALSE(image.StringAt(2).has_value());
  EXPECT_EQ(image.InterfaceMethod(0, 0x0101), 250);
  EXPECT_EQ(image.Java().field_references[19].count, 300u);

  // Device images keep the device's heap.
  ImageDef device;
  device.classes = {{0, 0}};
  device.methods = {MethodDef{.code = {177}}};
  const std::vector<uint8_t> small = tools::WriteImage(device);
  image.Load(small.data(), small.size());
  EXPECT_EQ(image.Form(), vm::ImageForm::kDevice);
  EXPECT_EQ(image.HeapBytes(), vm::kDeviceHeapBytes);
}

TEST(ImageForms, ExtendedImageWithADamagedTableIsRefused) {
  const std::vector<uint8_t> good = tools::WriteImage(LargeImage());
  ASSERT_TRUE(Loads(good));
  const uint32_t classes = U32(good, 20), interfaces = U32(good, 24), strings = U32(good, 28),
                 methods = U32(good, 32);
  const uint32_t section = U32(good, good.size() - 4);
  auto method = [&](size_t m, size_t field) { return methods + 16 * m + field; };

  using Damage = std::function<void(std::vector<uint8_t>&)>;
  const std::pair<const char*, Damage> cases[] = {
      {"cut inside the header", [](auto& b) { b.resize(39); }},
      {"class table past the end", [&](auto& b) { Put32(b, 20, static_cast<uint32_t>(b.size())); }},
      {"class table running past the end",
       [&](auto& b) { Put32(b, 20, static_cast<uint32_t>(b.size()) - 8); }},
      {"method table past the end", [&](auto& b) { Put32(b, 32, 0xFFFFFFF0u); }},
      {"string table past the end",
       [&](auto& b) { Put32(b, 28, static_cast<uint32_t>(b.size())); }},
      {"interface table past the end", [&](auto& b) { Put32(b, 24, 0x7FFFFFFFu); }},
      {"table inside the header", [&](auto& b) { Put32(b, 20, 8); }},
      {"no classes", [&](auto& b) { Put32(b, 8, 0); }},
      {"more classes than the form allows", [&](auto& b) { Put32(b, 8, 1025); }},
      {"more methods than the form allows", [&](auto& b) { Put32(b, 12, 4097); }},
      {"main method past the method count", [&](auto& b) { Put32(b, 16, 300); }},
      {"a method's class id past the class count", [&](auto& b) { Put16(b, method(7, 6), 20); }},
      {"a superclass id past the class count", [&](auto& b) { Put16(b, classes + 4 * 5, 20); }},
      {"an interface entry's method index past the method count",
       [&](auto& b) { Put16(b, interfaces + 12, 300); }},
      {"code offset past the code", [&](auto& b) { Put32(b, method(3, 0), section); }},
      {"method id past the form's", [&](auto& b) { Put16(b, method(3, 4), 4096); }},
      {"more argument words than locals", [&](auto& b) { Put16(b, method(3, 10), 1); }},
      {"more local words than the form allows", [&](auto& b) { Put16(b, method(299, 12), 1024); }},
      {"unknown flags", [&](auto& b) { b[method(3, 8)] = 2; }},
      {"a string past the code", [&](auto& b) { Put32(b, strings + 8, 0x00FFFFFFu); }},
      {"a string count past the table", [&](auto& b) { Put32(b, strings, 0x01000000u); }},
      {"heap smaller than the device's", [&](auto& b) { Put32(b, 36, 65516); }},
      {"heap larger than 16 MiB", [&](auto& b) { Put32(b, 36, (16 << 20) + 4); }},
      {"heap not in words", [&](auto& b) { Put32(b, 36, 1 << 20 | 2); }},
      {"reserved header bytes", [&](auto& b) { b[6] = 1; }},
  };
  for (const auto& [what, damage] : cases) {
    std::vector<uint8_t> bytes = good;
    damage(bytes);
    EXPECT_FALSE(Loads(bytes)) << what;
  }
}

TEST(ImageForms, WriterRefusesWhatTheFormCannotHold) {
  ImageDef def = LargeImage();
  def.heap_bytes = 65516;
  EXPECT_THROW(tools::WriteImage(def), tools::ImageError);
  // The device form keeps its 8-bit fields: a class id past 255 does not wrap.
  ImageDef device;
  device.classes = {{0, 0}};
  device.methods = {MethodDef{.class_id = 300, .code = {177}}};
  EXPECT_THROW(tools::WriteImage(device), tools::ImageError);
}

// A device image with every table at its limit: 16 classes (the last with 255 field words), 255
// methods, a method of 127 argument words, 255 reserved words, and a method table that starts
// just below 64 KiB. It loads and runs as it always did.
TEST(ImageForms, DeviceImageAtEveryLimitStillRuns) {
  std::string source = ".reserved 255\n";
  for (int c = 0; c < 16; ++c) {
    source += ".class C" + std::to_string(c) + (c > 0 ? " super=C" + std::to_string(c - 1) : "") +
              (c == 15 ? " fields=255" : "") + "\n";
  }
  // The strings push the method table towards the end of the 16-bit offsets.
  source += ".string pad \"" + std::string(63000, 'x') + "\"\n";
  source += ".method main class=C15 id=0 args=0 locals=127\n";
  source += "    new native 18\n    astore 126\n    aload 126\n    new C15\n    dup\n";
  source += "    bipush 7\n    putfield 254\n    getfield 254\n    invokevirtual native 18:2\n";
  source += "    aload 126\n";
  for (int i = 0; i < 126; ++i)
    source += "    iconst_1\n";
  source += "    bipush 42\n    invokestatic widest\n    invokevirtual native 18:2\n    return\n";
  for (int m = 1; m < 254; ++m) {
    source += ".method m" + std::to_string(m) + " class=C" + std::to_string(m % 16) +
              " id=" + std::to_string(m) + " args=0 locals=0\n    return\n";
  }
  source += ".method widest class=C0 id=255 args=127 locals=127\n    iload 126\n    ireturn\n";

  const std::vector<uint8_t> bytes = tools::Assemble(source);
  const uint32_t method_table = bytes[12] | bytes[13] << 8;
  EXPECT_GT(method_table, 63000u);
  EXPECT_EQ(bytes[5], 255);
  vm::CImage image;
  image.Load(bytes.data(), bytes.size());
  EXPECT_EQ(image.Form(), vm::ImageForm::kDevice);
  EXPECT_EQ(image.ClassCount(), 16u);
  EXPECT_EQ(image.Class(15)->field_count, 255);
  EXPECT_EQ(image.Method(254).args, 127);

  const testing_support::RunOutput run = testing_support::RunBytes(bytes);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "7\n42\n");
}

// An extended program in assembly: 20 classes, an object of class 19 whose inherited method is
// found by virtual dispatch, and an 80000-byte array in its 256 KiB heap.
std::string ExtendedProgram() {
  std::string source = ".extended\n.heap 262144\n";
  for (int c = 0; c < 20; ++c) {
    source += ".class C" + std::to_string(c) + (c > 0 ? " super=C" + std::to_string(c - 1) : "") +
              " fields=1\n";
  }
  source += R"(
.method main class=C0 id=0 args=0 locals=1
    new native 18
    astore_0
    aload_0
    new C19
    invokevirtual seven
    invokevirtual native 18:2   ; expect: 7
    aload_0
    ldc_w int 20000
    newarray int
    arraylength
    invokevirtual native 18:2   ; expect: 20000
    return
.method seven class=C3 id=1 args=1 locals=1
    bipush 7
    ireturn
)";
  return source;
}

TEST(ImageForms, ExtendedAssemblyRunsAndRoundTrips) {
  const std::vector<uint8_t> bytes = tools::Assemble(ExtendedProgram());
  ASSERT_EQ(vm::FormOf(bytes.data(), bytes.size()), vm::ImageForm::kExtended);
  EXPECT_EQ(U32(bytes, 36), 262144u);
  const testing_support::RunOutput run = testing_support::RunBytes(bytes);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "7\n20000\n");

  const std::string text = tools::Disassemble(bytes);

  EXPECT_NE(text.find(".extended\n.heap 262144\n"), std::string::npos) << text;
  EXPECT_NE(text.find("new c19"), std::string::npos) << text;
  EXPECT_EQ(tools::Assemble(text), bytes);
}

}  // namespace
