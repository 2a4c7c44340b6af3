package zorvik.rt.util;

/** java.util.Iterator. */
public interface Iterator<E> {
  boolean hasNext();

  E next();

  void remove();
}
