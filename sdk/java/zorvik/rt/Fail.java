package zorvik.rt;

/** Ends the program where Java would throw: the message first, then the runtime's fatal error. */
final class Fail {
  private Fail() {}

  static void index(String where, int a, int b) {
    System.out.println("IndexOutOfBoundsException: " + where + " " + a + " " + b);
    stop();
  }

  static void number(String text) {
    System.out.println("NumberFormatException: For input string: \"" + text + "\"");
    stop();
  }

  static void argument(String what) {
    System.out.println("IllegalArgumentException: " + what);
    stop();
  }

  private static void stop() {
    int[] none = null;
    none[0] = 0;
  }

  static void nullReference(String method) {
    System.out.println("NullPointerException: " + method + " of null");
    stop();
  }
}
