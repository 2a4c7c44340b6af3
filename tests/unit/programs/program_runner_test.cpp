// Runs every assembly program under tests/programs as a test of its own and compares what it
// printed with the expectations written in its comments:
//
//   ; expect: TEXT            a line of standard output (the console), in order
//   ; expect-stderr: TEXT     a line of standard error (a message box is "[CAPTION] TEXT")
//   ; expect-status: N        the run's exit status (0 when not given)
//   ; expect-print-boxes      also compare the "[ZvPrint] ..." boxes of the print stream, which
//                             are otherwise left out of the stderr comparison: they repeat what
//                             the program prints
//
// Standard output and the exit status are always compared; standard error too, so a program
// without expect-stderr lines must show no other message box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "asm/assembler.h"
#include "asm/syntax.h"
#include "support/program_files.h"
#include "support/run_capture.h"

namespace {

constexpr std::string_view kPrintBoxPrefix = "[ZvPrint] ";

struct Expectations {
  std::string out;
  std::string err;
  int status = 0;
  bool print_boxes = false;
};

Expectations ReadExpectations(const std::string& source) {
  Expectations e;
  size_t start = 0;
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    std::string_view line(source.data() + start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t comment = tools::asm_syntax::CommentStart(line);
    if (comment == std::string_view::npos) continue;
    std::string_view text = line.substr(comment + 1);
    while (!text.empty() && text.front() == ' ')
      text.remove_prefix(1);
    auto value = [&](std::string_view key, std::string& into) {
      if (!text.starts_with(key)) return false;
      text.remove_prefix(key.size());
      if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
      into.append(text).push_back('\n');
      return true;
    };
    std::string status;
    if (value("expect:", e.out) || value("expect-stderr:", e.err)) continue;
    if (value("expect-status:", status)) {
      e.status = std::stoi(status);
    } else if (text.starts_with("expect-print-boxes")) {
      e.print_boxes = true;
    }
  }
  return e;
}

std::string WithoutPrintBoxes(const std::string& lines) {
  std::string kept;
  size_t start = 0;
  while (start < lines.size()) {
    const size_t end = std::min(lines.find('\n', start), lines.size() - 1);
    const std::string_view line(lines.data() + start, end + 1 - start);
    if (!line.starts_with(kPrintBoxPrefix)) kept.append(line);
    start = end + 1;
  }
  return kept;
}

class Programs : public testing::TestWithParam<std::filesystem::path> {};

TEST_P(Programs, PrintWhatTheyExpect) {
  const std::string source = testing_support::ReadFile(testing_support::ProgramsDir() / GetParam());
  const Expectations expected = ReadExpectations(source);
  std::vector<uint8_t> image;
  try {
    image = tools::Assemble(source);
  } catch (const tools::AsmError& e) {
    FAIL() << GetParam().string() << ": " << e.what();
  }
  // A program's pictures lie beside it.
  const auto path = testing_support::ProgramsDir() / GetParam();
  const testing_support::RunOutput run = testing_support::RunBytes(image, path.parent_path());
  EXPECT_EQ(run.out, expected.out) << "standard output";
  EXPECT_EQ(expected.print_boxes ? run.err : WithoutPrintBoxes(run.err), expected.err)
      << "standard error";
  EXPECT_EQ(run.status, expected.status) << "exit status";
}

std::string TestName(const testing::TestParamInfo<std::filesystem::path>& info) {
  std::string name = std::filesystem::path(info.param).replace_extension().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Programs, Programs, testing::ValuesIn(testing_support::ProgramFiles()),
                         TestName);

}  // namespace
