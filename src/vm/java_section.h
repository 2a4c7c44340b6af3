// The Java section: what an image made by the Java converter with Java's numbers tells the
// runtime beyond the device's tables. Its words may be any 32-bit pattern, so the image says
// which words are references (statics, each class's fields, each call's arguments and result),
// and it holds the number constants that ldc_w and ldc2_w push.
//
// The section lies after everything else in the file; the file's last four bytes give its offset
// (little-endian). Layout, all numbers little-endian, a bit list being ceil(n / 8) bytes with bit
// i at weight 1 << (i % 8) of byte i / 8, set for a reference:
//   "JNUM"
//   u16 N, N u32 words                     the number table
//   u16 S, a bit list of S bits            static words 0..S-1
//   u8 K, then per class id 0..K-1:        u8 F (the class table's field count), F bits
//                                          (K and each F are u16 in an extended image)
//   per method of the method table:        u8 result kind, a bit list of its argument words
//   u16 C, then C native signatures:       u16 reference, u8 argument words (receiver
//                                          included), their bit list, u8 result kind
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace vm {

// How an image's words hold numbers: the device's 31-bit words, or Java's own int, long, float
// and double. Images that the Java converter made in format 0 2 or 0 3 (header bytes 3 and 4, after
// the "ZVJ" mark) use Java's; every other image the device's.
enum class NumberModel : uint8_t { kDevice, kJava };
inline constexpr std::array<uint8_t, 2> kJavaNumbersFormat = {0, 2};
NumberModel NumberModelOf(const uint8_t* bytes, size_t size);

// Bits by word number, as the section stores them.
struct BitList {
  std::vector<uint8_t> bytes;
  uint32_t count = 0;

  bool Test(uint32_t i) const { return i < count && ((bytes[i >> 3] >> (i & 7)) & 1) != 0; }
  void Set(uint32_t i) {
    if (i >= count) Resize(i + 1);
    bytes[i >> 3] = static_cast<uint8_t>(bytes[i >> 3] | (1u << (i & 7)));
  }
  void Resize(uint32_t n) {
    count = n;
    bytes.resize((n + 7) / 8, 0);
  }
  bool operator==(const BitList&) const = default;
};

// What a call gives back: nothing, one number word, a reference, or two number words.
enum class ResultKind : uint8_t { kNone = 0, kNumber = 1, kReference = 2, kWide = 3 };
constexpr int ResultWords(ResultKind kind) {
  return kind == ResultKind::kNone ? 0 : kind == ResultKind::kWide ? 2 : 1;
}

// The argument words a call takes off the stack, deepest first, and its result.
struct CallSignature {
  BitList references;  // count: the argument words
  ResultKind result = ResultKind::kNone;
  bool operator==(const CallSignature&) const = default;
};

struct JavaSection {
  std::vector<uint32_t> numbers;
  BitList static_references;
  std::vector<BitList> field_references;                // by class id
  std::vector<CallSignature> methods;                   // by method index
  std::unordered_map<uint16_t, CallSignature> natives;  // by class id x 256 + method id
  bool operator==(const JavaSection&) const = default;
};

// What the section must agree with: the method table's argument words, and the class table's
// field counts (by class id, as far as the table goes).
struct ImageTables {
  std::span<const int16_t> method_args;
  std::span<const uint16_t> field_counts;
  bool wide_classes = false;  // an extended image: the class and field counts are 16-bit
};

// The section of the image bytes[0..size): nullopt when the trailer, a table or a count is out
// of place (the caller treats the image as invalid). Reads nothing outside the bytes.
std::optional<JavaSection> ReadJavaSection(const uint8_t* bytes, size_t size,
                                           const ImageTables& tables);
// The section's bytes, trailer excluded: the writer appends the four offset bytes after them.
std::vector<uint8_t> WriteJavaSection(const JavaSection& section, bool wide_classes = false);
// Where the section starts in the image, by its trailer; nullopt when it cannot be there.
std::optional<size_t> JavaSectionOffset(const uint8_t* bytes, size_t size);

}  // namespace vm
