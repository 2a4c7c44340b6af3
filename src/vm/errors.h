// Fatal VM errors and the console. A fatal error is an exception that nothing inside the machine
// catches; it carries a constant text, an unsupported opcode, or (for a broken heap walk) a
// number.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace vm {

// The fixed error table; RaiseError takes an index into it.
enum class ErrorIndex : uint8_t {
  kIllegalChunkSize = 0,
  kHeapCorrupted = 1,
  kHeapOutOfMemory = 2,
  kChunkDoesNotExist = 3,
  kOutOfStackMemory = 4,
  kStackUnderrun = 5,
  kIllegalArrayType = 6,
  kUnknownNativeMethod = 7,
  kUnknownNativeClass = 8,
  kInvalidImage = 9,
  kWrongImageVersion = 10,
  kIllegalReference = 11,
  kUnsupportedOpcode = 12,
  kDivisionByZero = 13,
  kStackCorrupted = 14,
};

std::string_view ErrorText(ErrorIndex index);

class FatalError : public std::exception {
 public:
  enum class Kind : uint8_t { Text, Opcode, Number };

  static FatalError Text(const char* text) { return FatalError(Kind::Text, text, 0); }
  // An error of the fixed table: the run's console gets "Zorvik error: TEXT" when it ends.
  static FatalError Table(const char* text) {
    FatalError error(Kind::Text, text, 0);
    error.console_line_ = true;
    return error;
  }
  // A text made when the error happens (one that names a place), kept alive by the error and
  // its copies rather than by a static buffer that another run could overwrite.
  static FatalError OwnedText(std::string text) {
    auto owned = std::make_shared<const std::string>(std::move(text));
    FatalError error(Kind::Text, owned->c_str(), 0);
    error.owned_ = std::move(owned);
    return error;
  }
  // A table error with what is known of it ("null reference reaching field 2"): the table's text
  // stays the first part of what the user is shown, so anything matching it still matches.
  static FatalError Detailed(const char* text, std::string detail, int reached_method = -1) {
    FatalError error = Table(text);
    error.detail_ = std::make_shared<const std::string>(std::move(detail));
    error.reached_method_ = reached_method;
    return error;
  }
  static FatalError Opcode(uint8_t opcode) { return FatalError(Kind::Opcode, nullptr, opcode); }
  static FatalError Number(uint32_t number) { return FatalError(Kind::Number, nullptr, number); }

  Kind kind() const { return kind_; }
  // The payload text (Text kind), exactly as raised, line end included where it has one.
  const char* text() const { return text_; }
  uint32_t number() const { return number_; }  // the opcode or the number
  // The console line that goes with a table error, else empty.
  std::string ConsoleLine() const;
  // What the user is shown: the payload in words, without a trailing line end, then ": " and
  // the detail when there is one. A detail that names a method reached through null names it
  // `method_name` when given, else "method N".
  std::string Describe(std::string_view method_name = {}) const;
  // The payload in words alone, without the detail.
  std::string Headline() const;
  // The detail alone, "" when there is none.
  std::string Detail(std::string_view method_name = {}) const;
  // The method that a null receiver was called for, -1 when the error is not such a call.
  int ReachedMethod() const { return reached_method_; }
  const char* what() const noexcept override { return text_ ? text_ : "fatal VM error"; }

 private:
  FatalError(Kind kind, const char* text, uint32_t number)
      : kind_(kind), text_(text), number_(number) {}
  Kind kind_;
  const char* text_;
  uint32_t number_;
  bool console_line_ = false;
  int reached_method_ = -1;
  std::shared_ptr<const std::string> owned_;
  // The detail; a "%m" in it stands for the reached method's name.
  std::shared_ptr<const std::string> detail_;
};

// Throws the table text, with "Zorvik error: %s\n" for the run's console.
[[noreturn]] void RaiseError(ErrorIndex index);
[[noreturn]] void RaiseText(const char* text);  // throws a text payload, no console line
// "VM: illegal reference" with what is known after it; the console line is the table's.
// `detail` may hold "%m" for the name of `reached_method`.
[[noreturn]] void RaiseIllegalReference(std::string detail, int reached_method = -1);

}  // namespace vm
