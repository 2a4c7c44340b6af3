package zorvik.rt;

/**
 * Calls the converter makes into runtime natives and virtual calls of the program's own methods;
 * they have no Java bodies. kind's codes are JObjects' constants.
 */
final class JIntrinsics {
  private JIntrinsics() {}

  /** What a reference names: null, a text, an object of the program, a buffer, a box, ... */
  static native int kind(Object o);

  /** A number for an object that stays the same while it lives, and on every run. */
  static native int identity(Object o);

  /** A box: a one-element number chunk of the element type (the JVM's newarray codes). */
  static native Object box(int type, int value);

  static native Object box(int type, float value);

  static native Object box(int type, long value);

  static native Object box(int type, double value);

  /** Java's Formatter on a format and an array of texts, boxes and nulls. */
  static native String format(String format, Object[] args);

  /** The object's toString(): its class's own, or Java's default. */
  static native String toText(Object o);

  /** The object's equals(Object): its class's own, or identity. */
  static native boolean equalsOf(Object o, Object other);

  /** The object's hashCode(): its class's own, or its identity. */
  static native int hashOf(Object o);

  /** String's hashCode, equals (both texts) and compareTo (both texts) of texts, at native speed. */
  static native int textHash(String s);

  static native boolean textEqual(String a, String b);

  static native int textCompare(String a, String b);

  /** The object's class name, dotted. */
  static native String className(Object o);
}
