package zorvik.rt.util;

import zorvik.rt.Fail;

/** java.util.ArrayDeque: a ring of elements that doubles when full. */
public class ArrayDeque<E> extends AbstractCollection<E> implements Deque<E> {
  private Object[] elements;
  private int head;
  private int size;
  int modCount;

  public ArrayDeque() {
    elements = new Object[16];
  }

  public ArrayDeque(int capacity) {
    elements = new Object[capacity < 8 ? 8 : capacity];
  }

  public ArrayDeque(Collection<? extends E> c) {
    this(c.size() + 1);
    addAll(c);
  }

  private void growIfFull() {
    if (size < elements.length) return;
    int capacity = elements.length * 2;
    if (capacity > Arrays.MAX_LENGTH) capacity = Arrays.MAX_LENGTH;
    Object[] bigger = new Object[capacity];
    for (int i = 0; i < size; i++) bigger[i] = elements[(head + i) % elements.length];
    elements = bigger;
    head = 0;
  }

  private int at(int i) {
    return (head + i) % elements.length;
  }

  public int size() {
    return size;
  }

  public boolean isEmpty() {
    return size == 0;
  }

  public void addFirst(E e) {
    if (e == null) Fail.thrown("java.lang.NullPointerException", null);
    growIfFull();
    head = (head - 1 + elements.length) % elements.length;
    elements[head] = e;
    size++;
    modCount++;
  }

  public void addLast(E e) {
    if (e == null) Fail.thrown("java.lang.NullPointerException", null);
    growIfFull();
    elements[at(size)] = e;
    size++;
    modCount++;
  }

  public boolean offerFirst(E e) {
    addFirst(e);
    return true;
  }

  public boolean offerLast(E e) {
    addLast(e);
    return true;
  }

  public boolean add(E e) {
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

  @SuppressWarnings("unchecked")
  public E pollFirst() {
    if (size == 0) return null;
    E e = (E) elements[head];
    elements[head] = null;
    head = at(1);
    size--;
    modCount++;
    return e;
  }

  @SuppressWarnings("unchecked")
  public E pollLast() {
    if (size == 0) return null;
    int i = at(size - 1);
    E e = (E) elements[i];
    elements[i] = null;
    size--;
    modCount++;
    return e;
  }

  public E poll() {
    return pollFirst();
  }

  public E removeFirst() {
    if (size == 0) Fail.noSuchElement();
    return pollFirst();
  }

  public E removeLast() {
    if (size == 0) Fail.noSuchElement();
    return pollLast();
  }

  public E remove() {
    return removeFirst();
  }

  public E pop() {
    return removeFirst();
  }

  @SuppressWarnings("unchecked")
  public E peekFirst() {
    return size == 0 ? null : (E) elements[head];
  }

  @SuppressWarnings("unchecked")
  public E peekLast() {
    return size == 0 ? null : (E) elements[at(size - 1)];
  }

  public E peek() {
    return peekFirst();
  }

  public E getFirst() {
    if (size == 0) Fail.noSuchElement();
    return peekFirst();
  }

  public E getLast() {
    if (size == 0) Fail.noSuchElement();
    return peekLast();
  }

  public E element() {
    return getFirst();
  }

  public void clear() {
    for (int i = 0; i < size; i++) elements[at(i)] = null;
    head = 0;
    size = 0;
    modCount++;
  }

  /** Removes the i-th element from the front, closing the gap. */
  void removeAt(int i) {
    for (int k = i; k < size - 1; k++) elements[at(k)] = elements[at(k + 1)];
    elements[at(size - 1)] = null;
    size--;
    modCount++;
  }

  public Iterator<E> iterator() {
    return new Itr<E>(this, false);
  }

  public Iterator<E> descendingIterator() {
    return new Itr<E>(this, true);
  }

  /** Front to back, or back to front. */
  static final class Itr<E> implements Iterator<E> {
    private final ArrayDeque<E> d;
    private final boolean backwards;
    private int done;
    private int last = -1;
    private int expected;

    Itr(ArrayDeque<E> d, boolean backwards) {
      this.d = d;
      this.backwards = backwards;
      expected = d.modCount;
    }

    public boolean hasNext() {
      return done < d.size;
    }

    @SuppressWarnings("unchecked")
    public E next() {
      if (expected != d.modCount) Fail.concurrentModification();
      if (done >= d.size) Fail.noSuchElement();
      last = backwards ? d.size - 1 - done : done;
      done++;
      return (E) d.elements[d.at(last)];
    }

    public void remove() {
      if (last < 0) Fail.illegalState();
      d.removeAt(last);
      if (!backwards) done--;
      last = -1;
      expected = d.modCount;
    }
  }
}
