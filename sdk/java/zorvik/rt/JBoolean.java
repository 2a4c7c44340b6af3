package zorvik.rt;

/** Boolean's boxes: one-element boolean chunks of their own (JObjects), TRUE and FALSE. */
public final class JBoolean {
  private JBoolean() {}

  private static Object yes;
  private static Object no;

  public static Object valueOf(boolean b) {
    if (b) {
      if (yes == null) yes = JIntrinsics.box(4, 1);
      return yes;
    }
    if (no == null) no = JIntrinsics.box(4, 0);
    return no;
  }

  public static Object valueOf(String s) {
    return valueOf(parseBoolean(s));
  }

  public static boolean parseBoolean(String s) {
    return s != null && s.equalsIgnoreCase("true");
  }

  public static boolean booleanValue(Object self) {
    return ((boolean[]) self)[0];
  }

  public static String toString(Object self) {
    return booleanValue(self) ? "true" : "false";
  }

  public static String toString(boolean b) {
    return b ? "true" : "false";
  }

  public static boolean equals(Object self, Object other) {
    return JObjects.equal(self, other);
  }

  public static int hashCode(Object self) {
    return booleanValue(self) ? 1231 : 1237;
  }

  public static int compareTo(Object self, Boolean other) {
    return compare(booleanValue(self), booleanValue(other));
  }

  public static int compare(boolean a, boolean b) {
    return a == b ? 0 : a ? 1 : -1;
  }
}
