package zorvik.rt.util;

import zorvik.rt.util.function.UnaryOperator;

/** java.util.List. */
public interface List<E> extends Collection<E> {
  E get(int index);

  E set(int index, E element);

  void add(int index, E element);

  E remove(int index);

  int indexOf(Object o);

  int lastIndexOf(Object o);

  List<E> subList(int from, int to);

  void sort(Comparator<? super E> c);

  void replaceAll(UnaryOperator<E> operator);

  boolean addAll(int index, Collection<? extends E> c);
}
