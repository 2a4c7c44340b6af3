// What a program prints reaches standard output in UTF-8, whatever the 8-bit texts of its image:
// a device image's are Windows-1252, a program built from Java's Latin-1. The two differ only in
// the bytes 0x80 to 0x9F (0x80 is the euro sign in one, a control character in the other).
#include <gtest/gtest.h>

#include <string>

#include "support/zorvik_process.h"

namespace {

using testing_support::RunZorvik;
using testing_support::ScratchFolder;

TEST(ConsoleText, LeavesInUtf8) {
  const struct {
    const char* origin;
    const char* out;
  } cases[] = {
      {"device", "caf\xC3\xA9 \xE2\x82\xAC \xC3\xBF ok\n"},
      {"java", "caf\xC3\xA9 \xC2\x80 \xC3\xBF ok\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    ScratchFolder dir;
    // The console alone: println(text) of a Java image with System.out's null receiver.
    const std::string image =
        dir.Assemble("texts", std::string(".origin ") + c.origin +
                                  "\n"
                                  ".class Main\n"
                                  ".string text \"caf\\xE9 \\x80 \\xFF ok\"\n"
                                  ".method main class=Main id=0 args=0 locals=0\n"
                                  "    aconst_null\n"
                                  "    ldc text\n"
                                  "    invokevirtual native 18:1\n"
                                  "    return\n");
    const auto run = RunZorvik({"run", "--headless", image});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
}

}  // namespace
