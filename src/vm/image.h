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

struct MethodInfo {
  uint32_t entry;  // offset of the method's table entry in the image
  uint32_t code;   // offset of its first instruction
  uint8_t id;
  uint8_t class_id;
  uint8_t flags;
  int8_t args;
  int8_t locals;
};

struct ClassInfo {
  uint8_t superclass;
  uint8_t field_count;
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
  // Class ids 0 to 15 whose two table bytes lie inside the file.
  std::optional<ClassInfo> Class(uint32_t class_id) const;

  // The text of string k, ending before its zero byte; nullopt when k names nothing in the file.
  std::optional<std::string_view> StringAt(uint32_t k) const;
  // Method index for an interface key; nullopt when the group has no such key.
  std::optional<uint16_t> InterfaceMethod(uint16_t group, uint16_t key) const;
  size_t InterfaceGroupCount() const { return group_count_; }
  // The interface group an object's class word selects: its class id (bits 8 to 15), except in
  // an image with exactly one group, which serves every receiver.
  uint16_t GroupFor(uint32_t class_word) const {
    return group_count_ == 1 ? 0 : static_cast<uint16_t>((class_word >> 8) & 0xFF);
  }

 private:
  std::vector<uint8_t> bytes_;  // code and sentinel, then the dispatch copy and its sentinel
  std::vector<FusedOperands> fused_;
  std::vector<StoreLoop> loops_;
  size_t size_ = 0;
  size_t last_zero_ = 0;  // one past the last zero byte; strings must start below it
  std::vector<MethodInfo> methods_;
  uint16_t main_method_ = 0;
  uint8_t reserved_words_ = 0;
  ImageOrigin origin_ = ImageOrigin::kDevice;
  NumberModel numbers_ = NumberModel::kDevice;
  JavaSection java_;
  size_t code_end_ = 0;
  SlotMaps slots_;
  uint16_t string_table_ = 0;
  size_t group_count_ = 0;
  std::unordered_map<uint32_t, uint16_t> interface_map_;  // group << 16 | key
};

}  // namespace vm
