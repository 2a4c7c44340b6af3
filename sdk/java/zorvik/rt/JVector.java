package zorvik.rt;

/** Vector methods the runtime's vector has no native for. */
public final class JVector {
  private JVector() {}

  public static Object iterator(Object vector) {
    Object[] it = new Object[2];
    it[0] = vector;
    it[1] = Integer.valueOf(0);
    return it;
  }
}
