package zorvik.rt;

import java.io.PrintStream;

/** The print stream's methods on objects, character arrays and formats. */
public final class JPrintStream {
  private JPrintStream() {}

  public static void println(Object self, Object o) {
    ((PrintStream) self).println(JObjects.text(o));
  }

  public static void print(Object self, Object o) {
    ((PrintStream) self).print(JObjects.text(o));
  }

  public static void println(Object self, char[] a) {
    ((PrintStream) self).println(JString.valueOf(a));
  }

  public static void print(Object self, char[] a) {
    ((PrintStream) self).print(JString.valueOf(a));
  }

  public static Object printf(Object self, String format, Object[] args) {
    ((PrintStream) self).print(JString.format(format, args));
    return self;
  }

  public static Object format(Object self, String format, Object[] args) {
    ((PrintStream) self).print(JString.format(format, args));
    return self;
  }
}
