// The error table, the fatal-error exception's texts and the console sink.
#include "vm/errors.h"

#include <array>
#include <cstdio>
#include <mutex>

namespace vm {
namespace {

constexpr std::array<const char*, 15> kErrorTable = {
    "HEAP: illegal chunk size",
    "HEAP: corrupted",
    "HEAP: out of memory",
    "HEAP: chunk does not exist",
    "HEAP: out of stack memory",
    "HEAP: stack underrun",
    "ARRAY: illegal type",
    "NATIVE: unknown method",
    "NATIVE: unknown class",
    "IMAGE: not a valid program image",
    "IMAGE: wrong program image version",
    "VM: illegal reference",
    "VM: unsupported opcode",
    "VM: division by zero",
    "VM: stack corrupted",
};

std::mutex& ConsoleMutex() {
  static std::mutex m;
  return m;
}

ConsoleSink& Sink() {
  static ConsoleSink sink;
  return sink;
}

}  // namespace

std::string_view ErrorText(ErrorIndex index) {
  return kErrorTable[static_cast<size_t>(index)];
}

std::string FatalError::Describe() const {
  switch (kind_) {
    case Kind::Opcode:
      return "VM: unsupported opcode " + std::to_string(number_);
    case Kind::Number:
      return std::string(ErrorText(ErrorIndex::kHeapCorrupted)) + " (" + std::to_string(number_) +
             ")";
    case Kind::Text:
      break;
  }
  std::string s = text_;
  while (!s.empty() && s.back() == '\n')
    s.pop_back();
  return s;
}

[[noreturn]] void RaiseError(ErrorIndex index) {
  const char* text = kErrorTable[static_cast<size_t>(index)];
  ConsoleWrite(std::string("Zorvik error: ") + text + "\n");
  throw FatalError::Text(text);
}

[[noreturn]] void RaiseText(const char* text) {
  throw FatalError::Text(text);
}

void ConsoleWrite(std::string_view text) {
  std::lock_guard lock(ConsoleMutex());
  if (Sink()) {
    Sink()(text);
  } else {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
}

void SetConsoleSink(ConsoleSink sink) {
  std::lock_guard lock(ConsoleMutex());
  Sink() = std::move(sink);
}

}  // namespace vm
