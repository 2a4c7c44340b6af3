package zorvik.rt.util;

/** java.util.Comparator. Its default methods (reversed, thenComparing) are not there yet. */
public interface Comparator<T> {
  int compare(T a, T b);

  boolean equals(Object o);
}
