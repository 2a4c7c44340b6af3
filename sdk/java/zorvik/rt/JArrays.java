package zorvik.rt;

/** clone() of arrays (an enum's values() copies its constants this way). */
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

  public static Object cloneLongs(long[] a) {
    long[] c = new long[a.length];
    for (int i = 0; i < a.length; i++) c[i] = a[i];
    return c;
  }

  public static Object cloneDoubles(double[] a) {
    double[] c = new double[a.length];
    for (int i = 0; i < a.length; i++) c[i] = a[i];
    return c;
  }

  public static Object cloneFloats(float[] a) {
    float[] c = new float[a.length];
    for (int i = 0; i < a.length; i++) c[i] = a[i];
    return c;
  }

  public static Object cloneChars(char[] a) {
    char[] c = new char[a.length];
    for (int i = 0; i < a.length; i++) c[i] = a[i];
    return c;
  }

  public static Object cloneShorts(short[] a) {
    short[] c = new short[a.length];
    for (int i = 0; i < a.length; i++) c[i] = a[i];
    return c;
  }

  public static Object cloneBytes(byte[] a) {
    byte[] c = new byte[a.length];
    for (int i = 0; i < a.length; i++) c[i] = a[i];
    return c;
  }

  public static Object cloneBooleans(boolean[] a) {
    boolean[] c = new boolean[a.length];
    for (int i = 0; i < a.length; i++) c[i] = a[i];
    return c;
  }
}
