// CImage: the loaded program image. The bytes are copied once, followed by a sentinel of
// unsupported-opcode bytes, so the interpreter's fetch never needs a bounds check: an
// instruction that runs off the end of the image reads the sentinel and stops with an error.
//
// Header (little-endian 16-bit numbers):
//   0..4  not read by the device; "ZVJ" in 0..2 marks an image that the Java converter made
//   5  method count     6..7  main method index
//   8..9  interface table offset   10..11 string table offset   12..13 method table offset
//   14    reserved word count
// Class table at 15: per class id, one byte superclass id and one byte instance field count.
// Method table: 8-byte entries  code offset(16) | method id | class id | flags | args | locals | -
//
// An extended image ("ZVJ" 0 3, docs/java-images.md) has a 40-byte header of 32-bit numbers
// instead, wider tables, and its own heap size; the loader reads both forms into the same records.
//   0..4 "ZVJ" 0 3   5 reserved words   6..7 zero   8 class count   12 method count
//   16 main method   20 class table   24 interface table   28 string table   32 method table
//   36 heap area size
// Class entries (4 bytes): superclass(16) | field words(16)
// Method entries (16 bytes): code offset from the image's start(32) | method id(16) | class id(16)
//                            | flags | 0 | args(16) | locals(16) | 0(16)
// String table: u32 count, then that many u32 offsets from the table's start.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vm/fusion.h"
#include "vm/java_section.h"
#include "vm/slot_maps.h"

namespace vm {

// Who made an image. The Java converter writes the letters "ZVJ" into the header's first three
// bytes, which the device never reads (the next two are the converter's own, 0 1 today); every
// other image, a device's or the assembler's, is a device image and runs as the device runs it.
// The machine decides from this what differs for programs built from Java: their prints go to
// the console only, and the runtime's own lines to standard error.
enum class ImageOrigin : uint8_t { kDevice, kJava };
inline constexpr std::array<uint8_t, 3> kJavaImageMark = {'Z', 'V', 'J'};
ImageOrigin OriginOf(const uint8_t* bytes, size_t size);

// The two forms of the tables: the device's, and the extended form of images built from Java,
// which name more classes and methods, lay their tables anywhere in a larger file and choose their
// heap size.
enum class ImageForm : uint8_t { kDevice, kExtended };
inline constexpr std::array<uint8_t, 2> kExtendedFormat = {0, 3};
ImageForm FormOf(const uint8_t* bytes, size_t size);

// The extended form's limits. Method indices stay below 4096 so that an invoke operand's first
// byte stays below 16, where the native class ids begin; class ids fit the 15 bits that a new
// operand with its top bit set carries, and the virtual dispatch table (classes x method ids)
// stays small.
struct ExtendedLimits {
  static constexpr uint32_t kHeaderBytes = 40;
  static constexpr uint32_t kClasses = 1024;
  static constexpr uint32_t kMethods = 4096;
  static constexpr uint32_t kMethodIds = 4096;
  static constexpr uint32_t kFieldWords = 4095;
  static constexpr uint32_t kArgWords = 255;
  static constexpr uint32_t kLocalWords = 1023;
  static constexpr uint32_t kStrings = 32768;
  // The dispatch copy keeps a record per code byte, so the file stays a few MiB.
  static constexpr size_t kImageBytes = size_t{4} << 20;
};

// Heap area sizes: the device's, the default of images built from Java, and the most an image
// may ask for (the web player and every saved state hold the whole area).
inline constexpr uint32_t kDeviceHeapBytes = 65520;
inline constexpr uint32_t kDefaultJavaHeapBytes = uint32_t{1} << 20;
inline constexpr uint32_t kMaxHeapBytes = uint32_t{16} << 20;

struct MethodInfo {
  uint32_t entry;  // offset of the method's table entry in the image
  uint32_t code;   // offset of its first instruction
  uint16_t id;
  uint16_t class_id;
  uint8_t flags;
  int16_t args;
  int16_t locals;
};

struct ClassInfo {
  uint16_t superclass;
  uint16_t field_count;
};

class CImage {
 public:
  static constexpr size_t kSentinelBytes = 32;
  static constexpr uint8_t kSentinelByte = 0xFF;
  // Every table starts in the first 64 KiB and code and strings lie at most 64 KiB further, so
  // a real image is far smaller than this; a larger file is refused before it is copied.
  static constexpr size_t kMaxImageBytes = size_t{1} << 20;

  // Copies and validates the image; an image that cannot be a program raises
  // "IMAGE: not a valid program image".
  void Load(const uint8_t* bytes, size_t size);
  void Release();  // drops the interface map and the bytes

  const uint8_t* Data() const { return bytes_.data(); }
  // The dispatch copy (superinstructions, see fusion.h) lies this many bytes after the code, in
  // the same buffer: the opcode to dispatch on at pc is pc[DispatchDelta()].
  size_t DispatchDelta() const { return size_ + kSentinelBytes; }
  const FusedOperands* Fused() const { return fused_.data(); }
  const StoreLoop* Loops() const { return loops_.data(); }
  size_t Size() const { return size_; }
  bool Contains(const uint8_t* p) const { return p >= Data() && p < Data() + size_; }

  size_t MethodCount() const { return methods_.size(); }
  uint16_t MainMethod() const { return main_method_; }
  uint8_t ReservedWords() const { return reserved_words_; }
  ImageOrigin Origin() const { return origin_; }
  ImageForm Form() const { return form_; }
  // The heap area the program runs in: the device's, or what an extended image asks for.
  uint32_t HeapBytes() const { return heap_bytes_; }
  // Entries of the class table: an extended image's count, else the device's 16 as far as they
  // lie inside the file.
  size_t ClassCount() const { return classes_.size(); }
  // How the image's words hold numbers; a Java-model image also has its Java section, which
  // Java() gives (empty for every other image).
  NumberModel Numbers() const { return numbers_; }
  const JavaSection& Java() const { return java_; }
  // Where the last method's code ends: the Java section's start, else the end of the file.
  size_t CodeEnd() const { return code_end_; }
  // The slot maps of a Java-model image's methods, typed when it was loaded (empty otherwise).
  const SlotMaps& Slots() const { return slots_; }
  const MethodInfo& Method(size_t index) const { return methods_[index]; }
  const uint8_t* CodeOf(size_t index) const { return Data() + methods_[index].code; }
  // The class table's entry for a class id: ids 0 to 15 whose two table bytes lie inside the
  // file on the device, any id below the class count in an extended image.
  std::optional<ClassInfo> Class(uint32_t class_id) const {
    if (class_id >= classes_.size()) return std::nullopt;
    return classes_[class_id];
  }

  // The text of string k, ending before its zero byte; nullopt when k names nothing in the file.
  std::optional<std::string_view> StringAt(uint32_t k) const;
  // Method index for an interface key; nullopt when the group has no such key.
  std::optional<uint16_t> InterfaceMethod(uint16_t group, uint16_t key) const;
  size_t InterfaceGroupCount() const { return group_count_; }
  // The interface group an object's class word selects: its class id (bits 8 to 15, 8 to 22 in
  // an extended image), except in an image with exactly one group, which serves every receiver.
  uint16_t GroupFor(uint32_t class_word) const {
    return group_count_ == 1 ? 0 : static_cast<uint16_t>((class_word >> 8) & class_mask_);
  }

 private:
  std::vector<uint8_t> bytes_;  // code and sentinel, then the dispatch copy and its sentinel
  std::vector<FusedOperands> fused_;
  std::vector<StoreLoop> loops_;
  size_t size_ = 0;
  size_t last_zero_ = 0;  // one past the last zero byte; strings must start below it
  void LoadDeviceTables();
  void LoadExtendedTables();
  void LoadInterfaceTable(size_t at);
  void LoadJavaSection();

  std::vector<MethodInfo> methods_;
  std::vector<ClassInfo> classes_;
  uint16_t main_method_ = 0;
  ImageForm form_ = ImageForm::kDevice;
  uint32_t heap_bytes_ = kDeviceHeapBytes;
  uint32_t class_mask_ = 0xFF;
  std::vector<uint32_t> strings_;  // an extended image's string offsets
  uint8_t reserved_words_ = 0;
  ImageOrigin origin_ = ImageOrigin::kDevice;
  NumberModel numbers_ = NumberModel::kDevice;
  JavaSection java_;
  size_t code_end_ = 0;
  SlotMaps slots_;
  size_t string_table_ = 0;
  size_t interface_table_ = 0;
  size_t group_count_ = 0;
  std::unordered_map<uint32_t, uint16_t> interface_map_;  // group << 16 | key
};

}  // namespace vm
