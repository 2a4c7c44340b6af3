// Deltas as XORed runs, compressed with zlib at its fastest level.
#include "machine/byte_delta.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace zorvik {
namespace {

// Equal stretches are skipped a block at a time, which is what makes a delta of two versions
// that barely differ cost hardly more than a memcmp of them.
constexpr size_t kBlock = 256;
// The scan advances in these steps from offset 0, so each run starts at a multiple of 8.
constexpr size_t kWord = 8;
// A gap of fewer than four equal words does not end a run.
constexpr size_t kGap = 4 * kWord;

}  // namespace

std::vector<uint8_t> MakeDelta(std::span<const uint8_t> from, std::span<const uint8_t> to) {
  const size_t length = std::max(from.size(), to.size());
  const size_t common = std::min(from.size(), to.size());
  const auto byte_at = [](std::span<const uint8_t> v, size_t i) -> uint8_t {
    return i < v.size() ? v[i] : 0;
  };
  const auto words_differ = [&](size_t i) {
    // Past the shorter input the bytes count as zeros, so a tail of zeros is equal and gets no
    // run.
    if (i + kWord <= common) return std::memcmp(from.data() + i, to.data() + i, kWord) != 0;
    for (size_t k = i; k < std::min(i + kWord, length); ++k)
      if (byte_at(from, k) != byte_at(to, k)) return true;
    return false;
  };
  std::vector<uint8_t> runs;
  const auto put32 = [&runs](uint32_t v) {
    runs.insert(runs.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4);
  };
  size_t i = 0;
  while (i < length) {
    if (i + kBlock <= common && std::memcmp(from.data() + i, to.data() + i, kBlock) == 0) {
      i += kBlock;
      continue;
    }
    if (!words_differ(i)) {
      i += kWord;
      continue;
    }
    const size_t start = i;
    size_t end = std::min(i + kWord, length);
    // Raising end also moves this loop's limit. If the words at 0 and 32 differ, end is 8 and j
    // reaches 32, below 40, so the three equal words between join the run as zeros. With the
    // second difference at 40 instead, the loop stops and a new run starts there.
    for (size_t j = end; j < length && j < end + kGap; j += kWord) {
      if (words_differ(j)) end = std::min(j + kWord, length);
    }
    put32(static_cast<uint32_t>(start));
    put32(static_cast<uint32_t>(end - start));
    for (size_t k = start; k < end; ++k)
      runs.push_back(byte_at(from, k) ^ byte_at(to, k));
    i = end;
  }

  // The two lengths stay uncompressed in front, because ApplyDelta needs the second to size its
  // buffer before unpacking. compressBound covers the worst case, runs that do not shrink.
  std::vector<uint8_t> out(8 + compressBound(static_cast<uLong>(runs.size())));
  const auto to_length = static_cast<uint32_t>(to.size());
  const auto runs_length = static_cast<uint32_t>(runs.size());
  std::memcpy(out.data(), &to_length, 4);
  std::memcpy(out.data() + 4, &runs_length, 4);
  uLongf packed = static_cast<uLongf>(out.size() - 8);
  compress2(out.data() + 8, &packed, runs.data(), static_cast<uLong>(runs.size()), 1);
  out.resize(8 + packed);
  out.shrink_to_fit();
  return out;
}

void ApplyDelta(std::vector<uint8_t>& bytes, std::span<const uint8_t> delta) {
  uint32_t to_length = 0, runs_length = 0;
  std::memcpy(&to_length, delta.data(), 4);
  std::memcpy(&runs_length, delta.data() + 4, 4);
  std::vector<uint8_t> runs(runs_length);
  uLongf produced = runs_length;
  uncompress(runs.data(), &produced, delta.data() + 8, static_cast<uLong>(delta.size() - 8));
  // Growing first gives runs past the old end zeros to XOR with. Nothing is cut yet, because runs
  // can lie past to_length: going from 100 bytes to 40, they may reach offset 99, and the last
  // resize drops that tail.
  bytes.resize(std::max<size_t>(to_length, bytes.size()), 0);
  for (size_t at = 0; at + 8 <= runs.size();) {
    uint32_t start = 0, count = 0;
    std::memcpy(&start, runs.data() + at, 4);
    std::memcpy(&count, runs.data() + at + 4, 4);
    at += 8;
    for (uint32_t k = 0; k < count; ++k)
      bytes[start + k] ^= runs[at + k];
    at += count;
  }
  bytes.resize(to_length);
}

}  // namespace zorvik
