package zorvik.rt.util;

import zorvik.rt.Fail;

/**
 * java.util.PriorityQueue: Java's binary heap in an array, sifted as Java sifts, so that it
 * iterates and prints in Java's order.
 */
public class PriorityQueue<E> extends AbstractCollection<E> implements Queue<E> {
  private Object[] queue;
  private int size;
  private final Comparator<? super E> comparator;
  int modCount;

  public PriorityQueue() {
    this(11, null);
  }

  public PriorityQueue(int initialCapacity) {
    this(initialCapacity, null);
  }

  public PriorityQueue(Comparator<? super E> comparator) {
    this(11, comparator);
  }

  public PriorityQueue(int initialCapacity, Comparator<? super E> comparator) {
    if (initialCapacity < 1) Fail.thrown("java.lang.IllegalArgumentException", null);
    queue = new Object[initialCapacity];
    this.comparator = comparator;
  }

  public PriorityQueue(Collection<? extends E> c) {
    comparator = null;
    queue = c.toArray();
    size = queue.length;
    if (queue.length == 0) queue = new Object[1];
    for (int i = (size >>> 1) - 1; i >= 0; i--) siftDown(i, queue[i]);
  }

  private int compare(Object a, Object b) {
    return Arrays.compare(a, b, comparator);
  }

  public Comparator<? super E> comparator() {
    return comparator;
  }

  public int size() {
    return size;
  }

  public boolean add(E e) {
    return offer(e);
  }

  public boolean offer(E e) {
    if (e == null) Fail.thrown("java.lang.NullPointerException", null);
    modCount++;
    int i = size;
    if (i >= queue.length) {
      int capacity = queue.length < 64 ? queue.length * 2 + 2 : queue.length + (queue.length >> 1);
      if (capacity > Arrays.MAX_LENGTH) capacity = Arrays.MAX_LENGTH;
      Object[] bigger = new Object[capacity];
      for (int k = 0; k < i; k++) bigger[k] = queue[k];
      queue = bigger;
    }
    size = i + 1;
    if (i == 0) {
      queue[0] = e;
    } else {
      siftUp(i, e);
    }
    return true;
  }

  @SuppressWarnings("unchecked")
  public E peek() {
    return size == 0 ? null : (E) queue[0];
  }

  public E element() {
    if (size == 0) Fail.noSuchElement();
    return peek();
  }

  @SuppressWarnings("unchecked")
  public E poll() {
    if (size == 0) return null;
    int s = --size;
    modCount++;
    E result = (E) queue[0];
    Object x = queue[s];
    queue[s] = null;
    if (s != 0) siftDown(0, x);
    return result;
  }

  public E remove() {
    if (size == 0) Fail.noSuchElement();
    return poll();
  }

  public boolean remove(Object o) {
    for (int i = 0; i < size; i++) {
      if (zorvik.rt.JObjects.same(o, queue[i])) {
        removeAt(i);
        return true;
      }
    }
    return false;
  }

  public boolean contains(Object o) {
    for (int i = 0; i < size; i++) {
      if (zorvik.rt.JObjects.same(o, queue[i])) return true;
    }
    return false;
  }

  public void clear() {
    modCount++;
    for (int i = 0; i < size; i++) queue[i] = null;
    size = 0;
  }

  public Object[] toArray() {
    Object[] a = new Object[size];
    for (int i = 0; i < size; i++) a[i] = queue[i];
    return a;
  }

  void removeAt(int i) {
    modCount++;
    int s = --size;
    if (s == i) {
      queue[i] = null;
    } else {
      Object moved = queue[s];
      queue[s] = null;
      siftDown(i, moved);
      if (queue[i] == moved) siftUp(i, moved);
    }
  }

  private void siftUp(int k, Object x) {
    while (k > 0) {
      int parent = (k - 1) >>> 1;
      Object e = queue[parent];
      if (compare(x, e) >= 0) break;
      queue[k] = e;
      k = parent;
    }
    queue[k] = x;
  }

  private void siftDown(int k, Object x) {
    int half = size >>> 1;
    while (k < half) {
      int child = (k << 1) + 1;
      Object c = queue[child];
      int right = child + 1;
      if (right < size && compare(c, queue[right]) > 0) c = queue[child = right];
      if (compare(x, c) <= 0) break;
      queue[k] = c;
      k = child;
    }
    queue[k] = x;
  }

  public Iterator<E> iterator() {
    return new Itr<E>(this);
  }

  /** The elements in the heap's array order, as Java's iterator gives them. */
  static final class Itr<E> implements Iterator<E> {
    private final PriorityQueue<E> q;
    private int cursor;
    private int last = -1;
    private int expected;

    Itr(PriorityQueue<E> q) {
      this.q = q;
      expected = q.modCount;
    }

    public boolean hasNext() {
      return cursor < q.size;
    }

    @SuppressWarnings("unchecked")
    public E next() {
      if (expected != q.modCount) Fail.concurrentModification();
      if (cursor >= q.size) Fail.noSuchElement();
      last = cursor;
      return (E) q.queue[cursor++];
    }

    public void remove() {
      if (last < 0) Fail.illegalState();
      if (expected != q.modCount) Fail.concurrentModification();
      q.removeAt(last);
      cursor = last;
      last = -1;
      expected = q.modCount;
    }
  }
}
