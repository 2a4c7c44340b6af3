package zorvik.rt.util;

/** java.util.TreeSet: the keys of a TreeMap (or of a range of one, for its views). */
public class TreeSet<E> extends AbstractSet<E> implements NavigableSet<E> {
  private static final Object PRESENT = new Object();
  private final NavigableMap<E, Object> map;

  @SuppressWarnings("unchecked")
  TreeSet(NavigableMap<E, ?> map) {
    this.map = (NavigableMap<E, Object>) map;
  }

  public TreeSet() {
    map = new TreeMap<E, Object>();
  }

  public TreeSet(Comparator<? super E> comparator) {
    map = new TreeMap<E, Object>(comparator);
  }

  public TreeSet(Collection<? extends E> c) {
    map = new TreeMap<E, Object>();
    addAll(c);
  }

  public Iterator<E> iterator() {
    return new AbstractMap.ViewIterator<E, Object, E>(map.entrySet().iterator(), true);
  }

  public Iterator<E> descendingIterator() {
    return descendingSet().iterator();
  }

  public NavigableSet<E> descendingSet() {
    return new TreeSet<E>(map.descendingMap());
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

  public Comparator<? super E> comparator() {
    return map.comparator();
  }

  public E first() {
    return map.firstKey();
  }

  public E last() {
    return map.lastKey();
  }

  public E floor(E e) {
    return map.floorKey(e);
  }

  public E ceiling(E e) {
    return map.ceilingKey(e);
  }

  public E lower(E e) {
    return map.lowerKey(e);
  }

  public E higher(E e) {
    return map.higherKey(e);
  }

  public E pollFirst() {
    Map.Entry<E, ?> e = map.pollFirstEntry();
    return e == null ? null : e.getKey();
  }

  public E pollLast() {
    Map.Entry<E, ?> e = map.pollLastEntry();
    return e == null ? null : e.getKey();
  }

  public SortedSet<E> headSet(E to) {
    return new TreeSet<E>(map.headMap(to, false));
  }

  public NavigableSet<E> headSet(E to, boolean inclusive) {
    return new TreeSet<E>(map.headMap(to, inclusive));
  }

  public SortedSet<E> tailSet(E from) {
    return new TreeSet<E>(map.tailMap(from, true));
  }

  public NavigableSet<E> tailSet(E from, boolean inclusive) {
    return new TreeSet<E>(map.tailMap(from, inclusive));
  }

  public SortedSet<E> subSet(E from, E to) {
    return new TreeSet<E>(map.subMap(from, true, to, false));
  }
}
