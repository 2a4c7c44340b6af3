// The Java section's reader and writer.
#include "vm/java_section.h"

#include <algorithm>
#include <cstring>

#include "vm/image.h"

namespace vm {
namespace {

// Turns the tail of an image into a JavaSection and back into bytes. Reading locates the section
// through the file's last four bytes, then walks it once, front to back, with a cursor whose first
// failed read makes later ones return zero or an empty list, so a single check at the end covers
// the reads not tested on the way. Counts found in the bytes must match the image's own tables, or
// the whole result is nullopt. Writing emits the same fields in the same order, low byte first.
constexpr char kSectionMark[4] = {'J', 'N', 'U', 'M'};
constexpr size_t kTrailerBytes = 4;

// Reads forward from a start, never past end; any read that would fails the whole cursor.
class Cursor {
 public:
  // Needs at <= end, because Has subtracts the two as unsigned values.
  Cursor(const uint8_t* bytes, size_t at, size_t end) : bytes_(bytes), at_(at), end_(end) {}

  bool ok() const { return ok_; }
  size_t at() const { return at_; }
  bool Has(size_t n) {
    // Comparing the bytes left, rather than at_ + n, cannot overflow for a large n.
    if (!ok_ || end_ - at_ < n) ok_ = false;
    return ok_;
  }
  uint8_t U8() {
    if (!Has(1)) return 0;
    return bytes_[at_++];
  }
  uint16_t U16() {
    if (!Has(2)) return 0;
    const uint16_t v = static_cast<uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
    at_ += 2;
    return v;
  }
  uint32_t U32() {
    if (!Has(4)) return 0;
    uint32_t v = 0;
    // Starts at the highest byte: 78 56 34 12 reads as 0x12345678.
    for (int i = 3; i >= 0; --i)
      v = v << 8 | bytes_[at_ + static_cast<size_t>(i)];
    at_ += 4;
    return v;
  }
  // Ten bits take 2 bytes, the last masked with 3. Zero bits take none, and the remainder test
  // then keeps back() off an empty vector. On failure the list has count 0, whatever was asked
  // for.
  BitList Bits(uint32_t count) {
    BitList list;
    const size_t n = (size_t{count} + 7) / 8;
    if (!Has(n)) return list;
    list.count = count;
    list.bytes.assign(bytes_ + at_, bytes_ + at_ + n);
    // Bits past the count are not part of the list: cleared, so equal lists compare equal.
    if (count % 8 != 0) list.bytes.back() &= static_cast<uint8_t>((1u << (count % 8)) - 1);
    at_ += n;
    return list;
  }
  void Fail() { ok_ = false; }

 private:
  const uint8_t* bytes_;
  size_t at_;
  size_t end_;
  bool ok_ = true;
};

// Keeps only the low 8 bits, which lets Put16 and Put32 pass their value on unmasked.
void Put8(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
}
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  Put8(out, v);
  Put8(out, v >> 8);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v);
  Put16(out, v >> 16);
}
void PutBits(std::vector<uint8_t>& out, const BitList& bits) {
  const size_t n = (size_t{bits.count} + 7) / 8;
  // A list with fewer bytes than its count needs is filled up with zeros, so the length written
  // follows from the count alone.
  for (size_t i = 0; i < n; ++i)
    Put8(out, i < bits.bytes.size() ? bits.bytes[i] : 0);
}

// Relies on kWide being the highest ResultKind and the values having no gaps.
bool ValidResult(uint8_t kind) {
  return kind <= static_cast<uint8_t>(ResultKind::kWide);
}

}  // namespace

NumberModel NumberModelOf(const uint8_t* bytes, size_t size) {
  // The size test comes before bytes 3 and 4 are read.
  if (OriginOf(bytes, size) != ImageOrigin::kJava || size < 5) return NumberModel::kDevice;
  // The extended form (image.h) is only ever made with Java's numbers.
  return (bytes[3] == kJavaNumbersFormat[0] && bytes[4] == kJavaNumbersFormat[1]) ||
                 FormOf(bytes, size) == ImageForm::kExtended
             ? NumberModel::kJava
             : NumberModel::kDevice;
}

std::optional<size_t> JavaSectionOffset(const uint8_t* bytes, size_t size) {
  if (size < kTrailerBytes) return std::nullopt;
  Cursor trailer(bytes, size - kTrailerBytes, size);
  const size_t offset = trailer.U32();
  // At least one byte must lie between the offset and the trailer: in a 100-byte file, 95 passes
  // and 96 does not. This also gives the reader's cursor a start below its end.
  if (offset >= size - kTrailerBytes) return std::nullopt;
  return offset;
}

std::optional<JavaSection> ReadJavaSection(const uint8_t* bytes, size_t size,
                                           const ImageTables& tables) {
  const std::optional<size_t> offset = JavaSectionOffset(bytes, size);
  if (!offset) return std::nullopt;
  Cursor in(bytes, *offset, size - kTrailerBytes);
  if (!in.Has(sizeof kSectionMark) ||
      std::memcmp(bytes + in.at(), kSectionMark, sizeof kSectionMark) != 0) {
    return std::nullopt;
  }
  for (size_t i = 0; i < sizeof kSectionMark; ++i)
    in.U8();

  JavaSection section;
  const uint16_t number_count = in.U16();
  // Checked before reserve, so a count the file cannot hold allocates nothing.
  if (!in.Has(size_t{number_count} * 4)) return std::nullopt;
  section.numbers.reserve(number_count);
  for (uint16_t i = 0; i < number_count; ++i)
    section.numbers.push_back(in.U32());

  section.static_references = in.Bits(in.U16());

  // A failed read gives 0, which can match an empty table; the final ok() test still rejects it.
  const uint32_t class_count = tables.wide_classes ? in.U16() : in.U8();
  if (class_count != tables.field_counts.size()) return std::nullopt;
  for (uint32_t c = 0; c < class_count && in.ok(); ++c) {
    const uint32_t fields = tables.wide_classes ? in.U16() : in.U8();
    if (fields != tables.field_counts[c]) return std::nullopt;
    section.field_references.push_back(in.Bits(fields));
  }

  // The section stores no method count, so the method table sets the number of entries. A negative
  // argument count is refused before the cast would make it huge.
  for (const int16_t args : tables.method_args) {
    const uint8_t result = in.U8();
    if (!ValidResult(result) || args < 0) return std::nullopt;
    CallSignature signature;
    signature.result = static_cast<ResultKind>(result);
    signature.references = in.Bits(static_cast<uint32_t>(args));
    section.methods.push_back(std::move(signature));
  }

  const uint16_t native_count = in.U16();
  for (uint16_t i = 0; i < native_count && in.ok(); ++i) {
    const uint16_t reference = in.U16();
    CallSignature signature;
    signature.references = in.Bits(in.U8());
    const uint8_t result = in.U8();
    // The lowest reference accepted is 0x1000. A failed read yields 0 and is refused here too.
    if (!ValidResult(result) || (reference >> 8) < 16) return std::nullopt;
    signature.result = static_cast<ResultKind>(result);
    // A second signature for the same reference makes the section invalid.
    if (!section.natives.emplace(reference, std::move(signature)).second) return std::nullopt;
  }
  // The section fills the file up to its trailer exactly.
  if (!in.ok() || in.at() != size - kTrailerBytes) return std::nullopt;
  return section;
}

// The reader must be given the same wide_classes, or it misreads the counts. Without it, the class
// count and each field count have one byte, so they must not exceed 255.
std::vector<uint8_t> WriteJavaSection(const JavaSection& section, bool wide_classes) {
  std::vector<uint8_t> out(kSectionMark, kSectionMark + sizeof kSectionMark);
  Put16(out, static_cast<uint32_t>(section.numbers.size()));
  for (const uint32_t word : section.numbers)
    Put32(out, word);
  Put16(out, section.static_references.count);
  PutBits(out, section.static_references);
  const auto put_count = wide_classes ? Put16 : Put8;
  put_count(out, static_cast<uint32_t>(section.field_references.size()));
  for (const BitList& fields : section.field_references) {
    put_count(out, fields.count);
    PutBits(out, fields);
  }
  // Entries must be in method table order, one per method, since nothing written here numbers
  // them.
  for (const CallSignature& method : section.methods) {
    Put8(out, static_cast<uint32_t>(method.result));
    PutBits(out, method.references);
  }
  Put16(out, static_cast<uint32_t>(section.natives.size()));
  // In reference order, so that one section always makes the same bytes.
  std::vector<uint16_t> references;
  for (const auto& [reference, signature] : section.natives)
    references.push_back(reference);
  std::sort(references.begin(), references.end());
  for (const uint16_t reference : references) {
    const CallSignature& signature = section.natives.at(reference);
    Put16(out, reference);
    Put8(out, signature.references.count);
    PutBits(out, signature.references);
    Put8(out, static_cast<uint32_t>(signature.result));
  }
  return out;
}

}  // namespace vm
