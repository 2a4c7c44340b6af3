package zorvik.rt.util;

import zorvik.rt.Fail;
import zorvik.rt.JObjects;
import zorvik.rt.util.function.Consumer;
import zorvik.rt.util.function.Predicate;

/** java.util.ArrayList: elements in an array that grows by half as much again when full. */
public class ArrayList<E> extends AbstractList<E> implements List<E> {
  private Object[] elements;
  private int size;

  public ArrayList() {
    elements = new Object[10];
  }

  public ArrayList(int capacity) {
    if (capacity < 0) Fail.thrown("java.lang.IllegalArgumentException", "Illegal Capacity: " + capacity);
    elements = new Object[capacity];
  }

  public ArrayList(Collection<? extends E> c) {
    elements = c.toArray();
    size = elements.length;
  }

  private void grow(int needed) {
    int capacity = elements.length + (elements.length >> 1);
    // An array holds at most 65535 elements: the last growth stops there.
    if (capacity > Arrays.MAX_LENGTH) capacity = Arrays.MAX_LENGTH;
    if (capacity < needed) capacity = needed;
    if (capacity < 10) capacity = 10;
    Object[] bigger = new Object[capacity];
    System.arraycopy(elements, 0, bigger, 0, size);
    elements = bigger;
  }

  public void ensureCapacity(int capacity) {
    if (capacity > elements.length) grow(capacity);
  }

  public void trimToSize() {}

  public int size() {
    return size;
  }

  public boolean isEmpty() {
    return size == 0;
  }

  @SuppressWarnings("unchecked")
  public E get(int index) {
    if (index < 0 || index >= size) Fail.outOfBounds(index, size);
    return (E) elements[index];
  }

  @SuppressWarnings("unchecked")
  public E set(int index, E element) {
    if (index < 0 || index >= size) Fail.outOfBounds(index, size);
    E old = (E) elements[index];
    elements[index] = element;
    return old;
  }

  public boolean add(E e) {
    modCount++;
    if (size == elements.length) grow(size + 1);
    elements[size++] = e;
    return true;
  }

  public void add(int index, E element) {
    if (index < 0 || index > size) Fail.outOfBounds(index, size);
    modCount++;
    if (size == elements.length) grow(size + 1);
    System.arraycopy(elements, index, elements, index + 1, size - index);
    elements[index] = element;
    size++;
  }

  @SuppressWarnings("unchecked")
  public E remove(int index) {
    if (index < 0 || index >= size) Fail.outOfBounds(index, size);
    modCount++;
    E old = (E) elements[index];
    System.arraycopy(elements, index + 1, elements, index, size - index - 1);
    elements[--size] = null;
    return old;
  }

  public boolean remove(Object o) {
    int i = indexOf(o);
    if (i < 0) return false;
    remove(i);
    return true;
  }

  public int indexOf(Object o) {
    for (int i = 0; i < size; i++) {
      if (JObjects.same(o, elements[i])) return i;
    }
    return -1;
  }

  public boolean contains(Object o) {
    return indexOf(o) >= 0;
  }

  public void clear() {
    modCount++;
    for (int i = 0; i < size; i++) elements[i] = null;
    size = 0;
  }

  public boolean addAll(Collection<? extends E> c) {
    Object[] a = c.toArray();
    modCount++;
    if (size + a.length > elements.length) grow(size + a.length);
    System.arraycopy(a, 0, elements, size, a.length);
    size += a.length;
    return a.length != 0;
  }

  public Object[] toArray() {
    Object[] a = new Object[size];
    System.arraycopy(elements, 0, a, 0, size);
    return a;
  }

  @SuppressWarnings("unchecked")
  public void forEach(Consumer<? super E> action) {
    int expected = modCount;
    for (int i = 0; i < size && modCount == expected; i++) action.accept((E) elements[i]);
    if (modCount != expected) Fail.concurrentModification();
  }

  @SuppressWarnings("unchecked")
  public boolean removeIf(Predicate<? super E> filter) {
    int kept = 0;
    for (int i = 0; i < size; i++) {
      if (!filter.test((E) elements[i])) elements[kept++] = elements[i];
    }
    if (kept == size) return false;
    for (int i = kept; i < size; i++) elements[i] = null;
    size = kept;
    modCount++;
    return true;
  }

  @SuppressWarnings("unchecked")
  public void sort(Comparator<? super E> c) {
    Arrays.sort(elements, 0, size, (Comparator<Object>) c);
    modCount++;
  }

  protected void removeRange(int from, int to) {
    modCount++;
    System.arraycopy(elements, to, elements, from, size - to);
    for (int i = size - (to - from); i < size; i++) elements[i] = null;
    size -= to - from;
  }
}
