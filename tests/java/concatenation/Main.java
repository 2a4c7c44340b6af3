// String concatenation in the shapes javac gives it: chains that start with a constant, a
// variable, a call or a number; operands that branch, call, or concatenate in turn; and the
// identity of what a concatenation makes.
public class Main {
  static int calls = 0;
  int field = 7;

  static String tag(String s) {
    calls++;
    return "<" + s + ">";
  }

  static int next() {
    return ++calls;
  }

  static String name() {
    return "name";
  }

  static String join(int n, String s, int m) {
    return n + s + m;
  }

  public static void main(String[] args) {
    int i = -123;
    char c = 'q';
    boolean yes = true, no = false;
    float f = 2.5f;
    String word = "word";
    Main m = new Main();
    int[] numbers = {4, 5, 6};

    // Each kind of first operand, then each kind of appended value.
    System.out.println("k" + i);
    System.out.println(word + "=" + i + ";");
    System.out.println(name() + '!' + c + yes + no + f);
    System.out.println(i + word + i);
    System.out.println(c + "" + c);
    System.out.println(f + "|" + -f + "|" + 0.125f);
    System.out.println(yes + "/" + no);

    // Operands that branch, call, read fields and arrays, or concatenate themselves.
    System.out.println("a" + (i < 0 ? "neg" : "pos") + "b" + (yes ? 1 : 2));
    System.out.println("[" + tag("x" + i) + "]" + tag(word) + calls);
    System.out.println("f" + m.field + numbers[1] + numbers.length + next() + next());
    System.out.println(join(1, "-" + word + "-", 2) + join(3, "", 4));
    System.out.println("len " + ("inner " + i).length() + " " + (word + i).charAt(5));
    String picked = yes ? "y" + i : "n" + i;
    System.out.println(picked + (no ? "y" + c : "n" + c));

    // Growing a string in a loop, both ways round.
    String s = "";
    for (int k = 0; k < 12; k++) s += k % 3 == 0 ? "|" : "" + k;
    System.out.println(s);
    String t = "";
    for (int k = 0; k < 5; k++) t = k + "," + t;
    System.out.println(t);

    // A concatenation always makes a new string, even of one operand.
    String one = "" + word;
    String two = word + "";
    String three = word + "" + "";
    System.out.println(one.equals(word) + " " + (one == word) + " " + (two == word) + " "
        + (three == word) + " " + (one == two));

    // Long texts, and every digit count of an int.
    String big = "";
    for (int k = 1, n = 0; n < 10; n++, k *= 10) big = big + k + (-k) + " ";
    System.out.println(big + big.length());
    int most = 1073741823, least = -most - 1, zero = 0;
    System.out.println("" + most + " " + least + " " + zero);
  }
}
