package zorvik.rt.lang;

/** java.lang.Comparable. Texts and boxes are compared by JObjects.compare, not through it. */
public interface Comparable<T> {
  int compareTo(T other);
}
