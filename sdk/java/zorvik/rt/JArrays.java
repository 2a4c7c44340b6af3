package zorvik.rt;

/** clone() of arrays: an enum's values() copies its constants this way. */
public final class JArrays {
  private JArrays() {}

  public static Object cloneReferences(Object[] a) {
    Object[] c = new Object[a.length];
    for (int i = 0; i < a.length; i++) c[i] = a[i];
    return c;
  }

  public static Object cloneInts(int[] a) {
    int[] c = new int[a.length];
    for (int i = 0; i < a.length; i++) c[i] = a[i];
    return c;
  }
}
