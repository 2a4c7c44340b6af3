// The runtime library (zorvik/rt, written in Java): a program gets only the methods it calls, and
// nothing at all when it calls none.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "java/converter.h"
#include "java/java_fixture.h"
#include "vm/symbols.h"

namespace tools::java {
namespace {

std::vector<ClassFile> Runtime() {
  const auto sdk = std::filesystem::path(ZORVIK_BINARY).parent_path() / "sdk" / "java";
  return ReadRuntimeLibrary(sdk.string());
}

TEST(RuntimeLibrary, AddsNothingToAProgramThatDoesNotUseIt) {
  REQUIRE_JAVAC();
  const auto classes = testing_support::CompileJava({{"Plain.java", R"(
class Plain {
  public static void main(String[] a) {
    StringBuilder b = new StringBuilder();
    b.append("n=").append(3);
    System.out.println(b.toString() + b.length() + b.charAt(0) + "x".length() + Math.abs(-2));
  }
})"}});
  const std::vector<ClassFile> runtime = Runtime();
  ASSERT_FALSE(runtime.empty());
  const ImageDef with = Convert(classes, "Plain", runtime);
  const ImageDef without = Convert(classes, "Plain");
  EXPECT_EQ(with.methods.size(), without.methods.size());
  EXPECT_EQ(with.strings, without.strings);
}

TEST(RuntimeLibrary, LinksOnlyTheMethodsCalledAndThoseTheyCall) {
  REQUIRE_JAVAC();
  const auto classes = testing_support::CompileJava({{"Uses.java", R"(
class Uses {
  public static void main(String[] a) {
    System.out.println("a".equals("b") ? 1 : 0);
    System.out.println("abc".startsWith("ab") ? 1 : 0);
  }
})"}});
  const ImageDef plain = Convert(classes, "Uses", Runtime());
  // main and the constructor, equals, startsWith and the regionMatches it calls.
  EXPECT_EQ(plain.methods.size(), 5u);
}

TEST(RuntimeLibrary, CastsAddTwoMethodsPerClassOnlyWhenUsed) {
  REQUIRE_JAVAC();
  const auto classes = testing_support::CompileJava({{"Casts.java", R"(
class Casts {
  static class A { }
  static class B extends A { }
  public static void main(String[] a) {
    A x = new B();
    System.out.println(x instanceof B ? 1 : 0);
  }
})"}});
  const auto plain = testing_support::CompileJava({{"NoCasts.java", R"(
class NoCasts {
  static class A { }
  static class B extends A { }
  public static void main(String[] a) { A x = new B(); }
})"}});
  EXPECT_EQ(Convert(classes, "Casts").methods.size(), 4u + 3 * 2);
  EXPECT_EQ(Convert(plain, "NoCasts").methods.size(), 4u);
}

// A runtime method stands in for a library method only when its result takes the words the
// caller expects: a float is not a double.
TEST(RuntimeLibrary, AStandInMustGiveTheResultsWords) {
  REQUIRE_JAVAC();
  const auto program = testing_support::CompileJava({{"Rolls.java", R"(
class Rolls {
  public static void main(String[] a) { System.out.println((int) (Math.random() * 6)); }
})"}});
  const auto runtime = [](const char* type) {
    return testing_support::CompileJava(
        {{"JMath.java",
          std::string("package zorvik.rt; public final class JMath { public static ") + type +
              " random() { return 0; } }"}});
  };
  EXPECT_NO_THROW(Convert(program, "Rolls", runtime("double")));
  try {
    Convert(program, "Rolls", runtime("float"));
    ADD_FAILURE() << "a float stand-in was linked for Math.random()";
  } catch (const ConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("the library method Math.random() is not supported"),
              std::string::npos)
        << e.what();
  }
}

// A library class comes into the image when the program uses it, with its superclasses, under
// the JDK's name in the symbols; its static methods come only when called.
TEST(RuntimeLibrary, LinksTheLibraryClassesUsedUnderTheirJdkNames) {
  REQUIRE_JAVAC();
  const auto classes = testing_support::CompileJava({{"Lists.java", R"(
import java.util.*;
class Lists {
  public static void main(String[] a) {
    List<Integer> l = new ArrayList<>();
    l.add(2);
    int[] n = {3, 1};
    Arrays.sort(n);
    System.out.println(l + " " + n[0]);
  }
})"}});
  vm::Symbols symbols;
  const ImageDef image = Convert(classes, "Lists", Runtime(), &symbols);
  std::set<std::string> names, methods;
  for (uint32_t c = 0; c < image.classes.size(); ++c)
    names.insert(symbols.ClassName(c));
  for (uint32_t m = 0; m < image.methods.size(); ++m)
    methods.insert(symbols.MethodName(m));
  for (const char* used : {"Lists", "java.util.ArrayList", "java.util.AbstractList",
                           "java.util.AbstractCollection", "java.util.Arrays"}) {
    EXPECT_TRUE(names.count(used)) << used;
  }
  for (const char* unused : {"java.util.HashMap", "java.util.Collections"})
    EXPECT_FALSE(names.count(unused)) << unused;
  EXPECT_TRUE(methods.count("java.util.Arrays.sort"));
  EXPECT_TRUE(methods.count("java.util.ArrayList.add"));
  EXPECT_FALSE(methods.count("java.util.Arrays.deepToString"));
}

// javac keeps one pool text for a class name and a string literal that reads the same: renaming
// the class leaves the literal as it is.
TEST(RuntimeLibrary, ALiteralThatReadsAsALibraryClassNameKeepsItsText) {
  REQUIRE_JAVAC();
  const auto classes = testing_support::CompileJava({{"Named.java", R"(
class Named {
  public static void main(String[] a) {
    Object l = new java.util.ArrayList<String>();
    System.out.println("java/util/ArrayList" + l);
  }
})"}});
  const ImageDef image = Convert(classes, "Named", Runtime());
  EXPECT_NE(std::find(image.strings.begin(), image.strings.end(), "java/util/ArrayList"),
            image.strings.end());
  EXPECT_EQ(std::find(image.strings.begin(), image.strings.end(), "zorvik/rt/util/ArrayList"),
            image.strings.end());
}

}  // namespace
}  // namespace tools::java
