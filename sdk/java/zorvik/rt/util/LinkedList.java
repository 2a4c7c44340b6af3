package zorvik.rt.util;

import zorvik.rt.Fail;

/** java.util.LinkedList: a doubly linked list, a List and a Deque. */
public class LinkedList<E> extends AbstractList<E> implements List<E>, Deque<E> {
  private Link<E> first;
  private Link<E> last;
  private int size;

  public LinkedList() {}

  public LinkedList(Collection<? extends E> c) {
    addAll(c);
  }

  public int size() {
    return size;
  }

  private Link<E> link(int index) {
    if (index < 0 || index >= size) Fail.outOfBounds(index, size);
    Link<E> x;
    if (index < (size >> 1)) {
      x = first;
      for (int i = 0; i < index; i++) x = x.next;
    } else {
      x = last;
      for (int i = size - 1; i > index; i--) x = x.prev;
    }
    return x;
  }

  void linkBefore(E e, Link<E> succ) {
    Link<E> pred = succ == null ? last : succ.prev;
    Link<E> n = new Link<E>(pred, e, succ);
    if (pred == null) {
      first = n;
    } else {
      pred.next = n;
    }
    if (succ == null) {
      last = n;
    } else {
      succ.prev = n;
    }
    size++;
    modCount++;
  }

  E unlink(Link<E> x) {
    E e = x.item;
    if (x.prev == null) {
      first = x.next;
    } else {
      x.prev.next = x.next;
    }
    if (x.next == null) {
      last = x.prev;
    } else {
      x.next.prev = x.prev;
    }
    x.prev = x.next = null;
    x.item = null;
    size--;
    modCount++;
    return e;
  }

  public E get(int index) {
    return link(index).item;
  }

  public E set(int index, E element) {
    Link<E> x = link(index);
    E old = x.item;
    x.item = element;
    return old;
  }

  public boolean add(E e) {
    linkBefore(e, null);
    return true;
  }

  public void add(int index, E element) {
    if (index < 0 || index > size) Fail.outOfBounds(index, size);
    linkBefore(element, index == size ? null : link(index));
  }

  public E remove(int index) {
    return unlink(link(index));
  }

  public boolean remove(Object o) {
    for (Link<E> x = first; x != null; x = x.next) {
      if (zorvik.rt.JObjects.same(o, x.item)) {
        unlink(x);
        return true;
      }
    }
    return false;
  }

  public void clear() {
    while (first != null) unlink(first);
  }

  public void addFirst(E e) {
    linkBefore(e, first);
  }

  public void addLast(E e) {
    linkBefore(e, null);
  }

  public boolean offerFirst(E e) {
    addFirst(e);
    return true;
  }

  public boolean offerLast(E e) {
    addLast(e);
    return true;
  }

  public boolean offer(E e) {
    addLast(e);
    return true;
  }

  public void push(E e) {
    addFirst(e);
  }

  public E pollFirst() {
    return first == null ? null : unlink(first);
  }

  public E pollLast() {
    return last == null ? null : unlink(last);
  }

  public E poll() {
    return pollFirst();
  }

  public E removeFirst() {
    if (first == null) Fail.noSuchElement();
    return unlink(first);
  }

  public E removeLast() {
    if (last == null) Fail.noSuchElement();
    return unlink(last);
  }

  public E remove() {
    return removeFirst();
  }

  public E pop() {
    return removeFirst();
  }

  public E peekFirst() {
    return first == null ? null : first.item;
  }

  public E peekLast() {
    return last == null ? null : last.item;
  }

  public E peek() {
    return peekFirst();
  }

  public E getFirst() {
    if (first == null) Fail.noSuchElement();
    return first.item;
  }

  public E getLast() {
    if (last == null) Fail.noSuchElement();
    return last.item;
  }

  public E element() {
    return getFirst();
  }

  public Iterator<E> iterator() {
    return new Itr<E>(this, false);
  }

  public Iterator<E> descendingIterator() {
    return new Itr<E>(this, true);
  }

  static final class Link<E> {
    E item;
    Link<E> prev;
    Link<E> next;

    Link(Link<E> prev, E item, Link<E> next) {
      this.prev = prev;
      this.item = item;
      this.next = next;
    }
  }

  /** Walks the links forwards or backwards. */
  static final class Itr<E> implements Iterator<E> {
    private final LinkedList<E> list;
    private final boolean backwards;
    private Link<E> next;
    private Link<E> returned;
    private int expected;

    Itr(LinkedList<E> list, boolean backwards) {
      this.list = list;
      this.backwards = backwards;
      next = backwards ? list.last : list.first;
      expected = list.modCount;
    }

    public boolean hasNext() {
      return next != null;
    }

    public E next() {
      if (expected != list.modCount) Fail.concurrentModification();
      if (next == null) Fail.noSuchElement();
      returned = next;
      next = backwards ? next.prev : next.next;
      return returned.item;
    }

    public void remove() {
      if (returned == null) Fail.illegalState();
      if (expected != list.modCount) Fail.concurrentModification();
      list.unlink(returned);
      returned = null;
      expected = list.modCount;
    }
  }
}
