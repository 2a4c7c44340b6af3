package zorvik.rt.util;

import zorvik.rt.Fail;

/**
 * java.util.LinkedHashMap: a HashMap whose nodes are also linked in the order they were put (or,
 * with accessOrder, last used), which is the order it iterates in.
 */
public class LinkedHashMap<K, V> extends HashMap<K, V> implements Map<K, V> {
  Linked<K, V> head;
  Linked<K, V> tail;
  final boolean accessOrder;

  public LinkedHashMap() {
    accessOrder = false;
  }

  public LinkedHashMap(int initialCapacity) {
    super(initialCapacity);
    accessOrder = false;
  }

  public LinkedHashMap(int initialCapacity, float loadFactor) {
    super(initialCapacity, loadFactor);
    accessOrder = false;
  }

  public LinkedHashMap(int initialCapacity, float loadFactor, boolean accessOrder) {
    super(initialCapacity, loadFactor);
    this.accessOrder = accessOrder;
  }

  public LinkedHashMap(Map<? extends K, ? extends V> m) {
    accessOrder = false;
    putMapEntries(m);
  }

  /** Asked after each put that added a key: true removes the eldest entry (an LRU cache). */
  protected boolean removeEldestEntry(Map.Entry<K, V> eldest) {
    return false;
  }

  public V get(Object key) {
    Node<K, V> e = getNode(hash(key), key);
    if (e == null) return null;
    if (accessOrder) afterNodeAccess(e);
    return e.value;
  }

  public V getOrDefault(Object key, V defaultValue) {
    Node<K, V> e = getNode(hash(key), key);
    if (e == null) return defaultValue;
    if (accessOrder) afterNodeAccess(e);
    return e.value;
  }

  Node<K, V> newNode(int hash, K key, V value, Node<K, V> next) {
    Linked<K, V> p = new Linked<K, V>(hash, key, value, next);
    Linked<K, V> last = tail;
    tail = p;
    if (last == null) {
      head = p;
    } else {
      p.before = last;
      last.after = p;
    }
    return p;
  }

  void afterNodeRemoval(Node<K, V> e) {
    Linked<K, V> p = (Linked<K, V>) e;
    Linked<K, V> b = p.before, a = p.after;
    p.before = p.after = null;
    if (b == null) {
      head = a;
    } else {
      b.after = a;
    }
    if (a == null) {
      tail = b;
    } else {
      a.before = b;
    }
  }

  void afterNodeInsertion() {
    Linked<K, V> first = head;
    if (first != null && removeEldestEntry(first)) removeNode(first.hash, first.key);
  }

  void afterNodeAccess(Node<K, V> e) {
    if (!accessOrder || tail == e) return;
    Linked<K, V> p = (Linked<K, V>) e;
    afterNodeRemoval(p);
    Linked<K, V> last = tail;
    tail = p;
    if (last == null) {
      head = p;
    } else {
      p.before = last;
      last.after = p;
    }
    ++modCount;
  }

  void afterClear() {
    head = tail = null;
  }

  public boolean containsValue(Object value) {
    for (Linked<K, V> e = head; e != null; e = e.after) {
      if (zorvik.rt.JObjects.same(value, e.value)) return true;
    }
    return false;
  }

  Iterator<Map.Entry<K, V>> entryIterator() {
    return new LinkedIterator<K, V>(this);
  }

  /** A node that also knows the ones put before and after it. */
  static final class Linked<K, V> extends HashMap.Node<K, V> {
    Linked<K, V> before;
    Linked<K, V> after;

    Linked(int hash, K key, V value, Node<K, V> next) {
      super(hash, key, value, next);
    }
  }

  /** The nodes in their linked order. */
  static final class LinkedIterator<K, V> implements Iterator<Map.Entry<K, V>> {
    private final LinkedHashMap<K, V> map;
    private Linked<K, V> next;
    private Linked<K, V> current;
    private int expected;

    LinkedIterator(LinkedHashMap<K, V> map) {
      this.map = map;
      next = map.head;
      expected = map.modCount;
    }

    public boolean hasNext() {
      return next != null;
    }

    public Map.Entry<K, V> next() {
      Linked<K, V> e = next;
      if (map.modCount != expected) Fail.concurrentModification();
      if (e == null) Fail.noSuchElement();
      current = e;
      next = e.after;
      return e;
    }

    public void remove() {
      Node<K, V> p = current;
      if (p == null) Fail.illegalState();
      if (map.modCount != expected) Fail.concurrentModification();
      current = null;
      map.removeNode(p.hash, p.key);
      expected = map.modCount;
    }
  }
}
