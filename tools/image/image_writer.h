// Lays out a program image from its parts: the one writer behind the assembler and the Java
// converter.
//
// Layout written:  header (15 bytes) | class table | interface table | string table |
//                  method table | code of method 0 | code of method 1 | ...
//                  [Java section | its offset, 4 bytes]   (images with Java's numbers)
// An extended image (kJavaExtendedImageHeader, docs/java-images.md) has the same parts in the same
// order with its 40-byte header and wider tables, and always a Java section.
// Every method's code offset is a multiple of 4, so a tableswitch's padding depends only on the
// instruction's position within its own method's code.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "vm/image.h"

namespace tools {

// The header's first bytes in an image that the Java converter made: the mark by which the
// runtime knows such an image, then the converter's own two bytes.
inline constexpr std::array<uint8_t, 5> kJavaImageHeader = {
    vm::kJavaImageMark[0], vm::kJavaImageMark[1], vm::kJavaImageMark[2], 0, 1};
// The same for an image with Java's numbers, which carries a Java section.
inline constexpr std::array<uint8_t, 5> kJavaNumbersImageHeader = {
    vm::kJavaImageMark[0], vm::kJavaImageMark[1], vm::kJavaImageMark[2], vm::kJavaNumbersFormat[0],
    vm::kJavaNumbersFormat[1]};

// The extended form's: Java's numbers in tables that outgrow the device's.
inline constexpr std::array<uint8_t, 5> kJavaExtendedImageHeader = {
    vm::kJavaImageMark[0], vm::kJavaImageMark[1], vm::kJavaImageMark[2], vm::kExtendedFormat[0],
    vm::kExtendedFormat[1]};

struct ClassDef {
  uint16_t superclass = 0;
  uint16_t field_count = 0;
};

struct MethodDef {
  uint16_t id = 0;
  uint16_t class_id = 0;
  uint8_t flags = 0;  // bit 0: class initialiser
  int16_t args = 0;
  int16_t locals = 0;
  uint8_t spare = 0;  // the device entry's last byte, not read by the runtime
  std::vector<uint8_t> code;
};

struct InterfaceEntry {
  uint16_t key = 0;
  uint16_t method = 0;
};

struct InterfaceSubgroup {
  uint16_t tag = 0;  // not read by the runtime
  std::vector<InterfaceEntry> entries;
};

struct InterfaceGroup {
  uint16_t tag = 0;  // not read by the runtime
  std::vector<InterfaceSubgroup> subgroups;
};

struct ImageDef {
  std::array<uint8_t, 5> magic{};  // the five header bytes the runtime does not read
  uint16_t main_method = 0;
  uint8_t reserved_words = 0;
  std::vector<ClassDef> classes;   // at most 16 (vm::ExtendedLimits in an extended image)
  std::vector<MethodDef> methods;  // at most 255
  // The heap area an extended image asks for; a device image runs in the device's.
  uint32_t heap_bytes = vm::kDefaultJavaHeapBytes;
  std::vector<std::string> strings;  // without their terminating zero
  std::vector<InterfaceGroup> groups;
  // Written after the last method's code, with the trailer that finds it, when present; an image
  // with one needs the kJavaNumbersImageHeader magic.
  std::optional<vm::JavaSection> java;
};

class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws ImageError when a limit of the form is exceeded (too many classes or methods, a table
// or code offset beyond 16 bits on the device, a count or heap size past vm::ExtendedLimits).
std::vector<uint8_t> WriteImage(const ImageDef& image);

}  // namespace tools
