package zorvik.rt.util;

import zorvik.rt.Fail;
import zorvik.rt.JObjects;
import zorvik.rt.util.function.UnaryOperator;

/** java.util.AbstractList: a list over get and size, with Java's equals and hashCode of lists. */
public abstract class AbstractList<E> extends AbstractCollection<E> implements List<E> {
  /** Changes of the list's size, which an iterator checks to see the list change under it. */
  protected int modCount;

  protected AbstractList() {}

  public abstract E get(int index);

  public boolean add(E e) {
    add(size(), e);
    return true;
  }

  public E set(int index, E element) {
    Fail.unsupported();
    return null;
  }

  public void add(int index, E element) {
    Fail.unsupported();
  }

  public E remove(int index) {
    Fail.unsupported();
    return null;
  }

  public int indexOf(Object o) {
    int n = size();
    for (int i = 0; i < n; i++) {
      if (JObjects.same(o, get(i))) return i;
    }
    return -1;
  }

  public int lastIndexOf(Object o) {
    for (int i = size() - 1; i >= 0; i--) {
      if (JObjects.same(o, get(i))) return i;
    }
    return -1;
  }

  public void clear() {
    for (int i = size() - 1; i >= 0; i--) remove(i);
  }

  public boolean addAll(int index, Collection<? extends E> c) {
    Iterator<? extends E> it = c.iterator();
    boolean changed = false;
    while (it.hasNext()) {
      add(index++, it.next());
      changed = true;
    }
    return changed;
  }

  public Iterator<E> iterator() {
    return new Itr<E>(this);
  }

  public List<E> subList(int from, int to) {
    if (from < 0) Fail.thrown("java.lang.IndexOutOfBoundsException", "fromIndex = " + from);
    if (to > size()) Fail.thrown("java.lang.IndexOutOfBoundsException", "toIndex = " + to);
    if (from > to) {
      Fail.thrown(
          "java.lang.IllegalArgumentException", "fromIndex(" + from + ") > toIndex(" + to + ")");
    }
    return new SubList<E>(this, from, to);
  }

  @SuppressWarnings("unchecked")
  public void sort(Comparator<? super E> c) {
    Object[] a = toArray();
    Arrays.sort(a, (Comparator<Object>) c);
    for (int i = 0; i < a.length; i++) set(i, (E) a[i]);
    modCount++;
  }

  public void replaceAll(UnaryOperator<E> operator) {
    int n = size();
    for (int i = 0; i < n; i++) set(i, operator.apply(get(i)));
  }

  public boolean equals(Object o) {
    if (o == this) return true;
    if (!(o instanceof List)) return false;
    Iterator<E> a = iterator();
    Iterator<?> b = ((List<?>) o).iterator();
    while (a.hasNext() && b.hasNext()) {
      if (!JObjects.same(a.next(), b.next())) return false;
    }
    return !(a.hasNext() || b.hasNext());
  }

  public int hashCode() {
    int h = 1;
    Iterator<E> it = iterator();
    while (it.hasNext()) {
      E e = it.next();
      h = 31 * h + (e == null ? 0 : JObjects.hash(e));
    }
    return h;
  }

  /** Removes the elements from..to-1 (what clear of a sublist does). */
  protected void removeRange(int from, int to) {
    for (int i = to - 1; i >= from; i--) remove(i);
  }

  /** The iterator of a list by index; remove() takes back the element next() gave. */
  static final class Itr<E> implements Iterator<E> {
    private final AbstractList<E> list;
    private int cursor;
    private int last = -1;
    private int expected;

    Itr(AbstractList<E> list) {
      this.list = list;
      expected = list.modCount;
    }

    public boolean hasNext() {
      return cursor != list.size();
    }

    public E next() {
      if (list.modCount != expected) Fail.concurrentModification();
      if (cursor >= list.size()) Fail.noSuchElement();
      last = cursor;
      return list.get(cursor++);
    }

    public void remove() {
      if (last < 0) Fail.illegalState();
      if (list.modCount != expected) Fail.concurrentModification();
      list.remove(last);
      cursor = last;
      last = -1;
      expected = list.modCount;
    }
  }

  /** A view of part of a list: its changes go through to the list. */
  static final class SubList<E> extends AbstractList<E> {
    private final AbstractList<E> parent;
    private final int offset;
    private int size;

    SubList(AbstractList<E> parent, int from, int to) {
      this.parent = parent;
      offset = from;
      size = to - from;
      modCount = parent.modCount;
    }

    private void check(int index, int limit) {
      if (parent.modCount != modCount) Fail.concurrentModification();
      if (index < 0 || index >= limit) Fail.outOfBounds(index, size);
    }

    public int size() {
      if (parent.modCount != modCount) Fail.concurrentModification();
      return size;
    }

    public E get(int index) {
      check(index, size);
      return parent.get(offset + index);
    }

    public E set(int index, E element) {
      check(index, size);
      return parent.set(offset + index, element);
    }

    public void add(int index, E element) {
      check(index, size + 1);
      parent.add(offset + index, element);
      modCount = parent.modCount;
      size++;
    }

    public E remove(int index) {
      check(index, size);
      E e = parent.remove(offset + index);
      modCount = parent.modCount;
      size--;
      return e;
    }
  }
}
