// The conversion rules, checked on small Java programs compiled with javac: the tables of the
// image, the code of the rewritten instructions, and the output of programs that need only the
// print stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>

#include "java/converter.h"
#include "java/java_fixture.h"
#include "natives/native_table.h"
#include "support/run_capture.h"

namespace tools::java {
namespace {

using testing_support::ClassAndNested;

const char* const kSources = R"(
class Shapes {
  interface Area { int area(); }
  interface Named { int name(); }
  static abstract class Base implements Area {
    int a;
    abstract int kind();
    int twice() { return 2 * kind(); }
    private int secret() { return 1; }
    static int helper() { return 2; }
  }
  static class Square extends Base implements Named {
    int b;
    Square(int s) { a = s; }
    int kind() { return 4; }
    public int area() { return a * a; }
    public int name() { return secret2(); }
    private int secret2() { return 9; }
  }
  static class Cube extends Square {
    int c;
    Cube(int s) { super(s); }
    int kind() { return 6; }
    int twice() { return super.twice() + 1; }
  }
  static class Job implements Runnable { public void run() {} }
  static int counter = 5;
  static int[] table;
  public static void main(String[] args) {
    Base s = new Square(3);
    Base c = new Cube(2);
    Area[] all = { s, c };
    for (Area x : all) System.out.println(x.area());
    System.out.println(s.twice());
    System.out.println(c.twice());
    Named n = new Cube(1);
    System.out.println(n.name());
    System.out.println(counter + Base.helper());
  }
}
class Narrow {
  public static void main(String[] args) {
    int big = 200, huge = 70000;
    System.out.println((byte) big);
    System.out.println((short) (huge - 5000 * 8 + 10000));
    System.out.println((int) (char) huge);
    byte[] b = { (byte) 0xFD, 100 };
    short[] sh = new short[2];
    sh[0] = (short) -2;
    sh[1] = (short) 40000;
    char[] ch = new char[3];
    ch[0] = 'z';
    ch[1] = (char) 60000;
    boolean[] flags = new boolean[2];
    flags[1] = true;
    float[] fl = new float[2];
    fl[1] = 2.5f;
    System.out.println(b[0] + b[1]);
    System.out.println(sh[0]);
    System.out.println(sh[1]);
    System.out.println(ch[0]);
    System.out.println((int) ch[1]);
    System.out.println(flags[1] ? 1 : 0);
    System.out.println((int) (fl[1] * 2));
    System.out.println(ch.length + sh.length + b.length);
  }
}
class NarrowStores {
  public static void main(String[] args) {
    int big = 200, huge = 70000;
    byte[] b = new byte[1];
    short[] sh = new short[1];
    char[] ch = new char[1];
    boolean[] flags = new boolean[1];
    b[0] = (byte) big;
    sh[0] = (short) huge;
    ch[0] = (char) (huge + 65);
    flags[0] = big > 100;
    System.out.println(b[0]);
    System.out.println(sh[0]);
    System.out.println((int) ch[0]);
    if (b[0] != 0 && flags[0]) System.out.println("set");
    b[0] = (byte) (big + 56);
    sh[0] = (short) (huge - 4464);
    if (b[0] == 0 && sh[0] == 0) System.out.println("zero");
  }
}
class Loops {
  public static void main(String[] args) {
    int[] a = {3, 1, 4, 1, 5};
    int sum = 0;
    for (int i = 0; i < a.length; i++) sum += a[i];
    int x = 40;
    while (x != 0) x /= 2;
    int pairs = 0;
    for (int i = 0; i < 4; i++)
      for (int j = i; j <= 3; j++) pairs++;
    Object o = a;
    int steps = 0;
    while (o != null) {
      steps++;
      if (steps == 3) o = null;
    }
    System.out.println(sum + " " + x + " " + pairs + " " + steps);
  }
}
class Switches {
  static int dense(int k) {
    switch (k) { case -2: return 10; case -1: return 11; case 0: return 12; case 1: return 13; case 2: return 14; }
    return 0;
  }
  static int sparse(int k) {
    switch (k) { case -7: return 1; case 1: return 2; case 1000: return 3; case 100000: return 4; }
    return 5;
  }
  static int nearlyDense(int k) {
    switch (k) { case 70000: return 1; case 70001: return 2; case 70003: return 3; }
    return 4;
  }
  public static void main(String[] args) {
    int total = 0;
    for (int k = -3; k <= 3; k++) total = total * 3 + dense(k);
    System.out.println(total);
    System.out.println(sparse(-7) * 10000 + sparse(1) * 1000 + sparse(1000) * 100 + sparse(100000) * 10 + sparse(2));
    System.out.println(nearlyDense(70000) * 1000 + nearlyDense(70001) * 100 + nearlyDense(70003) * 10 + nearlyDense(70002));
  }
}
class Library {
  public static void main(String[] args) throws Exception {
    StringBuilder sb = new StringBuilder();
    String s = "v" + args.length + 'c' + 1.5f;
    java.util.Vector<String> v = new java.util.Vector<>();
    v.add("3");
    v.remove(0);
    Object first = v.firstElement();
    Thread.sleep(50);
    Thread.sleep(s.length());
    System.out.println(s.charAt(0));
    System.out.println(Math.min(3, 4) + Math.max(3, 4) + Math.abs(-3));
  }
}
class Wide {
  long a;
  String s;
  double d;
  int i;
  static double sd;
  static Object so;
  static long sl;
  long twice(long x, Object o, double y) { return x * 2; }
  static Object ref(int k, long w) { return null; }
  public static void main(String[] args) {
    Wide w = new Wide();
    w.a = 1L << 40;
    w.d = 0.1;
    sd = 2.5;
    sl = w.a + w.twice(7, w, sd);
    long[] la = new long[2];
    double[] da = new double[2];
    la[1] = sl;
    da[0] = w.d;
    ref(1, la[1]);
    System.out.println("x" + w.i);
  }
}
class NumberNatives {
  public static void main(String[] args) {
    double x = args.length + 0.5;
    long n = args.length - 5L;
    System.out.println(Math.pow(x, 3.0) + Math.sqrt(x));
    System.out.println(n);
    System.out.println(Long.toString(n, 16) + Double.parseDouble("2.5"));
    StringBuilder b = new StringBuilder();
    b.append(n).append(x);
    System.out.println(b.toString());
  }
}
class Strings {
  public static void main(String[] args) {
    System.out.println("s0");
    System.out.println("s0");
    %STRINGS%
    System.out.println("last");
  }
}
)";

std::string Sources() {
  std::string text = kSources;
  std::string many;
  for (int i = 1; i < 135; ++i)
    many += "System.out.print(\"s" + std::to_string(i) + "\");\n";
  text.replace(text.find("%STRINGS%"), 9, many);
  return text;
}

class ConverterRules : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (testing_support::HaveJavac())
      all_ = testing_support::CompileJava({{"Rules.java", Sources()}});
  }
  void SetUp() override { REQUIRE_JAVAC(); }

  static ImageDef Image(const std::string& main) {
    return Convert(ClassAndNested(all_, main), main);
  }
  static std::string Output(const std::string& main) {
    const auto run = testing_support::RunImage(Image(main));
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }
  static bool Contains(const std::vector<uint8_t>& code, std::vector<uint8_t> bytes) {
    return std::search(code.begin(), code.end(), bytes.begin(), bytes.end()) != code.end();
  }
  static const MethodDef& Main(const ImageDef& image) { return image.methods[image.main_method]; }

  static std::vector<ClassFile> all_;
};

std::vector<ClassFile> ConverterRules::all_;

TEST_F(ConverterRules, ObjectsInheritanceOverridingAndInterfacesRun) {
  EXPECT_EQ(Output("Shapes"), "9\n4\n8\n13\n9\n7\n");
}

TEST_F(ConverterRules, ClassTableCountsInheritedFieldsAndRootsNameThemselves) {
  const ImageDef image = Image("Shapes");
  // Ids: superclasses first, then by name: Shapes, Shapes$Base, Shapes$Job, Shapes$Square,
  // Shapes$Cube would put Cube before Square; supers come first.
  ASSERT_EQ(image.classes.size(), 5u);
  const auto id = [&](int fields, int super_is_self) {
    for (size_t i = 0; i < image.classes.size(); ++i) {
      if (image.classes[i].field_count == fields &&
          (image.classes[i].superclass == i) == static_cast<bool>(super_is_self)) {
        return static_cast<int>(i);
      }
    }
    return -1;
  };
  const int base = id(1, 1), square = id(2, 0), cube = id(3, 0);
  ASSERT_GE(base, 0);
  ASSERT_GE(square, 0);
  ASSERT_GE(cube, 0);
  EXPECT_EQ(image.classes[square].superclass, base);
  EXPECT_EQ(image.classes[cube].superclass, square);
  EXPECT_LT(base, square);
  EXPECT_LT(square, cube);
}

TEST_F(ConverterRules, OverridersShareMethodIdsAndOtherMethodsHaveTheirOwn) {
  const ImageDef image = Image("Shapes");
  std::map<int, std::vector<const MethodDef*>> by_id;
  for (const MethodDef& m : image.methods)
    by_id[m.id].push_back(&m);
  int shared = 0;
  for (const auto& [id, list] : by_id) {
    if (list.size() > 1) {
      ++shared;
      // A shared id belongs to one method per class.
      std::set<int> classes;
      for (const MethodDef* m : list)
        classes.insert(m->class_id);
      EXPECT_EQ(classes.size(), list.size()) << "id " << id;
    }
  }
  // kind() in Base, Square and Cube; twice() in Base and Cube; area() in Square and, as the row
  // that calls through the abstract Base name, in Base. Constructors, statics and private
  // methods each have their own.
  EXPECT_EQ(shared, 3);
  EXPECT_EQ(by_id.size(), image.methods.size() - 4);
}

TEST_F(ConverterRules, InterfaceGroupsSitAtClassIdsWithRunnableRunAt0x1801) {
  const ImageDef image = Image("Shapes");
  ASSERT_EQ(image.groups.size(), image.classes.size());
  size_t with_run = 0, with_three = 0;
  for (size_t g = 0; g < image.groups.size(); ++g) {
    EXPECT_EQ(image.groups[g].tag, g);
    ASSERT_EQ(image.groups[g].subgroups.size(), 1u);
    const auto& entries = image.groups[g].subgroups[0].entries;
    for (const InterfaceEntry& e : entries) {
      // The implementing row belongs to the class itself or to one of its superclasses.
      const int owner = image.methods.at(e.method).class_id;
      int k = static_cast<int>(g);
      for (int steps = 0; k != owner && steps < 16; ++steps)
        k = image.classes[k].superclass;
      EXPECT_EQ(k, owner) << "group " << g << " key " << e.key;
      if (e.key == 0x1801) ++with_run;
    }
    if (entries.size() == 2) ++with_three;  // Square and Cube: area() and name()
  }
  EXPECT_EQ(with_run, 1u);
  EXPECT_EQ(with_three, 2u);
}

TEST_F(ConverterRules, StaticFieldsAndInitialisersRun) {
  const ImageDef image = Image("Shapes");
  const MethodDef& first = image.methods[0];
  EXPECT_EQ(first.flags, 1);                              // class initialisers come first
  EXPECT_TRUE(Contains(first.code, {0xB3, 0x00, 0x00}));  // putstatic 0: counter
}

TEST_F(ConverterRules, NarrowingAndSmallArraysBehaveAsInJava) {
  EXPECT_EQ(Output("Narrow"), "-56\n-25536\n4464\n97\n-2\n-25536\nz\n60000\n1\n5\n7\n");
}

// A narrowing stored at once at its width loses the same bits again: it needs no instruction.
TEST_F(ConverterRules, NarrowingIsLeftOutWhereTheNextInstructionMakesItNeedless) {
  EXPECT_EQ(Output("NarrowStores"), "-56\n4464\n4529\nset\nzero\n");
  const auto narrowings = [](const ImageDef& image) {
    const auto& code = Main(image).code;
    return std::count_if(code.begin(), code.end(), [](uint8_t op) {
      return op == 0x91 || op == 0x92 || op == 0x93;  // i2b, i2c, i2s
    });
  };
  EXPECT_EQ(narrowings(Image("NarrowStores")), 0);
  EXPECT_EQ(narrowings(Image("Narrow")), 3);  // (byte), (short) and (char), each printed
}

// Each loop's jump back to its test at the top becomes the test itself, reversed.
TEST_F(ConverterRules, LoopsRepeatTheirTestAtTheBottomInsteadOfJumpingBack) {
  EXPECT_EQ(Output("Loops"), "14 0 10 3\n");
  const ImageDef image = Image("Loops");
  const auto& code = Main(image).code;
  EXPECT_EQ(std::count(code.begin(), code.end(), 0xA7), 0);  // no goto left
  EXPECT_TRUE(Contains(code, {0xBE, 0xA1}));  // i < a.length again: arraylength; if_icmplt
  EXPECT_TRUE(Contains(code, {0x9A}));        // x != 0 again: ifne
  EXPECT_TRUE(Contains(code, {0xA4}));        // j <= 3 again: if_icmple
  EXPECT_TRUE(Contains(code, {0xC7}));        // o != null again: ifnonnull
}

TEST_F(ConverterRules, ArraysKeepTheJvmElementTypes) {
  const ImageDef image = Image("Narrow");
  const auto& code = Main(image).code;
  for (uint8_t type : {4, 5, 6, 8, 9})  // boolean, char, float, byte, short
    EXPECT_TRUE(Contains(code, {0xBC, type})) << int{type};
  EXPECT_TRUE(Contains(code, {0x56}));  // sastore
  const ImageDef wide_image = Image("Wide");
  const auto& wide = Main(wide_image).code;
  EXPECT_TRUE(Contains(wide, {0xBC, 11}));  // long[]
  EXPECT_TRUE(Contains(wide, {0xBC, 7}));   // double[]
  EXPECT_TRUE(Contains(wide, {0x50}));      // lastore
  EXPECT_TRUE(Contains(wide, {0x52}));      // dastore
}

// Longs and doubles take two field, static and argument words; the operands of field
// instructions carry the kind of what they reach, and the Java section says where references are.
TEST_F(ConverterRules, WideValuesTakeTwoWordsAndTheJavaSectionNamesEveryReference) {
  const ImageDef image = Image("Wide");
  ASSERT_TRUE(image.java.has_value());
  // Format 0 3: Java's numbers in the extended tables (docs/java-images.md).
  EXPECT_EQ(image.magic[3], 0);
  EXPECT_EQ(image.magic[4], 3);
  const vm::JavaSection& java = *image.java;
  ASSERT_EQ(image.classes.size(), 1u);
  EXPECT_EQ(image.classes[0].field_count, 6);  // a: 0-1, s: 2, d: 3-4, i: 5
  vm::BitList fields;
  fields.Set(2);
  fields.Resize(6);
  ASSERT_EQ(java.field_references.size(), 1u);
  EXPECT_EQ(java.field_references[0], fields);
  vm::BitList statics;  // sd: 0-1, so: 2, sl: 3-4
  statics.Set(2);
  statics.Resize(5);
  EXPECT_EQ(java.static_references, statics);

  const auto& code = Main(image).code;
  EXPECT_TRUE(Contains(code, {0xB5, 0x80, 0x00}));  // putfield a: two number words at 0
  EXPECT_TRUE(Contains(code, {0xB5, 0x80, 0x03}));  // putfield d
  EXPECT_TRUE(Contains(code, {0xB4, 0x00, 0x05}));  // getfield i: one number word
  EXPECT_TRUE(Contains(code, {0xB3, 0x80, 0x00}));  // putstatic sd
  EXPECT_TRUE(Contains(code, {0xB3, 0x80, 0x03}));  // putstatic sl

  // Every method's argument words and result.
  ASSERT_EQ(java.methods.size(), image.methods.size());
  int checked = 0;
  for (size_t m = 0; m < image.methods.size(); ++m) {
    const vm::CallSignature& s = java.methods[m];
    EXPECT_EQ(s.references.count, static_cast<uint32_t>(image.methods[m].args)) << m;
    if (image.methods[m].args == 6) {  // twice(long, Object, double) and its receiver
      EXPECT_EQ(s.result, vm::ResultKind::kWide);
      for (uint32_t w = 0; w < 6; ++w)
        EXPECT_EQ(s.references.Test(w), w == 0 || w == 3) << w;
      ++checked;
    } else if (image.methods[m].args == 3) {  // ref(int, long)
      EXPECT_EQ(s.result, vm::ResultKind::kReference);
      for (uint32_t w = 0; w < 3; ++w)
        EXPECT_FALSE(s.references.Test(w));
      ++checked;
    }
  }
  EXPECT_EQ(checked, 2);

  // The natives it calls: append(int) takes a text and a number, println(text) two references.
  const uint16_t append_int = 0x1403, println_text = 0x1201;
  ASSERT_EQ(java.natives.count(append_int), 1u);
  EXPECT_EQ(java.natives.at(append_int).references.count, 2u);
  EXPECT_TRUE(java.natives.at(append_int).references.Test(0));
  EXPECT_FALSE(java.natives.at(append_int).references.Test(1));
  EXPECT_EQ(java.natives.at(append_int).result, vm::ResultKind::kReference);
  ASSERT_EQ(java.natives.count(println_text), 1u);
  EXPECT_EQ(java.natives.at(println_text).result, vm::ResultKind::kNone);

  // The constants beyond the short forms, each two words, low half first.
  const std::vector<uint32_t>& n = java.numbers;
  const auto has_pair = [&](uint64_t v) {
    for (size_t k = 0; k + 1 < n.size(); ++k) {
      if (n[k] == static_cast<uint32_t>(v) && n[k + 1] == static_cast<uint32_t>(v >> 32))
        return true;
    }
    return false;
  };
  EXPECT_TRUE(has_pair(uint64_t{1} << 40));
  EXPECT_TRUE(has_pair(std::bit_cast<uint64_t>(0.1)));
  EXPECT_TRUE(has_pair(std::bit_cast<uint64_t>(2.5)));
}

TEST_F(ConverterRules, DenseSparseAndShiftedSwitchesRun) {
  EXPECT_EQ(Output("Switches"), "3804\n12345\n1234\n");
}

TEST_F(ConverterRules, SparseLookupswitchBecomesACompareChainDenseOneATable) {
  const ImageDef image = Image("Switches");
  bool chain = false, shifted_table = false;
  for (const MethodDef& m : image.methods) {
    // The key kept in scratch local 1, reloaded before each compare.
    chain = chain || Contains(m.code, {0x3C, 0x1B, 0x10, 0xF9, 0x9F});
    shifted_table = shifted_table || (Contains(m.code, {0x64, 0xAA}));  // isub; tableswitch
  }
  EXPECT_TRUE(chain);
  EXPECT_TRUE(shifted_table);
}

TEST_F(ConverterRules, LibraryCallsBecomeNativeReferencesWithTheirFixUps) {
  const ImageDef image = Image("Library");
  const auto& code = Main(image).code;
  // new StringBuilder(): an array of one text, the empty one, of the buffers' class word.
  EXPECT_TRUE(Contains(code, {0x04, 0xBD, 0x18, 0x00, 0x59, 0x03, 0x12}));
  EXPECT_TRUE(Contains(code, {0xB6, 0x14, 0x03}));                          // append(int)
  EXPECT_TRUE(Contains(code, {0xB6, 0x14, 0x04}));                          // append(char)
  EXPECT_TRUE(Contains(code, {0xB6, 0x14, 0x06}));                          // append(float)
  EXPECT_TRUE(Contains(code, {0xB6, 0x15, 0x01, 0x2D}));                    // add; result unused
  EXPECT_TRUE(Contains(code, {0xB6, 0x15, 0x06, 0x2D}));                    // remove(0); unused
  EXPECT_TRUE(Contains(code, {0x59, 0xB6, 0x15, 0x09}));                    // firstElement
  EXPECT_TRUE(Contains(code, {0x10, 50, 0x59, 0xB6, 0x16, 0x03}));          // sleep(50)
  EXPECT_TRUE(Contains(code, {0xB6, 0x14, 0x09, 0x59, 0xB6, 0x16, 0x03}));  // sleep(length())
  EXPECT_TRUE(Contains(code, {0xB6, 0x14, 0x07, 0x11, 0x00, 0xFF, 0x7E}));  // charAt, unsigned
  EXPECT_FALSE(Contains(code, {0xC0}));                                     // checkcast dropped
  EXPECT_TRUE(Contains(code, {0x01, 0x2C, 0x03, 0xB6, 0x14, 0x07}));  // System.out: a null word
}

// Natives of numbers get a receiver word below their arguments, and the Java section records each
// with the words the converter mapped from the Java method.
TEST_F(ConverterRules, NumberNativesRecordTheirSignatures) {
  const ImageDef image = Image("NumberNatives");
  ASSERT_TRUE(image.java.has_value());
  const auto& natives = image.java->natives;
  const auto expect = [&](uint16_t reference, const char* words, vm::ResultKind result) {
    SCOPED_TRACE(reference);
    ASSERT_EQ(natives.count(reference), 1u);
    const vm::CallSignature& s = natives.at(reference);
    ASSERT_EQ(s.references.count, std::string(words).size());
    for (uint32_t k = 0; k < s.references.count; ++k)
      EXPECT_EQ(s.references.Test(k), words[k] == 'r') << k;
    EXPECT_EQ(s.result, result);
  };
  using vm::ResultKind;
  expect(natives::NativeReference("JavaMath", "pow(double x, double y)"), "rnnnn",
         ResultKind::kWide);
  expect(natives::NativeReference("JavaMath", "sqrt(double)"), "rnn", ResultKind::kWide);
  expect(natives::NativeReference("JavaNumbers", "append(long)"), "rnn", ResultKind::kReference);
  expect(natives::NativeReference("JavaNumbers", "append(double)"), "rnn", ResultKind::kReference);
  expect(natives::NativeReference("JavaNumbers", "append(long, radix)"), "rnnn",
         ResultKind::kReference);
  expect(natives::NativeReference("JavaNumbers", "parseDouble(text)"), "rr", ResultKind::kWide);
  expect(natives::NativeReference("ZvPrintStream", "println(text)"), "rr", ResultKind::kNone);
  // pow's four argument words wait in scratch locals while the receiver goes below them.
  const auto& code = Main(image).code;
  const uint16_t pow = natives::NativeReference("JavaMath", "pow(double x, double y)");
  EXPECT_TRUE(Contains(code, {0x15, 7, 0x15, 8, 0x15, 9, 0xB6, static_cast<uint8_t>(pow >> 8),
                              static_cast<uint8_t>(pow)}));
}

TEST_F(ConverterRules, StringsBeyond127UseLdcW) {
  const ImageDef image = Image("Strings");
  EXPECT_EQ(image.strings.size(), 136u);  // s0..s134 and "last", each once
  EXPECT_EQ(image.strings[0], "s0");
  const auto& code = Main(image).code;
  EXPECT_TRUE(Contains(code, {0x12, 127}));
  EXPECT_TRUE(Contains(code, {0x13, 0x00, 128}));
  EXPECT_EQ(testing_support::RunImage(image).out.substr(0, 6), "s0\ns0\n");
}

}  // namespace
}  // namespace tools::java
