// split, matches, replaceAll and replaceFirst over a table of patterns and texts.
public class Main {
  static final String[][] CASES = {
    {",", "a,b,,c,,"},
    {",", ",a,,b"},
    {",", ""},
    {"\\s+", "  the quick\tbrown\n fox  "},
    {",\\s*", "one, two,three ,  four"},
    {"\\|", "a|b||c"},
    {"\\.", "192.168.0.1"},
    {"[,;:]", "a,b;c:d"},
    {"[^a-z]+", "abc123def--ghi"},
    {"\\d+", "a1b22c333"},
    {"\\d*", "a1b22c"},
    {"\\D", "1a2"},
    {"\\w+", "hi, there!"},
    {"\\W+", "hi, there! you"},
    {"\\S+", " a bb  c "},
    {"", "abc"},
    {"x*", "axxb"},
    {"a|bc|d", "1a2bc3d4"},
    {"(ab)+", "xababyabz"},
    {"(?:ab){2}", "abababx"},
    {"o{1,2}", "foo boooot"},
    {"b+?", "abbbc"},
    {"^a", "aaa"},
    {"a$", "banana"},
    {"\\b", "hi there"},
    {"[\\w-]+@[\\w.]+", "mail bob@x.org or al-b@y.com now"},
    {"[àé]", "càfé"},
    {"\\p{Punct}", "hi! what? ok."},
    {"\\Q.*\\E", "a.*b.*c"},
    {"(\\d+)-(\\d+)", "10-20 and 3-4"},
    {".", "a\nb"},
  };

  static String show(String[] parts) {
    StringBuilder b = new StringBuilder();
    b.append(parts.length).append(':');
    for (int i = 0; i < parts.length; i++) b.append('[').append(parts[i]).append(']');
    return b.toString();
  }

  public static void main(String[] args) {
    for (int i = 0; i < CASES.length; i++) {
      String p = CASES[i][0], t = CASES[i][1];
      System.out.println("pattern " + p);
      System.out.println("  split " + show(t.split(p)));
      System.out.println("  keep  " + show(t.split(p, -1)));
      System.out.println("  two   " + show(t.split(p, 2)));
      System.out.println("  one   " + show(t.split(p, 1)));
      System.out.println("  matches " + t.matches(p) + " " + p.matches(p));
      System.out.println("  all   " + t.replaceAll(p, "<$0>"));
      System.out.println("  first " + t.replaceFirst(p, "{$0}"));
    }
    // Groups and quoting in the replacement.
    System.out.println("2024-01-31".replaceAll("(\\d+)-(\\d+)-(\\d+)", "$3/$2/$1"));
    System.out.println("a.b".replaceAll("\\.", "\\$"));
    System.out.println("ab".replaceAll("(a)(b)?", "$2$1$10"));
    System.out.println("x1y".replaceFirst("\\d", "\\\\"));
    // Patterns that are not constants here.
    String sep = ";";
    String line = "k1=v1;k2=v2;;";
    String[] pairs = line.split(sep);
    for (String pair : pairs) {
      String[] kv = pair.split("=", 2);
      System.out.println(kv[0] + " -> " + kv[1]);
    }
    StringBuilder pattern = new StringBuilder("[0-9]");
    pattern.append("{2}");
    System.out.println("a12b345".replaceAll(pattern.toString(), "#"));
    System.out.println("12345".matches("\\d{5}") + " " + "1234".matches("\\d{5}"));
    // Many pieces: the array and its texts are made while the heap collects.
    StringBuilder big = new StringBuilder();
    for (int i = 0; i < 3000; i++) big.append(i).append(i % 7 == 0 ? ";  " : ",");
    String[] many = big.toString().split("[,;]\\s*");
    int sum = 0;
    for (String s : many) sum += Integer.parseInt(s);
    System.out.println(many.length + " " + sum + " " + many[2999]);
  }
}
