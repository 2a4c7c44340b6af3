package zorvik.rt.util;

/** java.util.Deque. */
public interface Deque<E> extends Queue<E> {
  void addFirst(E e);

  void addLast(E e);

  boolean offerFirst(E e);

  boolean offerLast(E e);

  E removeFirst();

  E removeLast();

  E pollFirst();

  E pollLast();

  E getFirst();

  E getLast();

  E peekFirst();

  E peekLast();

  void push(E e);

  E pop();

  Iterator<E> descendingIterator();
}
