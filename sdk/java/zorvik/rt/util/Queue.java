package zorvik.rt.util;

/** java.util.Queue. */
public interface Queue<E> extends Collection<E> {
  boolean offer(E e);

  E poll();

  E peek();

  E element();

  E remove();
}
