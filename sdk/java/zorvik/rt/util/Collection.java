package zorvik.rt.util;

import zorvik.rt.lang.Iterable;
import zorvik.rt.util.function.Predicate;

/** java.util.Collection. */
public interface Collection<E> extends Iterable<E> {
  int size();

  boolean isEmpty();

  boolean contains(Object o);

  boolean add(E e);

  boolean remove(Object o);

  boolean addAll(Collection<? extends E> c);

  boolean removeAll(Collection<?> c);

  boolean retainAll(Collection<?> c);

  boolean containsAll(Collection<?> c);

  boolean removeIf(Predicate<? super E> filter);

  void clear();

  Object[] toArray();

  <T> T[] toArray(T[] a);

  boolean equals(Object o);

  int hashCode();
}
