package zorvik.rt;

/** System.arraycopy: the elements of any array type, overlapping copies as Java makes them. */
public final class JSystem {
  private JSystem() {}

  public static void arraycopy(Object src, int from, Object dst, int to, int count) {
    if (src == null || dst == null) Fail.thrown("java.lang.NullPointerException", null);
    int k = JIntrinsics.kind(src);
    if (JIntrinsics.kind(dst) != k || (k != JObjects.REFERENCES && k < JObjects.ARRAY)) {
      Fail.thrown("java.lang.ArrayStoreException", "arraycopy: type mismatch");
    }
    if (count < 0
        || from < 0
        || to < 0
        || from > length(src, k) - count
        || to > length(dst, k) - count) {
      Fail.thrown("java.lang.ArrayIndexOutOfBoundsException", "arraycopy: last source index "
          + (from + count) + " out of bounds for length " + length(src, k));
    }
    // Backwards when the copy moves elements up within one array, so none is read after it is
    // overwritten.
    boolean down = src == dst && from < to;
    int first = down ? count - 1 : 0;
    int step = down ? -1 : 1;
    switch (k - JObjects.ARRAY) {
      case 4: {
        boolean[] s = (boolean[]) src, d = (boolean[]) dst;
        for (int i = first; i >= 0 && i < count; i += step) d[to + i] = s[from + i];
        return;
      }
      case 5: {
        char[] s = (char[]) src, d = (char[]) dst;
        for (int i = first; i >= 0 && i < count; i += step) d[to + i] = s[from + i];
        return;
      }
      case 6: {
        float[] s = (float[]) src, d = (float[]) dst;
        for (int i = first; i >= 0 && i < count; i += step) d[to + i] = s[from + i];
        return;
      }
      case 7: {
        double[] s = (double[]) src, d = (double[]) dst;
        for (int i = first; i >= 0 && i < count; i += step) d[to + i] = s[from + i];
        return;
      }
      case 8: {
        byte[] s = (byte[]) src, d = (byte[]) dst;
        for (int i = first; i >= 0 && i < count; i += step) d[to + i] = s[from + i];
        return;
      }
      case 9: {
        short[] s = (short[]) src, d = (short[]) dst;
        for (int i = first; i >= 0 && i < count; i += step) d[to + i] = s[from + i];
        return;
      }
      case 10: {
        int[] s = (int[]) src, d = (int[]) dst;
        for (int i = first; i >= 0 && i < count; i += step) d[to + i] = s[from + i];
        return;
      }
      case 11: {
        long[] s = (long[]) src, d = (long[]) dst;
        for (int i = first; i >= 0 && i < count; i += step) d[to + i] = s[from + i];
        return;
      }
      default: {
        Object[] s = (Object[]) src, d = (Object[]) dst;
        for (int i = first; i >= 0 && i < count; i += step) d[to + i] = s[from + i];
      }
    }
  }

  private static int length(Object a, int k) {
    switch (k - JObjects.ARRAY) {
      case 4:
        return ((boolean[]) a).length;
      case 5:
        return ((char[]) a).length;
      case 6:
        return ((float[]) a).length;
      case 7:
        return ((double[]) a).length;
      case 8:
        return ((byte[]) a).length;
      case 9:
        return ((short[]) a).length;
      case 10:
        return ((int[]) a).length;
      case 11:
        return ((long[]) a).length;
      default:
        return ((Object[]) a).length;
    }
  }
}
