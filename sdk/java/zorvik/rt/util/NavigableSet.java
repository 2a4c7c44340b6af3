package zorvik.rt.util;

/** java.util.NavigableSet. */
public interface NavigableSet<E> extends SortedSet<E> {
  E floor(E e);

  E ceiling(E e);

  E lower(E e);

  E higher(E e);

  E pollFirst();

  E pollLast();

  NavigableSet<E> headSet(E to, boolean inclusive);

  NavigableSet<E> tailSet(E from, boolean inclusive);

  NavigableSet<E> descendingSet();

  Iterator<E> descendingIterator();
}
