// The symbols file of converted programs: what it names, and damaged files taken as none.
#include "vm/symbols.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

TEST(Symbols, NamesClassesMethodsAndLines) {
  Symbols s;
  s.AddClass(0, "Main");
  s.AddClass(2, "Main$Node");
  s.AddMethod(3, "Main.insert", "Main.java");
  s.AddLine(3, 9, 15);
  s.AddLine(3, 0, 14);
  s.AddMethod(4, "Main.<init>", "");
  const auto read = Symbols::Parse(s.Text());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->ClassName(0), "Main");
  EXPECT_EQ(read->ClassName(1), "");
  EXPECT_EQ(read->ClassName(2), "Main$Node");
  EXPECT_EQ(read->ClassName(99), "");
  EXPECT_EQ(read->Describe(3, 0), "Main.insert (Main.java:14)");
  EXPECT_EQ(read->Describe(3, 8), "Main.insert (Main.java:14)");
  EXPECT_EQ(read->Describe(3, 9), "Main.insert (Main.java:15)");
  EXPECT_EQ(read->Describe(3, 500), "Main.insert (Main.java:15)");
  EXPECT_EQ(read->Describe(4, 0), "Main.<init>");
  EXPECT_EQ(read->Describe(7, 12), "method 7 at 12");
}

TEST(Symbols, BelongToTheImageTheyWereWrittenFor) {
  const uint8_t image[] = {'Z', 'V', 'J', 0, 1, 2, 3};
  const uint8_t other[] = {'Z', 'V', 'J', 0, 1, 2, 4};
  Symbols s;
  s.AddClass(0, "Main");
  EXPECT_TRUE(s.Describes(other, sizeof other));  // no image record: any image
  s.SetImage(image, sizeof image);
  const auto read = Symbols::Parse(s.Text());
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->Describes(image, sizeof image));
  EXPECT_FALSE(read->Describes(other, sizeof other));
  EXPECT_FALSE(read->Describes(image, sizeof image - 1));
  EXPECT_FALSE(Symbols::Parse("zorvik-symbols 1\nimage 7 xyz\n"));
}

TEST(Symbols, ADamagedFileIsTakenAsNone) {
  const char* const cases[] = {
      "",
      "class 0 Main\n",                            // no header
      "zorvik-symbols 2\nclass 0 Main\n",          // another version
      "zorvik-symbols 1\nclass x Main\n",          // not a number
      "zorvik-symbols 1\nclass 70000 Main\n",      // beyond any class id
      "zorvik-symbols 1\nmethod 1 Main.f\n",       // a field missing
      "zorvik-symbols 1\nline 1 2 3 4\n",          // a field too many
      "zorvik-symbols 1\nline 1 -2 3\n",           // negative
      "zorvik-symbols 1\nline 1 99999999999 3\n",  // too large
      "zorvik-symbols 1\nwhat 1 2\n",              // unknown record
  };
  for (const char* text : cases)
    EXPECT_FALSE(Symbols::Parse(text)) << text;
  EXPECT_TRUE(Symbols::Parse("zorvik-symbols 1\r\n\r\nclass 1 A\r\n"));
  EXPECT_FALSE(Symbols::Read("/nonexistent/main.zvb.sym"));
}

}  // namespace
}  // namespace vm
