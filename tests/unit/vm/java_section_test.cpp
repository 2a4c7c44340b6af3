// The Java section: written by the tools, read back by the disassembler's reader and checked by
// the loader, which refuses an image whose section does not agree with its tables.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "image/image_reader.h"
#include "image/image_writer.h"
#include "vm/errors.h"
#include "vm/image.h"

namespace {

using tools::ImageDef;
using tools::MethodDef;

// The size is set apart from the set bits, so clear bits at the end still count: Bits({1}, 3) has
// a count of 3 though its highest set bit is 1. Each position in set should be below count.
vm::BitList Bits(std::initializer_list<uint32_t> set, uint32_t count) {
  vm::BitList bits;
  bits.Resize(count);
  for (const uint32_t i : set)
    bits.Set(i);
  return bits;
}

// The section here has to agree with the tables, since the refusal test relies on this image
// loading before it is damaged. The field lists hold 3 and 10 bits like the two classes' field
// counts, and the method lists hold 0 and 4 bits like the methods' argument words.
ImageDef JavaImage() {
  ImageDef image;
  image.magic = tools::kJavaNumbersImageHeader;
  image.classes = {{0, 3}, {0, 10}};
  MethodDef main{.id = 0, .class_id = 0, .args = 0, .locals = 2};
  main.code = {177};
  MethodDef pair{.id = 1, .class_id = 1, .args = 4, .locals = 4};
  pair.code = {9, 173};  // lconst_0, lreturn
  image.methods = {main, pair};
  vm::JavaSection java;
  java.numbers = {0x80000001u, 0xDEADBEEFu, 7};
  java.static_references = Bits({0, 9}, 12);
  java.field_references = {Bits({1}, 3), Bits({1, 8, 9}, 10)};
  java.methods = {{Bits({}, 0), vm::ResultKind::kNone}, {Bits({0, 3}, 4), vm::ResultKind::kWide}};
  java.natives[0x1203] = {Bits({0}, 3), vm::ResultKind::kNumber};
  java.natives[0x1801] = {Bits({0, 1}, 2), vm::ResultKind::kReference};
  image.java = java;
  return image;
}

// Only a vm::FatalError counts as a refusal; any other exception escapes and fails the calling
// test.
bool Loads(const std::vector<uint8_t>& bytes) {
  vm::CImage image;
  try {
    image.Load(bytes.data(), bytes.size());
    return true;
  } catch (const vm::FatalError&) {
    return false;
  }
}

TEST(JavaSection, WrittenReadAndLoaded) {
  const ImageDef def = JavaImage();
  const std::vector<uint8_t> bytes = tools::WriteImage(def);

  vm::CImage image;
  image.Load(bytes.data(), bytes.size());
  EXPECT_EQ(image.Numbers(), vm::NumberModel::kJava);
  EXPECT_EQ(image.Origin(), vm::ImageOrigin::kJava);
  EXPECT_EQ(image.Java(), *def.java);
  EXPECT_TRUE(image.Java().field_references[1].Test(9));
  EXPECT_FALSE(image.Java().field_references[1].Test(7));
  EXPECT_FALSE(image.Java().static_references.Test(12));  // past the list
  // The last method's code ends where the section starts.
  EXPECT_EQ(image.CodeEnd(), image.Method(1).code + 2);

  const auto read = tools::ReadImage(bytes);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->image.java, def.java);
  EXPECT_EQ(read->image.methods[1].code, def.methods[1].code);
}

TEST(JavaSection, OnlyFormatTwoUsesJavaNumbers) {
  ImageDef def = JavaImage();
  // With the section gone, the images below differ only in their header, which alone must select
  // the number model.
  def.java.reset();
  def.magic = tools::kJavaImageHeader;  // an earlier converter's image: the device's words
  std::vector<uint8_t> bytes = tools::WriteImage(def);
  vm::CImage image;
  image.Load(bytes.data(), bytes.size());
  EXPECT_EQ(image.Numbers(), vm::NumberModel::kDevice);
  EXPECT_EQ(image.Origin(), vm::ImageOrigin::kJava);

  def.magic = {};
  bytes = tools::WriteImage(def);
  // The same CImage is loaded again, so Load must replace what the previous image left behind.
  image.Load(bytes.data(), bytes.size());
  EXPECT_EQ(image.Numbers(), vm::NumberModel::kDevice);

  // Format 0 2 without a section cannot run.
  def.magic = tools::kJavaNumbersImageHeader;
  EXPECT_FALSE(Loads(tools::WriteImage(def)));
}

TEST(JavaSection, RefusedWhenItDisagrees) {
  const ImageDef good = JavaImage();
  const std::vector<uint8_t> good_bytes = tools::WriteImage(good);
  ASSERT_TRUE(Loads(good_bytes));
  // The file ends with the section and then a four-byte trailer, so the section's first byte is
  // found by counting back from the end.
  const size_t section = good_bytes.size() - 4 - vm::WriteJavaSection(*good.java).size();

  // These cases damage the finished bytes. The trailer is a little-endian offset, so 0x7F in its
  // third byte makes it at least 0x7F0000, far past this small image. Cutting or inserting just
  // before the trailer leaves the offset itself right, so the section's length is what must be
  // caught.
  const std::pair<const char*, std::function<void(std::vector<uint8_t>&)>> byte_cases[] = {
      {"trailer beyond the file", [](std::vector<uint8_t>& b) { b[b.size() - 2] = 0x7F; }},
      {"mark", [&](std::vector<uint8_t>& b) { b[section] = 'X'; }},
      {"cut short", [](std::vector<uint8_t>& b) { b.erase(b.end() - 6, b.end() - 4); }},
      {"bytes after the section", [](std::vector<uint8_t>& b) { b.insert(b.end() - 4, 0); }},
      {"no trailer", [](std::vector<uint8_t>& b) { b.erase(b.end() - 4, b.end()); }},
  };
  for (const auto& [what, damage] : byte_cases) {
    std::vector<uint8_t> bytes = good_bytes;
    damage(bytes);
    EXPECT_FALSE(Loads(bytes)) << what;
  }

  // These cases change the section before it is written, so its bytes are consistent in themselves
  // and only the comparison with the image's tables, or the check of a value, can refuse them.
  const std::pair<const char*, std::function<void(vm::JavaSection&)>> section_cases[] = {
      {"field count unlike the class table",
       [](vm::JavaSection& j) { j.field_references[0].Resize(4); }},
      {"more classes than the class table",
       [](vm::JavaSection& j) { j.field_references.push_back({}); }},
      {"result kind", [](vm::JavaSection& j) { j.methods[0].result = vm::ResultKind{4}; }},
      {"argument words unlike the method table",
       [](vm::JavaSection& j) { j.methods[1].references.Resize(9); }},
      {"a native of a program class", [](vm::JavaSection& j) { j.natives[0x0F01] = {}; }},
  };
  for (const auto& [what, damage] : section_cases) {
    // Damaging a copy keeps good intact, so each case has a single fault.
    ImageDef def = good;
    damage(*def.java);
    EXPECT_FALSE(Loads(tools::WriteImage(def))) << what;
  }
}

}  // namespace
