// Fuzz entry points. Each target file defines one function over arbitrary bytes and names it with
// ZORVIK_FUZZ_TARGET. Built for libFuzzer (ZORVIK_LIBFUZZER) the function becomes the fuzzer's
// LLVMFuzzerTestOneInput; otherwise it joins a table that the corpus replay test walks, so the
// same code runs over the kept corpus in every ordinary build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzz {

using Entry = int (*)(const uint8_t* data, size_t size);

struct Target {
  const char* name;  // also the folder of its corpus: fuzz/corpus/NAME, fuzz/regressions/NAME
  Entry entry;
};

inline std::vector<Target>& Targets() {
  static std::vector<Target> targets;
  return targets;
}

inline bool Register(const char* name, Entry entry) {
  Targets().push_back({name, entry});
  return true;
}

// A property that must hold for every input; a failure is a finding, reported as a crash.
#define FUZZ_CHECK(condition)                                                                 \
  do {                                                                                        \
    if (!(condition)) {                                                                       \
      std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                           \
    }                                                                                         \
  } while (0)

}  // namespace fuzz

#ifdef ZORVIK_LIBFUZZER
#define ZORVIK_FUZZ_TARGET(name, function)                                  \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
    return function(data, size);                                            \
  }
#else
#define ZORVIK_FUZZ_TARGET(name, function)                           \
  [[maybe_unused]] static const bool fuzz_target_registered_##name = \
      ::fuzz::Register(#name, function);
#endif
