// Program image reader: the inverse of the writer for the layouts the writer makes. Every count
// the format leaves unstated (classes, strings, code lengths) is taken from where the writer puts
// the next table; the result is accepted only if writing it again gives the same bytes.
#include "image/image_reader.h"

#include "vm/errors.h"
#include "vm/image.h"

namespace tools {
namespace {

// Size of the device form's header: five magic bytes, the method count at 5, the main method at 6,
// the interface, string and method table offsets at 8, 10 and 12, and the reserved words at 14.
// The class table follows at once, at byte 15.
constexpr size_t kHeaderSize = 15;
constexpr size_t kMethodEntrySize = 8;

// Rounds up to a multiple of 4: 45 gives 48, and 48 stays 48.
size_t AlignUp4(size_t n) {
  return (n + 3) & ~size_t{3};
}

// Bounds-checked little-endian reads over the image.
class Cursor {
 public:
  explicit Cursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  // Compares by subtraction because at + n could wrap for huge values; the first test keeps the
  // subtraction from going below zero. With n = 0 a position equal to the size passes, so a table
  // may be empty at the very end.
  bool Has(size_t at, size_t n) const { return at <= bytes_.size() && n <= bytes_.size() - at; }
  std::optional<uint16_t> U16(size_t at) const {
    if (!Has(at, 2)) return std::nullopt;
    return uint16_t(bytes_[at] | (bytes_[at + 1] << 8));
  }
  uint8_t U8(size_t at) const { return bytes_[at]; }  // the caller has checked Has(at, 1)
  size_t Size() const { return bytes_.size(); }

 private:
  std::span<const uint8_t> bytes_;
};

// Reads the nested counted lists from pos and leaves pos just past the last entry, which ReadImage
// then compares with the string table's offset. On false, pos and groups stay half advanced, so
// the caller has to drop both.
bool ReadGroups(const Cursor& in, size_t& pos, std::vector<InterfaceGroup>& groups) {
  auto next = [&](uint16_t& value) {
    const auto v = in.U16(pos);
    if (!v) return false;
    value = *v;
    pos += 2;
    return true;
  };
  uint16_t group_count = 0;
  if (!next(group_count)) return false;
  for (uint16_t g = 0; g < group_count; ++g) {
    InterfaceGroup& group = groups.emplace_back();
    uint16_t subgroup_count = 0;
    if (!next(group.tag) || !next(subgroup_count)) return false;
    for (uint16_t s = 0; s < subgroup_count; ++s) {
      InterfaceSubgroup& subgroup = group.subgroups.emplace_back();
      uint16_t entry_count = 0;
      if (!next(subgroup.tag) || !next(entry_count)) return false;
      for (uint16_t e = 0; e < entry_count; ++e) {
        InterfaceEntry& entry = subgroup.entries.emplace_back();
        if (!next(entry.key) || !next(entry.method)) return false;
      }
    }
  }
  return true;
}

bool ReadStrings(const Cursor& in, size_t table, size_t end, std::vector<std::string>& strings) {
  if (end < table) return false;
  // The first string starts right after the offset table, so its offset is twice the number of
  // strings: a first offset of 6 means three. Without strings only alignment zeros lie here, and
  // both they and a gap under two bytes give 0. Reading through the optional relies on the caller
  // having checked that end lies inside the image.
  const size_t count = end - table >= 2 ? *in.U16(table) / 2 : 0;
  size_t pos = table + 2 * count;
  if (pos > end) return false;
  for (size_t k = 0; k < count; ++k) {
    // Strings have to lie back to back in table order, as the writer puts them; a gap, an overlap
    // or a shared string is refused.
    if (*in.U16(table + 2 * k) != pos - table) return false;
    std::string& s = strings.emplace_back();
    while (pos < end && in.U8(pos) != 0)
      s.push_back(char(in.U8(pos++)));
    // The text ran up to the method table without its terminating zero.
    if (pos == end) return false;
    ++pos;
  }
  // Only alignment may separate the last string from the method table: strings that stop at 45
  // need the table at 48.
  return AlignUp4(pos) == end;
}

// Does no bounds check; the caller must know that four bytes exist at this position.
uint32_t U32(std::span<const uint8_t> b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
         uint32_t{b[at + 3]} << 24;
}

// Splits the code after a method table into methods: each runs to the next one's start, less
// the zero bytes that aligned it.
bool ReadCode(std::span<const uint8_t> bytes, const std::vector<size_t>& starts, size_t code_end,
              ReadImageResult& result) {
  for (size_t m = 0; m < starts.size(); ++m) {
    const bool last = m + 1 == starts.size();
    const size_t end = last ? code_end : starts[m + 1];
    // Code must lie in method order, and the last start may not pass code_end, or the length below
    // would wrap.
    if (starts[m] > end) return false;
    size_t length = end - starts[m];
    // Drops a zero only while the shorter code would still be padded up to the same next start, so
    // at most three go. With code from 40, the next at 48 and zeros from 44 to 47, it stops at
    // length 5, since code ending at 44 would need no padding. The last method keeps its zeros,
    // because no alignment follows it.
    while (!last && length > 0 && bytes[starts[m] + length - 1] == 0 &&
           AlignUp4(starts[m] + length - 1) == end) {
      --length;
    }
    // The methods must already be in the image, one for each start, before this is called.
    result.image.methods[m].code.assign(bytes.begin() + starts[m],
                                        bytes.begin() + starts[m] + length);
    result.trailing_zeros.push_back(end - starts[m] - length);
  }
  return true;
}

// The extended form: its counts are in the header, so only the code lengths and the strings'
// texts are taken from where the next part starts.
std::optional<ReadImageResult> ReadExtended(std::span<const uint8_t> bytes) {
  vm::CImage loaded;
  try {
    loaded.Load(bytes.data(), bytes.size());  // every table inside the file, every index valid
  } catch (const vm::FatalError&) {
    return std::nullopt;
  }
  ReadImageResult result;
  ImageDef& image = result.image;
  for (size_t i = 0; i < image.magic.size(); ++i)
    image.magic[i] = bytes[i];
  image.reserved_words = bytes[5];
  image.main_method = loaded.MainMethod();
  image.heap_bytes = loaded.HeapBytes();
  for (size_t c = 0; c < loaded.ClassCount(); ++c)
    image.classes.push_back(
        {loaded.Class(uint32_t(c))->superclass, loaded.Class(uint32_t(c))->field_count});
  // Byte 24 holds the interface table's offset. U32 checks nothing, so this has to come after Load
  // has accepted the bytes.
  size_t pos = U32(bytes, 24);
  if (!ReadGroups(Cursor(bytes), pos, image.groups)) return std::nullopt;
  for (uint32_t k = 0;; ++k) {
    const auto text = loaded.StringAt(k);
    if (!text) break;
    image.strings.emplace_back(*text);
  }
  std::vector<size_t> starts;
  for (size_t m = 0; m < loaded.MethodCount(); ++m) {
    const vm::MethodInfo& info = loaded.Method(m);
    MethodDef def;
    def.id = info.id;
    def.class_id = info.class_id;
    def.flags = info.flags;
    def.args = info.args;
    def.locals = info.locals;
    // ReadCode takes each length from the next start, so code stored out of method order can't be
    // split.
    if (!starts.empty() && info.code < starts.back()) return std::nullopt;
    starts.push_back(info.code);
    image.methods.push_back(std::move(def));
  }
  if (!ReadCode(bytes, starts, loaded.CodeEnd(), result)) return std::nullopt;
  image.java = loaded.Java();
  try {
    // Also catches what was not copied into the parts: the writer leaves header bytes 6 and 7
    // zero, so an image with another value there differs and is refused.
    if (WriteImage(image) != std::vector<uint8_t>(bytes.begin(), bytes.end())) return std::nullopt;
  } catch (const ImageError&) {
    return std::nullopt;
  }
  return result;
}

}  // namespace

std::optional<ReadImageResult> ReadImage(std::span<const uint8_t> bytes) {
  if (vm::FormOf(bytes.data(), bytes.size()) == vm::ImageForm::kExtended) {
    return ReadExtended(bytes);
  }
  const Cursor in(bytes);
  if (bytes.size() < kHeaderSize) return std::nullopt;
  ReadImageResult result;
  ImageDef& image = result.image;
  for (size_t i = 0; i < image.magic.size(); ++i)
    image.magic[i] = bytes[i];
  const size_t method_count = bytes[5];
  image.main_method = *in.U16(6);
  const size_t interfaces = *in.U16(8), strings = *in.U16(10), methods = *in.U16(12);
  image.reserved_words = bytes[14];

  // The class table fills the gap from the header to the interface table at two bytes a class, so
  // that offset must be odd and from 15 to 47. An offset of 21 means three classes.
  if (interfaces < kHeaderSize || (interfaces - kHeaderSize) % 2 != 0 ||
      (interfaces - kHeaderSize) / 2 > 16 || !in.Has(kHeaderSize, interfaces - kHeaderSize)) {
    return std::nullopt;
  }
  for (size_t at = kHeaderSize; at < interfaces; at += 2) {
    image.classes.push_back(ClassDef{bytes[at], bytes[at + 1]});
  }
  size_t pos = interfaces;
  // The interface table states its own counts, so it must end exactly where the string table
  // begins.
  if (!ReadGroups(in, pos, image.groups) || pos != strings) return std::nullopt;
  if (!in.Has(strings, 0) || !in.Has(methods, 0) ||
      !ReadStrings(in, strings, methods, image.strings)) {
    return std::nullopt;
  }

  if (!in.Has(methods, method_count * kMethodEntrySize)) return std::nullopt;
  // The code of a Java-model image ends where its Java section starts.
  size_t code_end = bytes.size();
  if (vm::NumberModelOf(bytes.data(), bytes.size()) == vm::NumberModel::kJava) {
    const std::optional<size_t> section = vm::JavaSectionOffset(bytes.data(), bytes.size());
    if (!section) return std::nullopt;
    code_end = *section;
  }
  std::vector<size_t> starts;
  for (size_t m = 0; m < method_count; ++m) {
    const size_t entry = methods + kMethodEntrySize * m;
    // A code offset counts from its own entry, not from the table or the image: an entry at 56
    // that holds 16 puts the code at 72.
    const size_t start = entry + *in.U16(entry);
    // Equal starts are allowed, as a method with no code shares its start with the next one.
    if (start > code_end || (!starts.empty() && start < starts.back())) return std::nullopt;
    starts.push_back(start);
  }
  for (size_t m = 0; m < method_count; ++m) {
    const size_t entry = methods + kMethodEntrySize * m;
    MethodDef def;
    def.id = bytes[entry + 2];
    def.class_id = bytes[entry + 3];
    def.flags = bytes[entry + 4];
    // The word counts are signed bytes: 0xFF reads as -1, and the writer's range check from -128
    // to 127 matches this.
    def.args = int8_t(bytes[entry + 5]);
    def.locals = int8_t(bytes[entry + 6]);
    def.spare = bytes[entry + 7];
    image.methods.push_back(std::move(def));
  }
  if (!ReadCode(bytes, starts, code_end, result)) return std::nullopt;
  // Differs only when a Java section was found. The section is read last because its reader is
  // given the argument counts and field counts of the methods and classes read above.
  if (code_end != bytes.size()) {
    std::vector<int16_t> args;
    for (const MethodDef& m : image.methods)
      args.push_back(m.args);
    std::vector<uint16_t> field_counts;
    for (const ClassDef& c : image.classes)
      field_counts.push_back(c.field_count);
    image.java =
        vm::ReadJavaSection(bytes.data(), bytes.size(), vm::ImageTables{args, field_counts});
    if (!image.java) return std::nullopt;
  }
  try {
    // Refuses whatever the checks above let through but the writer would not produce, such as
    // nonzero padding or a gap between the method table and the first code.
    if (WriteImage(image) != std::vector<uint8_t>(bytes.begin(), bytes.end())) return std::nullopt;
  } catch (const ImageError&) {
    return std::nullopt;
  }
  return result;
}

}  // namespace tools
