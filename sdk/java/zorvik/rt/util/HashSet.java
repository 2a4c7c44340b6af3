package zorvik.rt.util;

/** java.util.HashSet: the keys of a HashMap, so in Java's order. */
public class HashSet<E> extends AbstractSet<E> implements Set<E> {
  private static final Object PRESENT = new Object();
  final HashMap<E, Object> map;

  public HashSet() {
    map = new HashMap<E, Object>();
  }

  public HashSet(int initialCapacity) {
    map = new HashMap<E, Object>(initialCapacity);
  }

  public HashSet(int initialCapacity, float loadFactor) {
    map = new HashMap<E, Object>(initialCapacity, loadFactor);
  }

  public HashSet(Collection<? extends E> c) {
    int capacity = (int) (c.size() / .75f) + 1;
    map = new HashMap<E, Object>(capacity > 16 ? capacity : 16);
    addAll(c);
  }

  /** LinkedHashSet's: the keys of a LinkedHashMap. */
  HashSet(int initialCapacity, float loadFactor, boolean linked) {
    map = new LinkedHashMap<E, Object>(initialCapacity, loadFactor);
  }

  public Iterator<E> iterator() {
    return map.keySet().iterator();
  }

  public int size() {
    return map.size();
  }

  public boolean isEmpty() {
    return map.isEmpty();
  }

  public boolean contains(Object o) {
    return map.containsKey(o);
  }

  public boolean add(E e) {
    return map.put(e, PRESENT) == null;
  }

  public boolean remove(Object o) {
    return map.remove(o) == PRESENT;
  }

  public void clear() {
    map.clear();
  }
}
