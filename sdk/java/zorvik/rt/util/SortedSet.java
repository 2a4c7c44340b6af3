package zorvik.rt.util;

/** java.util.SortedSet. */
public interface SortedSet<E> extends Set<E> {
  E first();

  E last();

  SortedSet<E> headSet(E to);

  SortedSet<E> tailSet(E from);

  SortedSet<E> subSet(E from, E to);

  Comparator<? super E> comparator();
}
