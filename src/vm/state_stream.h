// The byte streams that a saved state is written to and read from: little-endian fields, one
// after the other, with nothing in between. The reader never reads past its bytes: a read beyond
// the end, or a value that a loader refuses (Fail), leaves the reader failed, and every read after
// that yields zeros, so a loader checks Ok() once at the end of a section instead of after every
// field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vm {

class StateWriter {
 public:
  StateWriter() = default;
  // Writes into the memory of a vector no longer needed.
  explicit StateWriter(std::vector<uint8_t> reuse) : bytes_(std::move(reuse)) { bytes_.clear(); }

  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v) { Put(&v, sizeof v); }
  void U32(uint32_t v) { Put(&v, sizeof v); }
  void U64(uint64_t v) { Put(&v, sizeof v); }
  void F32(float v) { Put(&v, sizeof v); }
  void Bool(bool v) { U8(v ? 1 : 0); }
  // A count, then the bytes.
  void Blob(std::span<const uint8_t> bytes) {
    U32(static_cast<uint32_t>(bytes.size()));
    Put(bytes.data(), bytes.size());
  }
  void Raw(const void* data, size_t size) { Put(data, size); }
  // Room for a word written later (a section's length).
  size_t Reserve32() {
    const size_t at = bytes_.size();
    U32(0);
    return at;
  }
  void Patch32(size_t at, uint32_t v) { std::memcpy(bytes_.data() + at, &v, sizeof v); }

  size_t Size() const { return bytes_.size(); }
  std::vector<uint8_t>& Bytes() { return bytes_; }
  void ReserveBytes(size_t n) { bytes_.reserve(n); }

 private:
  void Put(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }

  std::vector<uint8_t> bytes_;
};

class StateReader {
 public:
  explicit StateReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint8_t U8() { return Read<uint8_t>(); }
  uint16_t U16() { return Read<uint16_t>(); }
  uint32_t U32() { return Read<uint32_t>(); }
  uint64_t U64() { return Read<uint64_t>(); }
  float F32() { return Read<float>(); }
  // Anything but 0 or 1 is refused.
  bool Bool() {
    const uint8_t v = U8();
    if (v > 1) Fail("a flag is neither 0 nor 1");
    return v == 1;
  }
  // A count and that many bytes; nothing when the count exceeds max or the bytes left.
  std::span<const uint8_t> Blob(size_t max) {
    const uint32_t n = U32();
    if (n > max) {
      Fail("a block is larger than it can be");
      return {};
    }
    return Take(n);
  }
  // The next n bytes, or nothing (and failed) when fewer are left.
  std::span<const uint8_t> Take(size_t n) {
    if (!ok_ || n > bytes_.size() - at_) {
      Fail("the state ends early");
      return {};
    }
    const auto span = bytes_.subspan(at_, n);
    at_ += n;
    return span;
  }
  void Raw(void* data, size_t size) { Get(data, size); }

  // The first reason a read went wrong is kept.
  void Fail(const std::string& why) {
    if (ok_) error_ = why;
    ok_ = false;
  }
  bool Ok() const { return ok_; }
  const std::string& Error() const { return error_; }
  bool AtEnd() const { return at_ == bytes_.size(); }
  size_t Left() const { return bytes_.size() - at_; }

 private:
  template <typename T>
  T Read() {
    T v{};
    Get(&v, sizeof v);
    return v;
  }
  void Get(void* data, size_t size) {
    const auto span = Take(size);
    if (span.empty()) {
      std::memset(data, 0, size);
      return;
    }
    std::memcpy(data, span.data(), size);
  }

  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  bool ok_ = true;
  std::string error_;
};

}  // namespace vm
