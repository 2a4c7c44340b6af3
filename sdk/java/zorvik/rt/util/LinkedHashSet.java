package zorvik.rt.util;

/** java.util.LinkedHashSet: a HashSet in the order its elements were added. */
public class LinkedHashSet<E> extends HashSet<E> implements Set<E> {
  public LinkedHashSet() {
    super(16, .75f, true);
  }

  public LinkedHashSet(int initialCapacity) {
    super(initialCapacity, .75f, true);
  }

  public LinkedHashSet(Collection<? extends E> c) {
    super(Math.max(2 * c.size(), 11), .75f, true);
    addAll(c);
  }
}
