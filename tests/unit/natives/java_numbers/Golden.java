// Writes the expected outputs of the Java number text tests with the Java that runs it (HotSpot
// 17 made the checked-in files):
//   javac -d /tmp Golden.java && java -cp /tmp Golden tests/unit/natives/java_numbers
// The random values come from fixed seeds; the tables of parse and format cases are the first
// column of parse.txt, integers.txt and format.txt, which are read back and rewritten.
import java.io.*;
import java.nio.charset.StandardCharsets;
import java.nio.file.*;
import java.util.*;

public class Golden {
  static String escape(String s) {
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n");
  }
  static String unescape(String s) {
    StringBuilder b = new StringBuilder();
    for (int i = 0; i < s.length(); i++) {
      char c = s.charAt(i);
      if (c == '\\' && i + 1 < s.length()) {
        char n = s.charAt(++i);
        b.append(n == 't' ? '\t' : n == 'n' ? '\n' : n);
      } else {
        b.append(c);
      }
    }
    return b.toString();
  }
  static List<String> firstColumn(Path file) throws IOException {
    List<String> cases = new ArrayList<>();
    for (String line : Files.readAllLines(file, StandardCharsets.ISO_8859_1)) {
      cases.add(line.split("\t", -1)[0]);
    }
    return cases;
  }
  static String thrown(Exception e) {
    return "!" + e;
  }

  public static void main(String[] args) throws IOException {
    Path dir = Paths.get(args[0]);
    Random r = new Random(26);
    StringBuilder out = new StringBuilder();
    // Doubles: random bits, short decimals, ratios, powers of two times small fractions.
    for (int i = 0; i < 4000; i++) {
      long b;
      switch (i % 4) {
        case 0: b = r.nextLong(); break;
        case 1: b = Double.doubleToRawLongBits(r.nextInt(100000) / Math.pow(10, r.nextInt(12))); break;
        case 2: b = Double.doubleToRawLongBits((double) r.nextLong() / (1L << r.nextInt(63))); break;
        default: b = Double.doubleToRawLongBits(Math.scalb(1.0 + r.nextInt(16) / 16.0, r.nextInt(2100) - 1075));
      }
      out.append(Long.toHexString(b)).append('\t').append(Double.longBitsToDouble(b)).append('\n');
    }
    Files.write(dir.resolve("doubles.txt"), out.toString().getBytes(StandardCharsets.ISO_8859_1));
    out.setLength(0);
    for (int i = 0; i < 4000; i++) {
      int b;
      switch (i % 4) {
        case 0: b = r.nextInt(); break;
        case 1: b = Float.floatToRawIntBits(r.nextInt(100000) / (float) Math.pow(10, r.nextInt(9))); break;
        case 2: b = Float.floatToRawIntBits((float) r.nextInt() / (1 << r.nextInt(31))); break;
        default: b = Float.floatToRawIntBits(Math.scalb(1.0f + r.nextInt(16) / 16.0f, r.nextInt(300) - 150));
      }
      out.append(Integer.toHexString(b)).append('\t').append(Float.intBitsToFloat(b)).append('\n');
    }
    Files.write(dir.resolve("floats.txt"), out.toString().getBytes(StandardCharsets.ISO_8859_1));
    out.setLength(0);
    // Integer texts: value, radix, Integer.toString, then the unsigned forms; longs likewise.
    long[] edges = {0, 1, -1, 7, -8, 35, 36, 255, Integer.MAX_VALUE, Integer.MIN_VALUE,
                    Long.MAX_VALUE, Long.MIN_VALUE, 1L << 32, -(1L << 40) + 3};
    int[] radixes = {10, 2, 8, 16, 36, 7, 1, 37, 0, -5};
    for (int i = 0; i < 400; i++) {
      long v = i < edges.length ? edges[i] : (i % 2 == 0 ? r.nextInt() : r.nextLong() >> r.nextInt(64));
      int radix = radixes[i % radixes.length];
      int iv = (int) v;
      out.append("int\t").append(iv).append('\t').append(radix).append('\t')
         .append(Integer.toString(iv, radix)).append('\t').append(Integer.toHexString(iv)).append('\t')
         .append(Integer.toOctalString(iv)).append('\t').append(Integer.toBinaryString(iv)).append('\n');
      out.append("long\t").append(v).append('\t').append(radix).append('\t')
         .append(Long.toString(v, radix)).append('\t').append(Long.toHexString(v)).append('\t')
         .append(Long.toOctalString(v)).append('\t').append(Long.toBinaryString(v)).append('\n');
    }
    Files.write(dir.resolve("integer_texts.txt"), out.toString().getBytes(StandardCharsets.ISO_8859_1));
    out.setLength(0);
    // Parses of floating texts: the text, then Double.parseDouble's bits and Float.parseFloat's.
    for (String c : firstColumn(dir.resolve("parse.txt"))) {
      String s = unescape(c), d, f;
      try { d = Long.toHexString(Double.doubleToRawLongBits(Double.parseDouble(s))); } catch (Exception e) { d = thrown(e); }
      try { f = Integer.toHexString(Float.floatToRawIntBits(Float.parseFloat(s))); } catch (Exception e) { f = thrown(e); }
      out.append(c).append('\t').append(d).append('\t').append(f).append('\n');
    }
    Files.write(dir.resolve("parse.txt"), out.toString().getBytes(StandardCharsets.ISO_8859_1));
    out.setLength(0);
    // Integer parses: "text radix" in the first column, then parseInt's and parseLong's result.
    for (String c : firstColumn(dir.resolve("integers.txt"))) {
      int space = c.lastIndexOf(' ');
      String s = unescape(c.substring(0, space));
      int radix = Integer.parseInt(c.substring(space + 1));
      String a, b;
      try { a = Integer.toString(Integer.parseInt(s, radix)); } catch (Exception e) { a = thrown(e); }
      try { b = Long.toString(Long.parseLong(s, radix)); } catch (Exception e) { b = thrown(e); }
      out.append(c).append('\t').append(a).append('\t').append(b).append('\n');
    }
    Files.write(dir.resolve("integers.txt"), out.toString().getBytes(StandardCharsets.ISO_8859_1));
    out.setLength(0);
    // Formats: FORMAT|type:value|... with types i l f d c b s n (null), then the text in [] or
    // the exception.
    for (String c : firstColumn(dir.resolve("format.txt"))) {
      String[] parts = c.split("\\|", -1);
      List<Object> list = new ArrayList<>();
      for (int i = 1; i < parts.length; i++) {
        String p = parts[i];
        if (p.isEmpty()) continue;
        String v = p.length() > 2 ? p.substring(2) : "";
        switch (p.charAt(0)) {
          case 'i': list.add(Integer.parseInt(v)); break;
          case 'l': list.add(Long.parseLong(v)); break;
          case 'f': list.add(Float.parseFloat(v)); break;
          case 'd': list.add(Double.parseDouble(v)); break;
          case 'c': list.add(v.charAt(0)); break;
          case 'b': list.add(Boolean.parseBoolean(v)); break;
          case 's': list.add(v); break;
          default: list.add(null); break;
        }
      }
      String result;
      try { result = "[" + String.format(Locale.US, unescape(parts[0]), list.toArray()) + "]"; }
      catch (Exception e) { result = thrown(e); }
      out.append(c).append('\t').append(escape(result)).append('\n');
    }
    Files.write(dir.resolve("format.txt"), out.toString().getBytes(StandardCharsets.ISO_8859_1));
  }
}
