// The error table and the fatal-error exception's texts.
#include "vm/errors.h"

#include <array>
#include <cstdio>

namespace vm {
namespace {

// Indexed by the numeric value of ErrorIndex, so the order here must match the enum. The entries
// are string literals, which lets a FatalError keep a bare pointer to one.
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

}  // namespace

std::string_view ErrorText(ErrorIndex index) {
  return kErrorTable[static_cast<size_t>(index)];
}

std::string FatalError::Detail(std::string_view method_name) const {
  if (!detail_) return {};
  std::string out = *detail_;
  // Only the first "%m" is replaced. With reached_method_ 7 and no name given, "%m on null"
  // becomes "method 7 on null".
  if (const size_t at = out.find("%m"); at != std::string::npos) {
    out.replace(at, 2,
                method_name.empty() ? "method " + std::to_string(reached_method_)
                                    : std::string(method_name));
  }
  return out;
}

std::string FatalError::Describe(std::string_view method_name) const {
  std::string s = Headline();
  if (detail_) s += ": " + Detail(method_name);
  return s;
}

std::string FatalError::Headline() const {
  switch (kind_) {
    case Kind::Opcode:
      return "VM: unsupported opcode " + std::to_string(number_);
    case Kind::Number:
      // A broken heap walk borrows the table's text: number 12 reads "HEAP: corrupted (12)".
      return std::string(ErrorText(ErrorIndex::kHeapCorrupted)) + " (" + std::to_string(number_) +
             ")";
    case Kind::Text:
      break;
  }
  std::string s = text_;
  // Trims the copy only; text() still returns the line ends as raised.
  while (!s.empty() && s.back() == '\n')
    s.pop_back();
  return s;
}

// Only Table, and Detailed through it, sets console_line_; other errors give an empty string. The
// detail is left out here.
std::string FatalError::ConsoleLine() const {
  return console_line_ ? std::string("Zorvik error: ") + text_ + "\n" : std::string();
}

[[noreturn]] void RaiseError(ErrorIndex index) {
  const char* text = kErrorTable[static_cast<size_t>(index)];
  throw FatalError::Table(text);
}

[[noreturn]] void RaiseIllegalReference(std::string detail, int reached_method) {
  throw FatalError::Detailed(kErrorTable[static_cast<size_t>(ErrorIndex::kIllegalReference)],
                             std::move(detail), reached_method);
}

// The pointer is kept, not copied, so the text must outlive the exception and its copies;
// FatalError::OwnedText suits a text built on the spot.
[[noreturn]] void RaiseText(const char* text) {
  throw FatalError::Text(text);
}

}  // namespace vm
