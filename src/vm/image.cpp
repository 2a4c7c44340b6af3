// Program image loader: copies the bytes behind a sentinel, validates every table the runtime
// reads, and builds the interface map.
#include "vm/image.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "vm/errors.h"
#include "vm/opcodes.h"

namespace vm {
namespace {

[[noreturn]] void Invalid() {
  RaiseError(ErrorIndex::kInvalidImage);
}

}  // namespace

ImageOrigin OriginOf(const uint8_t* bytes, size_t size) {
  return size >= kJavaImageMark.size() &&
                 std::memcmp(bytes, kJavaImageMark.data(), kJavaImageMark.size()) == 0
             ? ImageOrigin::kJava
             : ImageOrigin::kDevice;
}

ImageForm FormOf(const uint8_t* bytes, size_t size) {
  return OriginOf(bytes, size) == ImageOrigin::kJava && size >= 5 &&
                 bytes[3] == kExtendedFormat[0] && bytes[4] == kExtendedFormat[1]
             ? ImageForm::kExtended
             : ImageForm::kDevice;
}

void CImage::Load(const uint8_t* bytes, size_t size) {
  form_ = FormOf(bytes, size);
  if (size > (form_ == ImageForm::kExtended ? ExtendedLimits::kImageBytes : kMaxImageBytes)) {
    Invalid();
  }
  bytes_.assign(bytes, bytes + size);
  bytes_.resize(size + kSentinelBytes, kSentinelByte);
  size_ = size;
  // The number model decides how the code is dispatched, so it is known before anything else.
  numbers_ = NumberModelOf(bytes, size);
  methods_.clear();
  classes_.clear();
  strings_.clear();
  interface_map_.clear();
  group_count_ = 0;
  origin_ = OriginOf(bytes, size);
  java_ = {};
  code_end_ = size_;

  if (form_ == ImageForm::kExtended) {
    LoadExtendedTables();
  } else {
    LoadDeviceTables();
  }
  // The dispatch copy follows the code; with Java's numbers a fused constant may be a word of
  // the section's number table, so the section is read first.
  Superinstructions found =
      FindSuperinstructions(bytes_.data(), size_, kSentinelBytes, numbers_, java_.numbers);
  bytes_.insert(bytes_.end(), found.dispatch.begin(), found.dispatch.end());
  fused_ = std::move(found.operands);
  loops_ = std::move(found.loops);
  LoadInterfaceTable(interface_table_);

  // With one interface group an interface call's method follows from its key alone: it is
  // noted in the operand record of each position holding the call, -1 where there is none.
  const uint8_t* d = bytes_.data();
  if (group_count_ == 1) {
    for (size_t pos = 0; pos + 3 <= size_; ++pos) {
      if (d[pos] != static_cast<uint8_t>(Op::invokeinterface)) continue;
      const auto found = InterfaceMethod(0, static_cast<uint16_t>(d[pos + 1] << 8 | d[pos + 2]));
      fused_[pos].value = found ? int32_t{*found} : -1;
    }
  }

  slots_.Clear();
  if (numbers_ == NumberModel::kJava) slots_.Build(*this);

  last_zero_ = 0;
  for (size_t i = size_; i > 0; --i) {
    if (d[i - 1] == 0) {
      last_zero_ = i;
      break;
    }
  }
}

void CImage::LoadDeviceTables() {
  const uint8_t* d = bytes_.data();
  // Reads a 16-bit little-endian number whose two bytes must lie inside the file.
  auto u16 = [&](size_t at) -> uint16_t {
    if (at + 2 > size_) Invalid();
    return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
  };

  if (size_ < 15) Invalid();
  const size_t method_count = d[5];
  main_method_ = u16(6);
  interface_table_ = u16(8);
  string_table_ = u16(10);
  const size_t method_table = u16(12);
  reserved_words_ = d[14];
  heap_bytes_ = kDeviceHeapBytes;
  class_mask_ = 0xFF;

  // The device reads class ids 0 to 15 wherever their bytes lie: their entries are what the file
  // holds there, whatever else those bytes are.
  for (size_t at = 15; classes_.size() < 16 && at + 2 <= size_; at += 2)
    classes_.push_back(ClassInfo{d[at], d[at + 1]});

  if (method_table + 8 * method_count > size_) Invalid();
  methods_.reserve(method_count);
  for (size_t m = 0; m < method_count; ++m) {
    const size_t entry = method_table + 8 * m;
    MethodInfo info{};
    info.entry = static_cast<uint32_t>(entry);
    info.code = static_cast<uint32_t>(entry + u16(entry));
    info.id = d[entry + 2];
    info.class_id = d[entry + 3];
    info.flags = d[entry + 4];
    info.args = static_cast<int8_t>(d[entry + 5]);
    info.locals = static_cast<int8_t>(d[entry + 6]);
    if (info.code >= size_ || info.class_id > 15 || info.args < 0 || info.locals < 0) Invalid();
    methods_.push_back(info);
  }
  if (main_method_ >= method_count) Invalid();

  // A Java-model image says which of its words are references; without a section that agrees
  // with its tables it cannot run.
  if (numbers_ == NumberModel::kJava) {
    if (interface_table_ < 15 || (interface_table_ - 15) % 2 != 0) Invalid();
    classes_.resize(std::min<size_t>(classes_.size(), (interface_table_ - 15) / 2));
    LoadJavaSection();
  }
}

void CImage::LoadExtendedTables() {
  using L = ExtendedLimits;
  const uint8_t* d = bytes_.data();
  auto u16 = [&](size_t at) -> uint32_t {
    if (at > size_ || size_ - at < 2) Invalid();
    return uint32_t{d[at]} | uint32_t{d[at + 1]} << 8;
  };
  auto u32 = [&](size_t at) -> uint32_t { return u16(at) | u16(at + 2) << 16; };
  // A table of count entries of width bytes from offset, wholly inside the file.
  auto table = [&](size_t offset, size_t count, size_t width) {
    if (offset < L::kHeaderBytes || offset > size_ || (size_ - offset) / width < count) Invalid();
  };

  if (size_ < L::kHeaderBytes || numbers_ != NumberModel::kJava) Invalid();
  reserved_words_ = d[5];
  if (u16(6) != 0) Invalid();
  const uint32_t class_count = u32(8);
  const uint32_t method_count = u32(12);
  const uint32_t main_method = u32(16);
  const uint32_t class_table = u32(20);
  interface_table_ = u32(24);
  string_table_ = u32(28);
  const uint32_t method_table = u32(32);
  heap_bytes_ = u32(36);
  class_mask_ = 0x7FFF;
  if (class_count == 0 || class_count > L::kClasses || method_count == 0 ||
      method_count > L::kMethods || main_method >= method_count || heap_bytes_ < kDeviceHeapBytes ||
      heap_bytes_ > kMaxHeapBytes || heap_bytes_ % 4 != 0) {
    Invalid();
  }
  main_method_ = static_cast<uint16_t>(main_method);

  // The Java section starts where the code ends; nothing the tables name may lie in it.
  const std::optional<size_t> section = JavaSectionOffset(d, size_);
  if (!section) Invalid();
  code_end_ = *section;

  table(class_table, class_count, 4);
  classes_.reserve(class_count);
  for (uint32_t c = 0; c < class_count; ++c) {
    const size_t at = class_table + 4 * size_t{c};
    const ClassInfo info{static_cast<uint16_t>(u16(at)), static_cast<uint16_t>(u16(at + 2))};
    if (info.superclass >= class_count || info.field_count > L::kFieldWords) Invalid();
    classes_.push_back(info);
  }

  table(method_table, method_count, 16);
  methods_.reserve(method_count);
  for (uint32_t m = 0; m < method_count; ++m) {
    const size_t entry = method_table + 16 * size_t{m};
    MethodInfo info{};
    info.entry = static_cast<uint32_t>(entry);
    info.code = u32(entry);
    const uint32_t id = u16(entry + 4), class_id = u16(entry + 6);
    const uint32_t args = u16(entry + 10), locals = u16(entry + 12);
    info.flags = d[entry + 8];
    if (info.code < L::kHeaderBytes || info.code >= code_end_ || id >= L::kMethodIds ||
        class_id >= class_count || (info.flags & ~1u) != 0 || d[entry + 9] != 0 ||
        u16(entry + 14) != 0 || args > L::kArgWords || locals > L::kLocalWords || args > locals) {
      Invalid();
    }
    info.id = static_cast<uint16_t>(id);
    info.class_id = static_cast<uint16_t>(class_id);
    info.args = static_cast<int16_t>(args);
    info.locals = static_cast<int16_t>(locals);
    methods_.push_back(info);
  }

  // Every string is checked once here: it starts inside the code part and ends in a zero byte
  // before the Java section.
  table(string_table_, 1, 4);
  const uint32_t string_count = u32(string_table_);
  if (string_count > L::kStrings) Invalid();
  table(string_table_ + 4, string_count, 4);
  strings_.reserve(string_count);
  for (uint32_t k = 0; k < string_count; ++k) {
    const uint64_t start = uint64_t{string_table_} + u32(string_table_ + 4 + 4 * size_t{k});
    if (start >= code_end_ || std::memchr(d + start, 0, code_end_ - start) == nullptr) Invalid();
    strings_.push_back(static_cast<uint32_t>(start));
  }

  if (interface_table_ < L::kHeaderBytes) Invalid();
  LoadJavaSection();
}

void CImage::LoadJavaSection() {
  std::vector<uint16_t> field_counts;
  for (const ClassInfo& c : classes_)
    field_counts.push_back(c.field_count);
  std::vector<int16_t> method_args;
  for (const MethodInfo& m : methods_)
    method_args.push_back(m.args);
  std::optional<JavaSection> section = ReadJavaSection(
      bytes_.data(), size_, ImageTables{method_args, field_counts, form_ == ImageForm::kExtended});
  if (!section) Invalid();
  java_ = std::move(*section);
  code_end_ = *JavaSectionOffset(bytes_.data(), size_);
}

// Interface table: groups of subgroups of (key, method index) entries; a later key within a
// group replaces an earlier one. An extended image's entries must name methods of its table.
void CImage::LoadInterfaceTable(size_t at) {
  const uint8_t* d = bytes_.data();
  auto u16 = [&](size_t p) -> uint16_t {
    if (p > size_ || size_ - p < 2) Invalid();
    return static_cast<uint16_t>(d[p] | (d[p + 1] << 8));
  };
  const bool extended = form_ == ImageForm::kExtended;
  group_count_ = u16(at);
  if (extended && group_count_ > classes_.size()) Invalid();
  at += 2;
  for (size_t g = 0; g < group_count_; ++g) {
    const size_t subgroups = u16(at + 2);
    at += 4;
    for (size_t s = 0; s < subgroups; ++s) {
      const size_t entries = u16(at + 2);
      at += 4;
      for (size_t e = 0; e < entries; ++e) {
        const uint16_t key = u16(at);
        const uint16_t method = u16(at + 2);
        if (extended && method >= methods_.size()) Invalid();
        at += 4;
        interface_map_[static_cast<uint32_t>(g) << 16 | key] = method;
      }
    }
  }
}

void CImage::Release() {
  interface_map_.clear();
  methods_.clear();
  classes_.clear();
  strings_.clear();
  bytes_.clear();
  bytes_.shrink_to_fit();
  fused_.clear();
  fused_.shrink_to_fit();
  loops_.clear();
  loops_.shrink_to_fit();
  size_ = 0;
  origin_ = ImageOrigin::kDevice;
  form_ = ImageForm::kDevice;
  heap_bytes_ = kDeviceHeapBytes;
  class_mask_ = 0xFF;
  numbers_ = NumberModel::kDevice;
  java_ = {};
  code_end_ = 0;
  slots_.Clear();
}

std::optional<std::string_view> CImage::StringAt(uint32_t k) const {
  if (form_ == ImageForm::kExtended) {
    if (k >= strings_.size()) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(bytes_.data() + strings_[k]));
  }
  const size_t at = string_table_ + 2 * static_cast<size_t>(k);
  if (k > 0xFFFF || at + 2 > size_) return std::nullopt;
  const size_t start = string_table_ + (bytes_[at] | (bytes_[at + 1] << 8));
  if (start >= last_zero_) return std::nullopt;
  const char* text = reinterpret_cast<const char*>(bytes_.data() + start);
  return std::string_view(text, std::strlen(text));
}

std::optional<uint16_t> CImage::InterfaceMethod(uint16_t group, uint16_t key) const {
  auto it = interface_map_.find(static_cast<uint32_t>(group) << 16 | key);
  if (it == interface_map_.end()) return std::nullopt;
  return it->second;
}

}  // namespace vm
