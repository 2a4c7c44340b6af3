package zorvik.rt.util;

import zorvik.rt.Fail;
import zorvik.rt.JObjects;
import zorvik.rt.util.function.Consumer;
import zorvik.rt.util.function.Predicate;

/** java.util.AbstractCollection: everything a collection can do through its iterator. */
public abstract class AbstractCollection<E> implements Collection<E> {
  protected AbstractCollection() {}

  public abstract Iterator<E> iterator();

  public abstract int size();

  public boolean isEmpty() {
    return size() == 0;
  }

  public boolean contains(Object o) {
    Iterator<E> it = iterator();
    while (it.hasNext()) {
      if (JObjects.same(o, it.next())) return true;
    }
    return false;
  }

  public boolean add(E e) {
    Fail.unsupported();
    return false;
  }

  public boolean remove(Object o) {
    Iterator<E> it = iterator();
    while (it.hasNext()) {
      if (JObjects.same(o, it.next())) {
        it.remove();
        return true;
      }
    }
    return false;
  }

  public boolean addAll(Collection<? extends E> c) {
    boolean changed = false;
    Iterator<? extends E> it = c.iterator();
    while (it.hasNext()) {
      if (add(it.next())) changed = true;
    }
    return changed;
  }

  public boolean removeAll(Collection<?> c) {
    boolean changed = false;
    Iterator<E> it = iterator();
    while (it.hasNext()) {
      if (c.contains(it.next())) {
        it.remove();
        changed = true;
      }
    }
    return changed;
  }

  public boolean retainAll(Collection<?> c) {
    boolean changed = false;
    Iterator<E> it = iterator();
    while (it.hasNext()) {
      if (!c.contains(it.next())) {
        it.remove();
        changed = true;
      }
    }
    return changed;
  }

  public boolean containsAll(Collection<?> c) {
    Iterator<?> it = c.iterator();
    while (it.hasNext()) {
      if (!contains(it.next())) return false;
    }
    return true;
  }

  public boolean removeIf(Predicate<? super E> filter) {
    boolean changed = false;
    Iterator<E> it = iterator();
    while (it.hasNext()) {
      if (filter.test(it.next())) {
        it.remove();
        changed = true;
      }
    }
    return changed;
  }

  public void forEach(Consumer<? super E> action) {
    Iterator<E> it = iterator();
    while (it.hasNext()) action.accept(it.next());
  }

  public void clear() {
    Iterator<E> it = iterator();
    while (it.hasNext()) {
      it.next();
      it.remove();
    }
  }

  public Object[] toArray() {
    Object[] a = new Object[size()];
    Iterator<E> it = iterator();
    for (int i = 0; it.hasNext(); i++) a[i] = it.next();
    return a;
  }

  @SuppressWarnings("unchecked")
  public <T> T[] toArray(T[] a) {
    // The result is always a new array of references: the element type is not known here.
    Object[] out = a.length >= size() ? a : new Object[size()];
    Iterator<E> it = iterator();
    int i = 0;
    for (; it.hasNext(); i++) out[i] = it.next();
    if (i < out.length) out[i] = null;
    return (T[]) out;
  }

  public String toString() {
    Iterator<E> it = iterator();
    if (!it.hasNext()) return "[]";
    StringBuilder sb = new StringBuilder();
    sb.append('[');
    for (; ; ) {
      E e = it.next();
      sb.append(e == this ? "(this Collection)" : JObjects.text(e));
      if (!it.hasNext()) return sb.append(']').toString();
      sb.append(", ");
    }
  }
}
