package zorvik.rt;

/** Vector methods the runtime's vector has no native for. */
public final class JVector {
  private JVector() {}

  public static Object iterator(Object vector) {
    return new zorvik.rt.util.VectorIterator(vector);
  }
}
