package zorvik.rt.util;

import java.util.Random;
import zorvik.rt.Fail;
import zorvik.rt.JObjects;

/** java.util.Collections. */
public final class Collections {
  private Collections() {}

  public static final List EMPTY_LIST = new Unmodifiable<Object>(new ArrayList<Object>(0));

  public static <T> void sort(List<T> list) {
    list.sort(null);
  }

  public static <T> void sort(List<T> list, Comparator<? super T> c) {
    list.sort(c);
  }

  public static void reverse(List<?> list) {
    for (int i = 0, j = list.size() - 1; i < j; i++, j--) swap(list, i, j);
  }

  @SuppressWarnings("unchecked")
  public static void swap(List<?> list, int i, int j) {
    List<Object> l = (List<Object>) list;
    l.set(i, l.set(j, l.get(i)));
  }

  public static void shuffle(List<?> list) {
    shuffle(list, new Random());
  }

  /** Java's walk from the end, so a seeded Random gives Java's order. */
  public static void shuffle(List<?> list, Random random) {
    for (int i = list.size(); i > 1; i--) swap(list, i - 1, random.nextInt(i));
  }

  public static <T> T max(Collection<? extends T> c) {
    return extreme(c, null, 1);
  }

  public static <T> T max(Collection<? extends T> c, Comparator<? super T> comparator) {
    return extreme(c, comparator, 1);
  }

  public static <T> T min(Collection<? extends T> c) {
    return extreme(c, null, -1);
  }

  public static <T> T min(Collection<? extends T> c, Comparator<? super T> comparator) {
    return extreme(c, comparator, -1);
  }

  private static <T> T extreme(Collection<? extends T> c, Comparator<? super T> comparator, int sign) {
    Iterator<? extends T> it = c.iterator();
    if (!it.hasNext()) Fail.noSuchElement();
    T best = it.next();
    while (it.hasNext()) {
      T e = it.next();
      if (sign * Arrays.compare(e, best, comparator) > 0) best = e;
    }
    return best;
  }

  public static int frequency(Collection<?> c, Object o) {
    int n = 0;
    Iterator<?> it = c.iterator();
    while (it.hasNext()) {
      if (JObjects.same(o, it.next())) n++;
    }
    return n;
  }

  public static <T> void fill(List<? super T> list, T value) {
    for (int i = 0; i < list.size(); i++) list.set(i, value);
  }

  @SafeVarargs
  public static <T> boolean addAll(Collection<? super T> c, T... elements) {
    boolean changed = false;
    for (int i = 0; i < elements.length; i++) changed |= c.add(elements[i]);
    return changed;
  }

  public static <T> int binarySearch(List<? extends T> list, T key) {
    return search(list, key, null);
  }

  public static <T> int binarySearch(List<? extends T> list, T key, Comparator<? super T> c) {
    return search(list, key, c);
  }

  private static int search(List<?> list, Object key, Comparator<?> c) {
    int lo = 0;
    int hi = list.size() - 1;
    while (lo <= hi) {
      int mid = (lo + hi) >>> 1;
      int r = Arrays.compare(list.get(mid), key, c);
      if (r < 0) {
        lo = mid + 1;
      } else if (r > 0) {
        hi = mid - 1;
      } else {
        return mid;
      }
    }
    return -(lo + 1);
  }

  @SuppressWarnings("unchecked")
  public static <T> List<T> emptyList() {
    return (List<T>) EMPTY_LIST;
  }

  public static <T> Set<T> emptySet() {
    return new UnmodifiableSet<T>(new HashSet<T>(0));
  }

  public static <K, V> Map<K, V> emptyMap() {
    return new UnmodifiableMap<K, V>(new HashMap<K, V>(0));
  }

  public static <T> List<T> singletonList(T o) {
    return nCopies(1, o);
  }

  public static <T> Set<T> singleton(T o) {
    HashSet<T> s = new HashSet<T>(1);
    s.add(o);
    return new UnmodifiableSet<T>(s);
  }

  public static <T> List<T> nCopies(int n, T o) {
    if (n < 0) Fail.thrown("java.lang.IllegalArgumentException", "List length = " + n);
    return new Copies<T>(n, o);
  }

  @SuppressWarnings("unchecked")
  public static <T> List<T> unmodifiableList(List<? extends T> list) {
    return new Unmodifiable<T>((List<T>) list);
  }

  @SuppressWarnings("unchecked")
  public static <T> Set<T> unmodifiableSet(Set<? extends T> set) {
    return new UnmodifiableSet<T>((Set<T>) set);
  }

  @SuppressWarnings("unchecked")
  public static <K, V> Map<K, V> unmodifiableMap(Map<? extends K, ? extends V> map) {
    return new UnmodifiableMap<K, V>((Map<K, V>) map);
  }

  @SuppressWarnings("unchecked")
  public static <T> Comparator<T> reverseOrder() {
    return (Comparator<T>) new Reverse<Object>(null);
  }

  @SuppressWarnings("unchecked")
  public static <T> Comparator<T> reverseOrder(Comparator<T> c) {
    return new Reverse<T>(c);
  }

  /** The natural order or a comparator's, turned round. */
  static final class Reverse<T> implements Comparator<T> {
    private final Comparator<T> c;

    Reverse(Comparator<T> c) {
      this.c = c;
    }

    public int compare(T a, T b) {
      return Arrays.compare(b, a, c);
    }
  }

  /** n times the same element. */
  static final class Copies<E> extends AbstractList<E> {
    private final int n;
    private final E element;

    Copies(int n, E element) {
      this.n = n;
      this.element = element;
    }

    public int size() {
      return n;
    }

    public E get(int index) {
      if (index < 0 || index >= n) Fail.outOfBounds(index, n);
      return element;
    }
  }

  /** A list that reads through to another and refuses every change. */
  static final class Unmodifiable<E> extends AbstractList<E> {
    private final List<E> list;

    Unmodifiable(List<E> list) {
      this.list = list;
    }

    public int size() {
      return list.size();
    }

    public E get(int index) {
      return list.get(index);
    }

    public boolean add(E e) {
      Fail.unsupported();
      return false;
    }

    public boolean remove(Object o) {
      Fail.unsupported();
      return false;
    }

    public void clear() {
      Fail.unsupported();
    }

    public void sort(Comparator<? super E> c) {
      Fail.unsupported();
    }

    public Iterator<E> iterator() {
      return new ReadOnly<E>(list.iterator());
    }
  }

  /** A set that reads through to another and refuses every change. */
  static final class UnmodifiableSet<E> extends AbstractSet<E> {
    private final Set<E> set;

    UnmodifiableSet(Set<E> set) {
      this.set = set;
    }

    public int size() {
      return set.size();
    }

    public boolean contains(Object o) {
      return set.contains(o);
    }

    public boolean add(E e) {
      Fail.unsupported();
      return false;
    }

    public boolean remove(Object o) {
      Fail.unsupported();
      return false;
    }

    public void clear() {
      Fail.unsupported();
    }

    public Iterator<E> iterator() {
      return new ReadOnly<E>(set.iterator());
    }
  }

  /** A map that reads through to another and refuses every change. */
  static final class UnmodifiableMap<K, V> extends AbstractMap<K, V> {
    private final Map<K, V> map;

    UnmodifiableMap(Map<K, V> map) {
      this.map = map;
    }

    public int size() {
      return map.size();
    }

    public V get(Object key) {
      return map.get(key);
    }

    public boolean containsKey(Object key) {
      return map.containsKey(key);
    }

    public V remove(Object key) {
      Fail.unsupported();
      return null;
    }

    public void clear() {
      Fail.unsupported();
    }

    public Set<Map.Entry<K, V>> entrySet() {
      return new UnmodifiableSet<Map.Entry<K, V>>(map.entrySet());
    }
  }

  /** An iterator whose remove() is refused. */
  static final class ReadOnly<E> implements Iterator<E> {
    private final Iterator<E> it;

    ReadOnly(Iterator<E> it) {
      this.it = it;
    }

    public boolean hasNext() {
      return it.hasNext();
    }

    public E next() {
      return it.next();
    }

    public void remove() {
      Fail.unsupported();
    }
  }
}
