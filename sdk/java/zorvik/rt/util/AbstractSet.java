package zorvik.rt.util;

import zorvik.rt.JObjects;

/** java.util.AbstractSet: Java's equals and hashCode of sets. */
public abstract class AbstractSet<E> extends AbstractCollection<E> implements Set<E> {
  protected AbstractSet() {}

  public boolean equals(Object o) {
    if (o == this) return true;
    if (!(o instanceof Set)) return false;
    Collection<?> c = (Collection<?>) o;
    return c.size() == size() && containsAll(c);
  }

  public int hashCode() {
    int h = 0;
    Iterator<E> it = iterator();
    while (it.hasNext()) {
      E e = it.next();
      if (e != null) h += JObjects.hash(e);
    }
    return h;
  }
}
