package zorvik.rt.util;

import zorvik.rt.Fail;
import zorvik.rt.JObjects;

/**
 * java.util.TreeMap: a red-black tree ordered by the keys' compareTo or by a comparator, with
 * Java's navigation. headMap, tailMap and subMap are views of a range of the same tree;
 * descendingMap and descendingKeySet are copies in the reverse order.
 */
public class TreeMap<K, V> extends AbstractMap<K, V> implements NavigableMap<K, V> {
  private static final boolean RED = false;
  private static final boolean BLACK = true;

  private final Comparator<? super K> comparator;
  Node<K, V> root;
  int size;
  int modCount;

  public TreeMap() {
    comparator = null;
  }

  public TreeMap(Comparator<? super K> comparator) {
    this.comparator = comparator;
  }

  public TreeMap(Map<? extends K, ? extends V> m) {
    comparator = null;
    putAll(m);
  }

  public Comparator<? super K> comparator() {
    return comparator;
  }

  final int compare(Object a, Object b) {
    return Arrays.compare(a, b, comparator);
  }

  public int size() {
    return size;
  }

  public boolean containsKey(Object key) {
    return getEntry(key) != null;
  }

  public V get(Object key) {
    Node<K, V> p = getEntry(key);
    return p == null ? null : p.value;
  }

  public V getOrDefault(Object key, V defaultValue) {
    Node<K, V> p = getEntry(key);
    return p == null ? defaultValue : p.value;
  }

  final Node<K, V> getEntry(Object key) {
    if (key == null && comparator == null) Fail.thrown("java.lang.NullPointerException", null);
    Node<K, V> p = root;
    while (p != null) {
      int c = compare(key, p.key);
      if (c < 0) {
        p = p.left;
      } else if (c > 0) {
        p = p.right;
      } else {
        return p;
      }
    }
    return null;
  }

  public V put(K key, V value) {
    Node<K, V> t = root;
    if (t == null) {
      compare(key, key); // a key that cannot be compared fails here, as in Java
      root = new Node<K, V>(key, value, null);
      size = 1;
      modCount++;
      return null;
    }
    Node<K, V> parent;
    int c;
    do {
      parent = t;
      c = compare(key, t.key);
      if (c < 0) {
        t = t.left;
      } else if (c > 0) {
        t = t.right;
      } else {
        V old = t.value;
        t.value = value;
        return old;
      }
    } while (t != null);
    Node<K, V> e = new Node<K, V>(key, value, parent);
    if (c < 0) {
      parent.left = e;
    } else {
      parent.right = e;
    }
    fixAfterInsertion(e);
    size++;
    modCount++;
    return null;
  }

  public V remove(Object key) {
    Node<K, V> p = getEntry(key);
    if (p == null) return null;
    V old = p.value;
    deleteEntry(p);
    return old;
  }

  public void clear() {
    modCount++;
    size = 0;
    root = null;
  }

  // Navigation: the nodes at or next to a key.
  static final int FLOOR = 0;
  static final int CEILING = 1;
  static final int LOWER = 2;
  static final int HIGHER = 3;

  final Node<K, V> find(Object key, int how) {
    Node<K, V> p = root;
    Node<K, V> best = null;
    while (p != null) {
      int c = compare(key, p.key);
      if (c == 0 && (how == FLOOR || how == CEILING)) return p;
      boolean goLeft = how == FLOOR || how == LOWER ? c <= 0 : c < 0;
      if (how == FLOOR || how == LOWER) {
        if (goLeft) {
          p = p.left;
        } else {
          best = p;
          p = p.right;
        }
      } else {
        if (goLeft) {
          best = p;
          p = p.left;
        } else {
          p = p.right;
        }
      }
    }
    return best;
  }

  final Node<K, V> firstNode() {
    Node<K, V> p = root;
    if (p != null) {
      while (p.left != null) p = p.left;
    }
    return p;
  }

  final Node<K, V> lastNode() {
    Node<K, V> p = root;
    if (p != null) {
      while (p.right != null) p = p.right;
    }
    return p;
  }

  static <K, V> K keyOrNull(Node<K, V> e) {
    return e == null ? null : e.key;
  }

  static <K, V> K key(Node<K, V> e) {
    if (e == null) Fail.noSuchElement();
    return e.key;
  }

  static <K, V> Map.Entry<K, V> snapshot(Node<K, V> e) {
    return e == null ? null : new SimpleEntry<K, V>(e.key, e.value);
  }

  public K firstKey() {
    return key(firstNode());
  }

  public K lastKey() {
    return key(lastNode());
  }

  public K floorKey(K key) {
    return keyOrNull(find(key, FLOOR));
  }

  public K ceilingKey(K key) {
    return keyOrNull(find(key, CEILING));
  }

  public K lowerKey(K key) {
    return keyOrNull(find(key, LOWER));
  }

  public K higherKey(K key) {
    return keyOrNull(find(key, HIGHER));
  }

  public Map.Entry<K, V> firstEntry() {
    return snapshot(firstNode());
  }

  public Map.Entry<K, V> lastEntry() {
    return snapshot(lastNode());
  }

  public Map.Entry<K, V> floorEntry(K key) {
    return snapshot(find(key, FLOOR));
  }

  public Map.Entry<K, V> ceilingEntry(K key) {
    return snapshot(find(key, CEILING));
  }

  public Map.Entry<K, V> lowerEntry(K key) {
    return snapshot(find(key, LOWER));
  }

  public Map.Entry<K, V> higherEntry(K key) {
    return snapshot(find(key, HIGHER));
  }

  public Map.Entry<K, V> pollFirstEntry() {
    Node<K, V> p = firstNode();
    Map.Entry<K, V> e = snapshot(p);
    if (p != null) deleteEntry(p);
    return e;
  }

  public Map.Entry<K, V> pollLastEntry() {
    Node<K, V> p = lastNode();
    Map.Entry<K, V> e = snapshot(p);
    if (p != null) deleteEntry(p);
    return e;
  }

  public SortedMap<K, V> headMap(K to) {
    return new Range<K, V>(this, false, null, false, true, to, false);
  }

  public NavigableMap<K, V> headMap(K to, boolean inclusive) {
    return new Range<K, V>(this, false, null, false, true, to, inclusive);
  }

  public SortedMap<K, V> tailMap(K from) {
    return new Range<K, V>(this, true, from, true, false, null, false);
  }

  public NavigableMap<K, V> tailMap(K from, boolean inclusive) {
    return new Range<K, V>(this, true, from, inclusive, false, null, false);
  }

  public SortedMap<K, V> subMap(K from, K to) {
    return subMap(from, true, to, false);
  }

  public NavigableMap<K, V> subMap(K from, boolean fromInclusive, K to, boolean toInclusive) {
    if (compare(from, to) > 0) Fail.thrown("java.lang.IllegalArgumentException", "fromKey > toKey");
    return new Range<K, V>(this, true, from, fromInclusive, true, to, toInclusive);
  }

  public NavigableMap<K, V> descendingMap() {
    TreeMap<K, V> m = new TreeMap<K, V>(Collections.reverseOrder(comparator));
    m.putAll(this);
    return m;
  }

  public NavigableSet<K> navigableKeySet() {
    return new TreeSet<K>(this);
  }

  public NavigableSet<K> descendingKeySet() {
    return descendingMap().navigableKeySet();
  }

  public Set<K> keySet() {
    return new TreeSet<K>(this);
  }

  public Set<Map.Entry<K, V>> entrySet() {
    return new Entries<K, V>(this, null);
  }

  static <K, V> Node<K, V> successor(Node<K, V> t) {
    if (t == null) return null;
    if (t.right != null) {
      Node<K, V> p = t.right;
      while (p.left != null) p = p.left;
      return p;
    }
    Node<K, V> p = t.parent;
    Node<K, V> ch = t;
    while (p != null && ch == p.right) {
      ch = p;
      p = p.parent;
    }
    return p;
  }

  static <K, V> Node<K, V> predecessor(Node<K, V> t) {
    if (t == null) return null;
    if (t.left != null) {
      Node<K, V> p = t.left;
      while (p.right != null) p = p.right;
      return p;
    }
    Node<K, V> p = t.parent;
    Node<K, V> ch = t;
    while (p != null && ch == p.left) {
      ch = p;
      p = p.parent;
    }
    return p;
  }

  private static <K, V> boolean colorOf(Node<K, V> p) {
    return p == null ? BLACK : p.color;
  }

  private static <K, V> Node<K, V> parentOf(Node<K, V> p) {
    return p == null ? null : p.parent;
  }

  private static <K, V> void setColor(Node<K, V> p, boolean c) {
    if (p != null) p.color = c;
  }

  private static <K, V> Node<K, V> leftOf(Node<K, V> p) {
    return p == null ? null : p.left;
  }

  private static <K, V> Node<K, V> rightOf(Node<K, V> p) {
    return p == null ? null : p.right;
  }

  private void rotateLeft(Node<K, V> p) {
    if (p == null) return;
    Node<K, V> r = p.right;
    p.right = r.left;
    if (r.left != null) r.left.parent = p;
    r.parent = p.parent;
    if (p.parent == null) {
      root = r;
    } else if (p.parent.left == p) {
      p.parent.left = r;
    } else {
      p.parent.right = r;
    }
    r.left = p;
    p.parent = r;
  }

  private void rotateRight(Node<K, V> p) {
    if (p == null) return;
    Node<K, V> l = p.left;
    p.left = l.right;
    if (l.right != null) l.right.parent = p;
    l.parent = p.parent;
    if (p.parent == null) {
      root = l;
    } else if (p.parent.right == p) {
      p.parent.right = l;
    } else {
      p.parent.left = l;
    }
    l.right = p;
    p.parent = l;
  }

  private void fixAfterInsertion(Node<K, V> x) {
    x.color = RED;
    while (x != null && x != root && x.parent.color == RED) {
      if (parentOf(x) == leftOf(parentOf(parentOf(x)))) {
        Node<K, V> y = rightOf(parentOf(parentOf(x)));
        if (colorOf(y) == RED) {
          setColor(parentOf(x), BLACK);
          setColor(y, BLACK);
          setColor(parentOf(parentOf(x)), RED);
          x = parentOf(parentOf(x));
        } else {
          if (x == rightOf(parentOf(x))) {
            x = parentOf(x);
            rotateLeft(x);
          }
          setColor(parentOf(x), BLACK);
          setColor(parentOf(parentOf(x)), RED);
          rotateRight(parentOf(parentOf(x)));
        }
      } else {
        Node<K, V> y = leftOf(parentOf(parentOf(x)));
        if (colorOf(y) == RED) {
          setColor(parentOf(x), BLACK);
          setColor(y, BLACK);
          setColor(parentOf(parentOf(x)), RED);
          x = parentOf(parentOf(x));
        } else {
          if (x == leftOf(parentOf(x))) {
            x = parentOf(x);
            rotateRight(x);
          }
          setColor(parentOf(x), BLACK);
          setColor(parentOf(parentOf(x)), RED);
          rotateLeft(parentOf(parentOf(x)));
        }
      }
    }
    root.color = BLACK;
  }

  final void deleteEntry(Node<K, V> p) {
    modCount++;
    size--;
    // A node with two children takes its successor's key and value; the successor goes.
    if (p.left != null && p.right != null) {
      Node<K, V> s = successor(p);
      p.key = s.key;
      p.value = s.value;
      p = s;
    }
    Node<K, V> replacement = p.left != null ? p.left : p.right;
    if (replacement != null) {
      replacement.parent = p.parent;
      if (p.parent == null) {
        root = replacement;
      } else if (p == p.parent.left) {
        p.parent.left = replacement;
      } else {
        p.parent.right = replacement;
      }
      p.left = p.right = p.parent = null;
      if (p.color == BLACK) fixAfterDeletion(replacement);
    } else if (p.parent == null) {
      root = null;
    } else {
      if (p.color == BLACK) fixAfterDeletion(p);
      if (p.parent != null) {
        if (p == p.parent.left) {
          p.parent.left = null;
        } else if (p == p.parent.right) {
          p.parent.right = null;
        }
        p.parent = null;
      }
    }
  }

  private void fixAfterDeletion(Node<K, V> x) {
    while (x != root && colorOf(x) == BLACK) {
      if (x == leftOf(parentOf(x))) {
        Node<K, V> sib = rightOf(parentOf(x));
        if (colorOf(sib) == RED) {
          setColor(sib, BLACK);
          setColor(parentOf(x), RED);
          rotateLeft(parentOf(x));
          sib = rightOf(parentOf(x));
        }
        if (colorOf(leftOf(sib)) == BLACK && colorOf(rightOf(sib)) == BLACK) {
          setColor(sib, RED);
          x = parentOf(x);
        } else {
          if (colorOf(rightOf(sib)) == BLACK) {
            setColor(leftOf(sib), BLACK);
            setColor(sib, RED);
            rotateRight(sib);
            sib = rightOf(parentOf(x));
          }
          setColor(sib, colorOf(parentOf(x)));
          setColor(parentOf(x), BLACK);
          setColor(rightOf(sib), BLACK);
          rotateLeft(parentOf(x));
          x = root;
        }
      } else {
        Node<K, V> sib = leftOf(parentOf(x));
        if (colorOf(sib) == RED) {
          setColor(sib, BLACK);
          setColor(parentOf(x), RED);
          rotateRight(parentOf(x));
          sib = leftOf(parentOf(x));
        }
        if (colorOf(rightOf(sib)) == BLACK && colorOf(leftOf(sib)) == BLACK) {
          setColor(sib, RED);
          x = parentOf(x);
        } else {
          if (colorOf(leftOf(sib)) == BLACK) {
            setColor(rightOf(sib), BLACK);
            setColor(sib, RED);
            rotateLeft(sib);
            sib = leftOf(parentOf(x));
          }
          setColor(sib, colorOf(parentOf(x)));
          setColor(parentOf(x), BLACK);
          setColor(leftOf(sib), BLACK);
          rotateRight(parentOf(x));
          x = root;
        }
      }
    }
    setColor(x, BLACK);
  }

  /** A node of the tree, and an entry of the map. */
  static final class Node<K, V> implements Map.Entry<K, V> {
    K key;
    V value;
    Node<K, V> left;
    Node<K, V> right;
    Node<K, V> parent;
    boolean color = BLACK;

    Node(K key, V value, Node<K, V> parent) {
      this.key = key;
      this.value = value;
      this.parent = parent;
    }

    public K getKey() {
      return key;
    }

    public V getValue() {
      return value;
    }

    public V setValue(V value) {
      V old = this.value;
      this.value = value;
      return old;
    }

    public boolean equals(Object o) {
      return entryEquals(this, o);
    }

    public int hashCode() {
      return entryHash(key, value);
    }

    public String toString() {
      return JObjects.text(key) + "=" + JObjects.text(value);
    }
  }

  /** The entries of the tree, or of a range of it, in order. */
  static final class Entries<K, V> extends AbstractSet<Map.Entry<K, V>> {
    private final TreeMap<K, V> map;
    private final Range<K, V> range;

    Entries(TreeMap<K, V> map, Range<K, V> range) {
      this.map = map;
      this.range = range;
    }

    public int size() {
      if (range == null) return map.size;
      int n = 0;
      Iterator<Map.Entry<K, V>> it = iterator();
      while (it.hasNext()) {
        it.next();
        n++;
      }
      return n;
    }

    public Iterator<Map.Entry<K, V>> iterator() {
      if (range == null) return new NodeIterator<K, V>(map, map.firstNode(), null);
      return new NodeIterator<K, V>(map, range.lowest(), range);
    }

    public boolean contains(Object o) {
      if (!(o instanceof Map.Entry)) return false;
      Map.Entry<?, ?> e = (Map.Entry<?, ?>) o;
      if (range != null && !range.inRange(e.getKey())) return false;
      Node<K, V> p = map.getEntry(e.getKey());
      return p != null && JObjects.same(p.value, e.getValue());
    }
  }

  /** Nodes from the first on, while they lie in the range. */
  static final class NodeIterator<K, V> implements Iterator<Map.Entry<K, V>> {
    private final TreeMap<K, V> map;
    private final Range<K, V> range;
    private Node<K, V> next;
    private Node<K, V> last;
    private int expected;

    NodeIterator(TreeMap<K, V> map, Node<K, V> first, Range<K, V> range) {
      this.map = map;
      this.range = range;
      next = first != null && (range == null || range.belowHigh(first.key)) ? first : null;
      expected = map.modCount;
    }

    public boolean hasNext() {
      return next != null;
    }

    public Map.Entry<K, V> next() {
      Node<K, V> e = next;
      if (e == null) Fail.noSuchElement();
      if (map.modCount != expected) Fail.concurrentModification();
      next = successor(e);
      if (next != null && range != null && !range.belowHigh(next.key)) next = null;
      last = e;
      return e;
    }

    public void remove() {
      if (last == null) Fail.illegalState();
      if (map.modCount != expected) Fail.concurrentModification();
      // A node with two children takes its successor's place: the next node is then this one.
      if (last.left != null && last.right != null) next = last;
      map.deleteEntry(last);
      expected = map.modCount;
      last = null;
    }
  }

  /** headMap, tailMap and subMap: the part of the tree between two bounds, a view. */
  static final class Range<K, V> extends AbstractMap<K, V> implements NavigableMap<K, V> {
    final TreeMap<K, V> map;
    final boolean hasLow;
    final K low;
    final boolean lowInclusive;
    final boolean hasHigh;
    final K high;
    final boolean highInclusive;

    Range(TreeMap<K, V> map, boolean hasLow, K low, boolean lowInclusive, boolean hasHigh, K high,
        boolean highInclusive) {
      this.map = map;
      this.hasLow = hasLow;
      this.low = low;
      this.lowInclusive = lowInclusive;
      this.hasHigh = hasHigh;
      this.high = high;
      this.highInclusive = highInclusive;
      if (hasLow) map.compare(low, low);
      if (hasHigh) map.compare(high, high);
    }

    boolean aboveLow(Object key) {
      if (!hasLow) return true;
      int c = map.compare(key, low);
      return c > 0 || (c == 0 && lowInclusive);
    }

    boolean belowHigh(Object key) {
      if (!hasHigh) return true;
      int c = map.compare(key, high);
      return c < 0 || (c == 0 && highInclusive);
    }

    boolean inRange(Object key) {
      return aboveLow(key) && belowHigh(key);
    }

    Node<K, V> lowest() {
      Node<K, V> e =
          !hasLow ? map.firstNode() : map.find(low, lowInclusive ? CEILING : HIGHER);
      return e != null && belowHigh(e.key) ? e : null;
    }

    Node<K, V> highest() {
      Node<K, V> e = !hasHigh ? map.lastNode() : map.find(high, highInclusive ? FLOOR : LOWER);
      return e != null && aboveLow(e.key) ? e : null;
    }

    Node<K, V> inside(Node<K, V> e) {
      return e != null && inRange(e.key) ? e : null;
    }

    public Set<Map.Entry<K, V>> entrySet() {
      return new Entries<K, V>(map, this);
    }

    public Set<K> keySet() {
      return new KeyView<K, V>(this);
    }

    public boolean containsKey(Object key) {
      return inRange(key) && map.containsKey(key);
    }

    public V get(Object key) {
      return inRange(key) ? map.get(key) : null;
    }

    public V put(K key, V value) {
      if (!inRange(key)) Fail.thrown("java.lang.IllegalArgumentException", "key out of range");
      return map.put(key, value);
    }

    public V remove(Object key) {
      return inRange(key) ? map.remove(key) : null;
    }

    public Comparator<? super K> comparator() {
      return map.comparator();
    }

    public K firstKey() {
      return key(lowest());
    }

    public K lastKey() {
      return key(highest());
    }

    public K floorKey(K key) {
      return keyOrNull(floorNode(key));
    }

    public K ceilingKey(K key) {
      return keyOrNull(ceilingNode(key));
    }

    public K lowerKey(K key) {
      return keyOrNull(lowerNode(key));
    }

    public K higherKey(K key) {
      return keyOrNull(higherNode(key));
    }

    private Node<K, V> floorNode(K key) {
      if (!belowHigh(key)) return highest();
      return inside(map.find(key, FLOOR));
    }

    private Node<K, V> ceilingNode(K key) {
      if (!aboveLow(key)) return lowest();
      return inside(map.find(key, CEILING));
    }

    private Node<K, V> lowerNode(K key) {
      if (!belowHigh(key)) return highest();
      return inside(map.find(key, LOWER));
    }

    private Node<K, V> higherNode(K key) {
      if (!aboveLow(key)) return lowest();
      return inside(map.find(key, HIGHER));
    }

    public Map.Entry<K, V> firstEntry() {
      return snapshot(lowest());
    }

    public Map.Entry<K, V> lastEntry() {
      return snapshot(highest());
    }

    public Map.Entry<K, V> floorEntry(K key) {
      return snapshot(floorNode(key));
    }

    public Map.Entry<K, V> ceilingEntry(K key) {
      return snapshot(ceilingNode(key));
    }

    public Map.Entry<K, V> lowerEntry(K key) {
      return snapshot(lowerNode(key));
    }

    public Map.Entry<K, V> higherEntry(K key) {
      return snapshot(higherNode(key));
    }

    public Map.Entry<K, V> pollFirstEntry() {
      Node<K, V> p = lowest();
      Map.Entry<K, V> e = snapshot(p);
      if (p != null) map.deleteEntry(p);
      return e;
    }

    public Map.Entry<K, V> pollLastEntry() {
      Node<K, V> p = highest();
      Map.Entry<K, V> e = snapshot(p);
      if (p != null) map.deleteEntry(p);
      return e;
    }

    // A range of a range: the tighter bound of the two on each side.
    private NavigableMap<K, V> narrowed(boolean hasLo, K lo, boolean loInc, boolean hasHi, K hi,
        boolean hiInc) {
      if (hasLo && !inRange(lo) && !(hasLow && map.compare(lo, low) == 0)) {
        Fail.thrown("java.lang.IllegalArgumentException", "fromKey out of range");
      }
      if (hasHi && !inRange(hi) && !(hasHigh && map.compare(hi, high) == 0)) {
        Fail.thrown("java.lang.IllegalArgumentException", "toKey out of range");
      }
      if (!hasLo) {
        hasLo = hasLow;
        lo = low;
        loInc = lowInclusive;
      }
      if (!hasHi) {
        hasHi = hasHigh;
        hi = high;
        hiInc = highInclusive;
      }
      return new Range<K, V>(map, hasLo, lo, loInc, hasHi, hi, hiInc);
    }

    public SortedMap<K, V> headMap(K to) {
      return narrowed(false, null, false, true, to, false);
    }

    public NavigableMap<K, V> headMap(K to, boolean inclusive) {
      return narrowed(false, null, false, true, to, inclusive);
    }

    public SortedMap<K, V> tailMap(K from) {
      return narrowed(true, from, true, false, null, false);
    }

    public NavigableMap<K, V> tailMap(K from, boolean inclusive) {
      return narrowed(true, from, inclusive, false, null, false);
    }

    public SortedMap<K, V> subMap(K from, K to) {
      return narrowed(true, from, true, true, to, false);
    }

    public NavigableMap<K, V> subMap(K from, boolean fromInclusive, K to, boolean toInclusive) {
      return narrowed(true, from, fromInclusive, true, to, toInclusive);
    }

    public NavigableMap<K, V> descendingMap() {
      TreeMap<K, V> m = new TreeMap<K, V>(Collections.reverseOrder(map.comparator()));
      m.putAll(this);
      return m;
    }

    public NavigableSet<K> navigableKeySet() {
      TreeSet<K> s = new TreeSet<K>(map.comparator());
      s.addAll(keySet());
      return s;
    }

    public NavigableSet<K> descendingKeySet() {
      return descendingMap().navigableKeySet();
    }
  }
}
