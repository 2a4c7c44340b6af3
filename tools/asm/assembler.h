// The assembler: program images written as text (the language is described in
// docs/assembly.md) become the bytes that the runtime loads.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// An error in the source; line is 1-based, or 0 for a fault of the image as a whole.
class AsmError : public std::runtime_error {
 public:
  AsmError(int line, const std::string& message);
  int line() const { return line_; }
  const std::string& message() const { return message_; }

 private:
  int line_;
  std::string message_;
};

// Throws AsmError for the first fault found.
std::vector<uint8_t> Assemble(std::string_view source);

}  // namespace tools
