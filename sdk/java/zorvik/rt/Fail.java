package zorvik.rt;

/** Ends the program where Java would throw: the message first, then the runtime's fatal error. */
public final class Fail {
  private Fail() {}

  /**
   * Java's line for an uncaught exception (the class's full name, then the message if any) on
   * standard error, then the end of the program.
   */
  public static void thrown(String exception, String message) {
    System.err.println(
        "Exception in thread \"main\" " + exception + (message == null ? "" : ": " + message));
    stop();
  }

  /** An index outside a collection: IndexOutOfBoundsException with Java's message. */
  public static void outOfBounds(int index, int length) {
    thrown(
        "java.lang.IndexOutOfBoundsException",
        "Index " + index + " out of bounds for length " + length);
  }

  public static void noSuchElement() {
    thrown("java.util.NoSuchElementException", null);
  }

  public static void concurrentModification() {
    thrown("java.util.ConcurrentModificationException", null);
  }

  public static void unsupported() {
    thrown("java.lang.UnsupportedOperationException", null);
  }

  public static void illegalState() {
    thrown("java.lang.IllegalStateException", null);
  }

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
