// Program image loader: copies the bytes behind a sentinel, validates every table the runtime
// reads, and builds the interface map.
#include "vm/image.h"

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

void CImage::Load(const uint8_t* bytes, size_t size) {
  if (size > kMaxImageBytes) Invalid();
  bytes_.assign(bytes, bytes + size);
  bytes_.resize(size + kSentinelBytes, kSentinelByte);
  size_ = size;
  // The number model decides how the code is dispatched, so it is known before anything else.
  numbers_ = NumberModelOf(bytes, size);
  methods_.clear();
  interface_map_.clear();
  group_count_ = 0;

  const uint8_t* d = bytes_.data();
  // Reads a 16-bit little-endian number whose two bytes must lie inside the file.
  auto u16 = [&](size_t at) -> uint16_t {
    if (at + 2 > size_) Invalid();
    return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
  };

  if (size_ < 15) Invalid();
  const size_t method_count = d[5];
  main_method_ = u16(6);
  const size_t interface_table = u16(8);
  string_table_ = u16(10);
  const size_t method_table = u16(12);
  reserved_words_ = d[14];
  origin_ = OriginOf(d, size_);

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
  java_ = {};
  code_end_ = size_;
  if (numbers_ == NumberModel::kJava) {
    if (interface_table < 15 || (interface_table - 15) % 2 != 0) Invalid();
    std::vector<uint8_t> field_counts;
    for (size_t at = 15; at + 2 <= interface_table && field_counts.size() < 16; at += 2)
      field_counts.push_back(d[at + 1]);
    std::vector<int8_t> method_args;
    for (const MethodInfo& m : methods_)
      method_args.push_back(m.args);
    std::optional<JavaSection> section =
        ReadJavaSection(d, size_, ImageTables{method_args, field_counts});
    if (!section) Invalid();
    java_ = std::move(*section);
    code_end_ = *JavaSectionOffset(d, size_);
  }

  // The dispatch copy follows the code; with Java's numbers a fused constant may be a word of
  // the section's number table, so the section is read first.
  Superinstructions found =
      FindSuperinstructions(bytes_.data(), size_, kSentinelBytes, numbers_, java_.numbers);
  bytes_.insert(bytes_.end(), found.dispatch.begin(), found.dispatch.end());
  fused_ = std::move(found.operands);
  loops_ = std::move(found.loops);
  d = bytes_.data();

  // Interface table: groups of subgroups of (key, method index) entries; a later key within a
  // group replaces an earlier one.
  size_t at = interface_table;
  group_count_ = u16(at);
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
        at += 4;
        interface_map_[static_cast<uint32_t>(g) << 16 | key] = method;
      }
    }
  }

  // With one interface group an interface call's method follows from its key alone: it is
  // noted in the operand record of each position holding the call, -1 where there is none.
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

void CImage::Release() {
  interface_map_.clear();
  methods_.clear();
  bytes_.clear();
  bytes_.shrink_to_fit();
  fused_.clear();
  fused_.shrink_to_fit();
  loops_.clear();
  loops_.shrink_to_fit();
  size_ = 0;
  origin_ = ImageOrigin::kDevice;
  numbers_ = NumberModel::kDevice;
  java_ = {};
  code_end_ = 0;
  slots_.Clear();
}

std::optional<ClassInfo> CImage::Class(uint32_t class_id) const {
  const size_t at = 15 + 2 * static_cast<size_t>(class_id);
  if (class_id > 15 || at + 2 > size_) return std::nullopt;
  return ClassInfo{bytes_[at], bytes_[at + 1]};
}

std::optional<std::string_view> CImage::StringAt(uint32_t k) const {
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
