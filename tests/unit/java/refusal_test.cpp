// What the converter refuses, each with its message naming the source line, class and method in
// Java's words, and all of a program's refusals listed at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "java/converter.h"
#include "java/java_fixture.h"
#include "java/program.h"

namespace tools::java {
namespace {

using testing_support::ClassAndNested;
using testing_support::RefusalOf;

// One class per refused construct; the line of the offending statement is the class's line.
const char* const kSources =
    R"(class Millis { public static void main(String[] a) { long t = System.currentTimeMillis(); System.out.println((int) (t * 3)); } }
class NanoTime { public static void main(String[] a) { double d = System.nanoTime(); System.out.println((int) d); } }
class TryCatch { static void f() {} public static void main(String[] a) { try { f(); } catch (RuntimeException e) { } } }
class Throw { static void f(RuntimeException e) { throw e; } public static void main(String[] a) { } }
class SyncMethod { synchronized void f() {} public static void main(String[] a) { } }
class SyncBlock { public static void main(String[] a) { synchronized (a) { System.out.println(1); } } }
class InstanceOf { public static void main(String[] a) { Object o = a; System.out.println(o instanceof String ? 1 : 0); } }
class MultiArray { public static void main(String[] a) { int[][][] g = new int[2][3][4]; System.out.println(g.length); } }
class LibraryMethod { public static void main(String[] a) { System.out.println("x".intern()); } }
class LibraryClass { public static void main(String[] a) { Object o = new java.util.BitSet(); } }
class InsertChars { public static void main(String[] a) { StringBuilder b = new StringBuilder(); b.insert(0, new char[1], 0, 1); } }
class Lambda { public static void main(String[] a) { Runnable r = () -> { }; r.run(); } }
class Wide8Bit { public static void main(String[] a) { System.out.println("\u20ac"); } }
class ExtendsThread extends Thread { public static void main(String[] a) { } }
class Lookahead { public static void main(String[] a) { System.out.println("a,b".split("a(?=,)b").length); } }
class Finally { static void f() {} public static void main(String[] a) { try { f(); } finally { f(); } } }
class EnumValueOf { enum E { A } public static void main(String[] a) { System.out.println(E.valueOf("A").ordinal()); } }
)";

// The classes in kSources are compiled once for the whole suite and shared through all_. A test
// then converts just the class it asks for plus its nested ones, so the deliberate errors of the
// other classes stay out of its message.
class Refusals : public ::testing::Test {
 protected:
  // GoogleTest runs this once, before the suite's first test. Without javac it leaves all_ empty
  // and reports nothing; SetUp then skips the tests one by one, so the empty list is not mistaken
  // for a failure.
  static void SetUpTestSuite() {
    if (testing_support::HaveJavac())
      all_ = testing_support::CompileJava({{"Refused.java", kSources}});
  }
  // A skip raised in SetUp keeps the test body from running, which is why the bodies can compile
  // sources and read all_ without asking for javac themselves.
  void SetUp() override { REQUIRE_JAVAC(); }
  // The name serves twice: it selects the class files and it is the main class given to the
  // converter. A class used with this helper therefore needs its own main method, and a name that
  // matches nothing converts an empty list and gives the message about a missing main class.
  static std::string MessageFor(const std::string& name) {
    return RefusalOf(ClassAndNested(all_, name), name);
  }
  // Static because GoogleTest builds a new fixture object for each test; an ordinary member would
  // lose the compiled classes between tests.
  static std::vector<ClassFile> all_;
};

// Starts empty and is filled by SetUpTestSuite. The tests only read it, so their order does not
// matter.
std::vector<ClassFile> Refusals::all_;

// Kept apart from the table below as the plain example of the message format: file and line, then
// class and method, then the reason, with a replacement where one is offered.
TEST_F(Refusals, TheMessageNamesSourceLineClassAndMethod) {
  EXPECT_EQ(MessageFor("Millis"),
            "Refused.java:1: Millis.main: the library method System.currentTimeMillis() is not "
            "supported; use ZvISL.millis() instead of System.currentTimeMillis()");
}

TEST_F(Refusals, EachUnsupportedConstructHasItsMessage) {
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"NanoTime",
       "Refused.java:2: NanoTime.main: the library method System.nanoTime() is not supported; use "
       "ZvISL.millis() instead of System.nanoTime()"},
      {"TryCatch", "Refused.java:3: TryCatch.main: exceptions (try/catch) are not supported"},
      {"Throw", "Refused.java:4: Throw.f: exceptions (throw) are not supported"},
      {"SyncMethod", "Refused.java:5: SyncMethod.f: synchronized is not supported"},
      {"SyncBlock", "Refused.java:6: SyncBlock.main: synchronized is not supported"},
      {"InstanceOf",
       "Refused.java:7: InstanceOf.main: instanceof String is not supported; it tests "
       "the program's own classes and interfaces"},
      {"MultiArray",
       "Refused.java:8: MultiArray.main: arrays of more than two dimensions are not supported; "
       "make the rows in a loop"},
      {"LibraryMethod",
       "Refused.java:9: LibraryMethod.main: the library method String.intern() is not supported"},
      {"LibraryClass",
       "Refused.java:10: LibraryClass.main: the library class BitSet is not supported"},
      {"InsertChars",
       "Refused.java:11: InsertChars.main: the library method StringBuilder.insert(int, char[], "
       "int, int) is not supported"},
      {"Lambda",
       "Refused.java:12: Lambda.main: lambdas, method references and invokedynamic are not "
       "supported"},
      {"Wide8Bit",
       "Refused.java:13: Wide8Bit.main: a string holds the character U+20AC; texts hold 8-bit "
       "characters (Latin-1) only"},
      {"ExtendsThread",
       "Refused.java:14: ExtendsThread: extending the library class Thread is not supported; "
       "implement Runnable and start it with new Thread(r)"},
      {"Lookahead",
       "Refused.java:15: Lookahead.main: the regular expression \"a(?=,)b\" of "
       "String.split(String): look-ahead groups are not supported"},
      {"Finally", "Refused.java:16: Finally.main: try/finally is not supported"},
      {"EnumValueOf",
       "Refused.java:17: EnumValueOf.main: an enum's valueOf(String) is not supported; compare "
       "name() over values()"},
  };
  // The whole text is compared, not a part of it. RefusalOf drops the count line only for a single
  // refusal, so a second, unwanted refusal in one of these classes shows up as extra lines and
  // fails the row.
  for (const auto& c : cases)
    EXPECT_EQ(MessageFor(c.name), c.message);
}

// Library calls the runtime has a replacement for; each line a class, its line the class's.
const char* const kReplaced =
    R"(class WithLocale { public static void main(String[] a) { System.out.println(String.format(java.util.Locale.ROOT, "%d", 1)); } }
class RadixValueOf { public static void main(String[] a) { System.out.println(Integer.valueOf("12", 16)); } }
class SleepNanos { public static void main(String[] a) throws Exception { Thread.sleep(1, 5); } }
class ArrayCopy { public static void main(String[] a) { int[] x = new int[2]; System.arraycopy(x, 0, new int[2], 0, 2); } }
class NewList { public static void main(String[] a) { java.util.List<Integer> l = new java.util.ArrayList<>(); } }
class ListUse { static void f(java.util.List<Integer> l) { l.add(1); } public static void main(String[] a) { } }
class Join { public static void main(String[] a) { System.out.println(String.join(",", new java.util.Vector<String>())); } }
)";

// Each replacement is one the runtime has, and is named where a program reaches for the JDK's
// method; when the runtime learns a method, its case here fails and its row goes.
TEST_F(Refusals, TheReplacementIsNamedWhereTheRuntimeHasOne) {
  // Compiled here and not in SetUpTestSuite because no other test uses these classes. The file is
  // named Replaced.java, which is the name the expected messages start with.
  const auto all = testing_support::CompileJava({{"Replaced.java", kReplaced}});
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"WithLocale",
       "Replaced.java:1: WithLocale.main: the library field Locale.ROOT is not supported; leave "
       "the Locale out: String.format(String, Object...) and printf(String, Object...)"},
      {"RadixValueOf",
       "Replaced.java:2: RadixValueOf.main: the library method Integer.valueOf(String, int) is not "
       "supported; use Integer.parseInt(String, int)"},
      {"SleepNanos",
       "Replaced.java:3: SleepNanos.main: the library method Thread.sleep(long, int) is not "
       "supported; use Thread.sleep(long)"},
      {"Join",
       "Replaced.java:7: Join.main: the library method String.join(CharSequence, Iterable) is "
       "not supported; append in a loop to a StringBuilder"},
  };
  // The class name selects the class files and is also the main class, as in MessageFor, but the
  // classes come from the local list and not from all_.
  for (const auto& c : cases)
    EXPECT_EQ(RefusalOf(ClassAndNested(all, c.name), c.name), c.message);
}

// A constant pattern the runtime's matcher leaves out is refused where it is used; one Java
// itself refuses builds, to fail at run time with Java's message as it does on the JVM.
TEST_F(Refusals, ConstantPatternsTheMatcherLeavesOutAreRefused) {
  // The ~ in the raw string delimiters is needed because the Java calls contain a parenthesis
  // followed by a quote, as in split("a(?!b)"), which would end a plain raw string early. The
  // calls are Java source, so a backslash of the pattern is written twice. The message quotes the
  // pattern in that same escaped form, but names a property as the matcher sees it: "\\p{L}" in
  // the quote, \p{L} in the reason.
  const struct {
    const char* call;
    const char* message;
  } cases[] = {
      {R"~("a".split("a(?!b)"))~",
       R"~(the regular expression "a(?!b)" of String.split(String): look-ahead groups are not supported)~"},
      {R"~("a".split("(a)\\1", 2))~",
       R"~(the regular expression "(a)\\1" of String.split(String, int): back references are not supported)~"},
      {R"~("a".matches("(?i)a"))~",
       R"~(the regular expression "(?i)a" of String.matches(String): inline flags are not supported)~"},
      {R"~("a".replaceAll("a++", "b"))~",
       R"~(the regular expression "a++" of String.replaceAll(String, String): possessive quantifiers are not supported)~"},
      {R"~("a".replaceFirst("[a-z&&[^b]]", "b"))~",
       R"~(the regular expression "[a-z&&[^b]]" of String.replaceFirst(String, String): class intersections (&&) are not supported)~"},
      {R"~("a".split("\\p{L}"))~",
       R"~(the regular expression "\\p{L}" of String.split(String): the property \p{L} is not supported)~"},
      {R"~("a".split("*a"))~", ""},  // Java's own syntax error: left to the run
      {R"~("a".split("\\s*,\\s*|[;:]"))~", ""},
  };
  // Each row is a compilation of its own. The rows can share the name Pattern.java because the
  // cache folder is chosen by a hash of names and texts together, so a different call gives a
  // different folder.
  for (const auto& c : cases) {
    // Puts the Java call into a failure report. Without it, a failure in one of the rows that
    // expect an empty message would not show which pattern was refused.
    SCOPED_TRACE(c.call);
    // The call stands alone on the second line of the generated file, below the class and method
    // header. That is why the same line number fits all the rows.
    const auto classes = testing_support::CompileJava(
        {{"Pattern.java", std::string("class Pattern { public static void main(String[] a) {\n"
                                      "  System.out.println(") +
                              c.call + ");\n} }\n"}});
    // An empty message in the table means that the program must convert, so the location prefix is
    // added only to a real message. Otherwise the rows for "*a" and "\\s*,\\s*|[;:]" would expect
    // a bare "Pattern.java:2: Pattern.main: ".
    const std::string expected =
        *c.message ? std::string("Pattern.java:2: Pattern.main: ") + c.message : "";
    // RefusalOf returns an empty string only after conversion and the writing of the image have
    // both gone through, so the accepted patterns are checked up to the finished image.
    EXPECT_EQ(RefusalOf(classes, "Pattern"), expected);
  }
}

// One rule for every name in a message: java.lang, java.util and java.io by simple name, other
// packages kept, nested classes with '.', types as in source.
TEST(JavaNames, MethodsReadAsInJavaSource) {
  // A plain TEST, since JavaMethodName works on strings and needs no javac. The rows use the names
  // and descriptors of class files. In "([[JJ)V" the two brackets belong to the first J, so the
  // parameters are long[][] and long, and the return type is left out. "<init>" reads as the class
  // name alone, as in HashMap(int, float). A '$' before a name becomes a dot, but in Game$1 the
  // number of an anonymous class keeps it.
  const struct {
    const char* owner;
    const char* name;
    const char* descriptor;
    const char* java;
  } cases[] = {
      {"java/lang/String", "split", "(Ljava/lang/String;)[Ljava/lang/String;",
       "String.split(String)"},
      {"java/lang/StringBuilder", "insert", "(ILjava/lang/Object;)Ljava/lang/StringBuilder;",
       "StringBuilder.insert(int, Object)"},
      {"java/util/HashMap", "<init>", "(IF)V", "HashMap(int, float)"},
      {"java/util/Map$Entry", "getKey", "()Ljava/lang/Object;", "Map.Entry.getKey()"},
      {"java/util/Arrays", "fill", "([[JJ)V", "Arrays.fill(long[][], long)"},
      {"java/io/PrintStream", "printf",
       "(Ljava/util/Locale;Ljava/lang/String;[Ljava/lang/Object;)Ljava/io/PrintStream;",
       "PrintStream.printf(Locale, String, Object[])"},
      {"java/util/function/IntFunction", "apply", "(I)Ljava/lang/Object;",
       "java.util.function.IntFunction.apply(int)"},
      {"demo/Game$Board", "f", "(Ldemo/Game$Board;ZCSBFD)V",
       "demo.Game.Board.f(demo.Game.Board, boolean, char, short, byte, float, double)"},
      {"Game$1", "run", "()V", "Game$1.run()"},
      {"[I", "clone", "()Ljava/lang/Object;", "int[].clone()"},
  };
  // EXPECT rather than ASSERT, so one wrong name does not hide the results of the rows after it.
  for (const auto& c : cases)
    EXPECT_EQ(JavaMethodName(c.owner, c.name, c.descriptor), c.java);
}

// Generated programs for the limits of the image format.
std::string ManyClasses(int n) {
  // The main class counts as one of the n classes, and the loop therefore starts at 1: for n =
  // 1025 the text holds Many and C1 to C1024. javac writes a class file for each of them.
  std::string text = "class Many { public static void main(String[] a) { } }\n";
  // The classes are empty and not public, since Java allows only one public top-level class in a
  // file.
  for (int i = 1; i < n; ++i)
    text += "class C" + std::to_string(i) + " { }\n";
  // With n = 1 the loop adds nothing and the result is just the main class.
  return text;
}

std::string ManyMethods(int n) {
  // The n methods are those written in the source: main and m1 to m(n-1). javac adds a default
  // constructor, so the class file holds n + 1, and a caller who wants an exact total must pass
  // one less.
  std::string text = "class Big { public static void main(String[] a) { }\n";
  // For n = 255 this writes m1 to m254, which with main and the constructor makes 256 methods.
  for (int i = 1; i < n; ++i)
    text += "static void m" + std::to_string(i) + "() { }\n";
  return text + "}\n";
}

std::string HugeStrings() {
  // All the strings go into one main method, so the program stays small in classes and methods and
  // only its string data is large.
  std::string text = "class Texts { public static void main(String[] a) {\n";
  // The size is split over three literals because a class file cannot hold a string constant of
  // more than 65535 bytes. Three times 25000 gives 75000 bytes while each literal stays within
  // that limit.
  for (int i = 0; i < 3; ++i) {
    // Each literal repeats another letter, 'a', 'b' or 'c'. Three equal literals would share one
    // constant in the class file and come to 25000 bytes instead of 75000.
    text += "System.out.println(\"" + std::string(25000, static_cast<char>('a' + i)) + "\");\n";
  }
  return text + "} }\n";
}

// Both sides of the limits are tested: first programs just over the largest supported counts, then
// ones that outgrow the smaller tables but must still convert.
TEST_F(Refusals, LimitsOfTheImageFormat) {
  // 1025 is the smallest number of classes that goes over the limit of 1024.
  const auto classes = testing_support::CompileJava({{"Many.java", ManyClasses(1025)}});
  // The expected text has no "image: " in front, which RefusalOf adds to an ImageError. The limit
  // must therefore be reported as a ConvertError, and not first by the image writer.
  EXPECT_EQ(RefusalOf(classes, "Many"),
            "the program has 1025 classes; at most 1024 are supported (interfaces do not count)");
  // 4097 methods with the constructor.
  const auto methods = testing_support::CompileJava({{"Big.java", ManyMethods(4096)}});
  // This message gives only the limit, while the one for classes also gives the program's own
  // count.
  EXPECT_EQ(RefusalOf(methods, "Big"), "the program has more than 4096 methods");
  // Past the device's tables, within the extended form's: 17 classes, 256 methods, and 75000
  // bytes of strings, which put the method table beyond a 16-bit offset.
  EXPECT_EQ(RefusalOf(testing_support::CompileJava({{"Many.java", ManyClasses(17)}}), "Many"), "");
  // 255 methods in the source become 256 with the constructor. The empty result covers the image
  // writer too, because RefusalOf also passes the converted program to WriteImage.
  EXPECT_EQ(RefusalOf(testing_support::CompileJava({{"Big.java", ManyMethods(255)}}), "Big"), "");
  // Kept in a variable only for readability; the text is compiled once and used for the one check
  // below.
  const auto texts = testing_support::CompileJava({{"Texts.java", HugeStrings()}});
  EXPECT_EQ(RefusalOf(texts, "Texts"), "");
}

// The two cases differ in what RefusalOf strips. The first message is a single line without a
// count. The second holds a refusal, the missing main class and a count line; as its first line
// break is not the one before the count, the text comes back whole. The count stays at 1 because
// the missing main class is not a construct.
TEST_F(Refusals, MissingMainClassOrMethod) {
  // No class file matches this name, so the converter gets an empty program and the missing main
  // class is all it has to report.
  EXPECT_EQ(MessageFor("Nowhere"), "main class Nowhere is not among the classes");
  // A missing main is about the whole program: it follows the refused constructs.
  EXPECT_EQ(RefusalOf(ClassAndNested(all_, "SyncMethod"), "SyncMethod$X"),
            "Refused.java:5: SyncMethod.f: synchronized is not supported\n"
            "main class SyncMethod$X is not among the classes\n"
            "1 construct is not supported");
}

// Two files, several methods and a nested class: every refusal, by file and line, each once.
TEST_F(Refusals, EveryRefusalOfAProgramIsListedInSourceOrder) {
  // Board.java is expected before Game.java although it is written second here, so the order is by
  // file name and then by line. Nothing calls Game.later or Board.f, yet their refusals are
  // expected: methods are checked whether or not the program reaches them. The nested class
  // appears as Board.Cell, and the constructor under its class file name, <init>.
  const auto classes = testing_support::CompileJava(
      {{"Game.java",
        "class Game {\n"
        "  static int score(String s) {\n"
        "    return Integer.valueOf(s, 16);\n"
        "  }\n"
        "  public static void main(String[] a) {\n"
        "    long t = System.currentTimeMillis();\n"
        "    System.out.println(score(\"a,b\") + t);\n"
        "    new Board(1).g();\n"
        "  }\n"
        "  static void later() { System.out.println(\"x\".intern()); }\n"
        "}\n"},
       {"Board.java",
        // javac copies the field's initialiser into both constructors: one refusal.
        "class Board {\n"
        "  int[][][] cells = new int[2][2][2];\n"
        "  void f(Object o) { if (o instanceof String) System.out.println(o); }\n"
        "  synchronized void g() { }\n"
        "  static class Cell { void h() { Runnable r = () -> { }; r.run(); } }\n"
        "  Board() { }\n"
        "  Board(int n) { }\n"
        "}\n"}});
  // The seven lines must come in exactly this order, and the count at the end must agree with
  // them. Two classes are involved in Board.java, but the lines still run 2, 3, 4, 5.
  EXPECT_EQ(RefusalOf(classes, "Game"),
            "Board.java:2: Board.<init>: arrays of more than two dimensions are not supported; "
            "make the rows in a loop\n"
            "Board.java:3: Board.f: instanceof String is not supported; it tests the program's own "
            "classes and interfaces\n"
            "Board.java:4: Board.g: synchronized is not supported\n"
            "Board.java:5: Board.Cell.h: lambdas, method references and invokedynamic are not "
            "supported\n"
            "Game.java:3: Game.score: the library method Integer.valueOf(String, int) is not "
            "supported; use Integer.parseInt(String, int)\n"
            "Game.java:6: Game.main: the library method System.currentTimeMillis() is not "
            "supported; use ZvISL.millis() instead of System.currentTimeMillis()\n"
            "Game.java:10: Game.later: the library method String.intern() is not supported\n"
            "7 constructs are not supported");
}

// What follows from a refused construct (calls on the refused map, the refused superclass's
// methods) is not refused again.
TEST_F(Refusals, ARefusalGivesOneLineNotItsConsequences) {
  const auto classes =
      testing_support::CompileJava({{"Cascade.java",
                                     "class Cascade {\n"
                                     "  public static void main(String[] a) {\n"
                                     "    java.util.BitSet m = new java.util.BitSet();\n"
                                     "    m.set(1);\n"
                                     "    System.out.println(m.get(1) + \" \" + m.size());\n"
                                     "  }\n"
                                     "  static void go() { new Worker().start(); }\n"
                                     "}\n"
                                     "class Worker extends Thread {\n"
                                     "  public void run() { System.out.println(1); }\n"
                                     "}\n"}});
  // Two causes, two lines. If the calls on the refused types were reported as well, the list would
  // grow and the count would no longer be 2.
  EXPECT_EQ(RefusalOf(classes, "Cascade"),
            "Cascade.java:3: Cascade.main: the library class BitSet is not supported\n"
            "Cascade.java:9: Worker: extending the library class Thread is not supported; "
            "implement Runnable and start it with new Thread(r)\n"
            "2 constructs are not supported");
}

// A method is read to its end, as javac reads on after an error: each refused construct of its
// own is listed, in handlers too, and what follows from one (calls on the refused map, the caught
// exception, a synchronized block's exit) is not.
TEST_F(Refusals, EveryRefusalOfAMethodIsListed) {
  const auto classes = testing_support::CompileJava(
      {{"Main.java",
        "import java.util.*;\n"
        "public class Main {\n"
        "  public static void main(String[] args) {\n"
        "    String[] parts = \"a b\".split(\"(?<= )\");\n"
        "    long t = System.currentTimeMillis();\n"
        "    BitSet m = new BitSet();\n"
        "    m.set(1);\n"
        "    try { System.out.println(parts.length / 0); } catch (ArithmeticException e) { "
        "System.out.println(\"x\"); }\n"
        "    Runnable r = () -> System.out.println(\"hi\");\n"
        "  }\n"
        "  static void more(Object lock) {\n"
        "    synchronized (lock) { System.out.println(1); }\n"
        "    try { more(null); } catch (RuntimeException e) { System.out.println(e.getMessage()); "
        "}\n"
        "    for (int i = 0; i < 2; i++) System.out.println(\"ab\".intern().length());\n"
        "    try { more(lock); } finally { System.out.println(System.nanoTime() > 0); }\n"
        "  }\n"
        "}\n"}});
  // The refusals of main and more form a single list with one count. Both lines for 15 are kept
  // because they differ in their reason, though file, line and method are the same.
  EXPECT_EQ(RefusalOf(classes, "Main"),
            "Main.java:4: Main.main: the regular expression \"(?<= )\" of String.split(String): "
            "look-behind groups are not supported\n"
            "Main.java:5: Main.main: the library method System.currentTimeMillis() is not "
            "supported; use ZvISL.millis() instead of System.currentTimeMillis()\n"
            "Main.java:6: Main.main: the library class BitSet is not supported\n"
            "Main.java:8: Main.main: exceptions (try/catch) are not supported\n"
            "Main.java:9: Main.main: lambdas, method references and invokedynamic are not "
            "supported\n"
            "Main.java:12: Main.more: synchronized is not supported\n"
            "Main.java:13: Main.more: exceptions (try/catch) are not supported\n"
            "Main.java:14: Main.more: the library method String.intern() is not supported\n"
            "Main.java:15: Main.more: try/finally is not supported\n"
            "Main.java:15: Main.more: the library method System.nanoTime() is not supported; use "
            "ZvISL.millis() instead of System.nanoTime()\n"
            "10 constructs are not supported");
}

// Checks that a long list is shortened for the reader while the total still counts what was left
// out.
TEST_F(Refusals, ALongListIsCutAfterAHundred) {
  std::string text = "class Listed { public static void main(String[] a) { }\n";
  for (int i = 0; i < 105; ++i)
    text += "synchronized static void m" + std::to_string(i) + "() { }\n";
  // The closing brace of the class is added here, after the loop has finished the text.
  const std::string message =
      RefusalOf(testing_support::CompileJava({{"Listed.java", text + "}\n"}}), "Listed");
  // One hundred refusals end in a line break each and "and 5 more" adds another, which makes 101.
  // The count line closes the message without a line break.
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 101) << message;
  EXPECT_NE(message.find("Listed.java:101: Listed.m99: synchronized is not supported\nand 5 more\n"
                         "105 constructs are not supported"),
            std::string::npos)
      << message;
}

}  // namespace
}  // namespace tools::java

namespace tools::java {
namespace {

// Hand-made class files for hierarchies javac never produces.
ClassFile MadeClass(const std::string& name, const std::string& super,
                    std::vector<std::string> interfaces, bool is_interface) {
  // Fields that are not set here, such as a source file, keep their defaults. That is why the
  // message for such a class names A.class where a compiled one names its .java file.
  ClassFile c;
  c.name = name;
  c.super_name = super;
  c.interfaces = std::move(interfaces);
  // The interface flag is what makes the converter see an interface; the JVM's class file format
  // requires the abstract flag along with it.
  c.access = is_interface ? (kAccInterface | kAccAbstract) : kAccPublic;
  // Classes get a main method so that a test can name them as the main class, and the conversion
  // then gets as far as the hierarchy instead of stopping at a missing main. Interfaces stay
  // without methods.
  if (!is_interface) {
    MethodInfo main;
    main.access = kAccPublic | kAccStatic;
    main.name = "main";
    // Has to be exactly this descriptor, a String array in and void out, for the method to count
    // as the program's entry point.
    main.descriptor = "([Ljava/lang/String;)V";
    // The code attribute must exist before its members are set through the arrow below.
    main.code = CodeAttribute{};
    // The one local slot holds the String[] argument; a static method has no slot for this.
    main.code->max_locals = 1;
    main.code->code = {0xB1};  // return
    c.methods.push_back(main);
  }
  return c;
}

// Java's compiler rejects a class that inherits from itself, so these inputs are built by hand and
// the test runs without javac. Code that walked up the hierarchy without noticing a repeated class
// would not fail here but hang.
TEST(MalformedHierarchies, CyclesAreRefusedOrCutNeverFollowedForever) {
  // A extends B and B extends A, so the chain from either one never reaches java/lang/Object.
  const std::vector<ClassFile> superclass_cycle = {MadeClass("A", "B", {}, false),
                                                   MadeClass("B", "A", {}, false)};
  // Both classes are on the cycle, but a single line is expected, for A.
  EXPECT_EQ(testing_support::RefusalOf(superclass_cycle, "A"),
            "A.class: A: the superclass chain is a cycle");
  const std::vector<ClassFile> interface_cycle = {MadeClass("I", "java/lang/Object", {"J"}, true),
                                                  MadeClass("J", "java/lang/Object", {"I"}, true),
                                                  MadeClass("C", "java/lang/Object", {"I"}, false)};
  // Unlike the superclass cycle, this one is cut: the walk over the interfaces must end, and the
  // program converts without a message.
  EXPECT_EQ(testing_support::RefusalOf(interface_cycle, "C"), "");
}

}  // namespace
}  // namespace tools::java
