package zorvik.rt.util;

import zorvik.rt.Fail;
import zorvik.rt.JObjects;

/**
 * java.util.HashMap, laid out as Java's so that it iterates in Java's order: a power-of-two table
 * of chains, 16 buckets at first, the hash spread as h ^ h >>> 16, twice the buckets past three
 * quarters full, each chain split in order on a resize. (Java turns long chains into trees; that
 * keeps their order, and here they stay chains.)
 */
public class HashMap<K, V> extends AbstractMap<K, V> implements Map<K, V> {
  static final int MAXIMUM_CAPACITY = 1 << 30;

  Node<K, V>[] table;
  int size;
  int modCount;
  int threshold;
  final float loadFactor;

  public HashMap() {
    loadFactor = 0.75f;
  }

  public HashMap(int initialCapacity) {
    this(initialCapacity, 0.75f);
  }

  public HashMap(int initialCapacity, float loadFactor) {
    if (initialCapacity < 0) {
      Fail.thrown(
          "java.lang.IllegalArgumentException", "Illegal initial capacity: " + initialCapacity);
    }
    if (initialCapacity > MAXIMUM_CAPACITY) initialCapacity = MAXIMUM_CAPACITY;
    if (loadFactor <= 0 || loadFactor != loadFactor) {
      Fail.thrown("java.lang.IllegalArgumentException", "Illegal load factor: " + loadFactor);
    }
    this.loadFactor = loadFactor;
    threshold = tableSizeFor(initialCapacity);
  }

  public HashMap(Map<? extends K, ? extends V> m) {
    loadFactor = 0.75f;
    putMapEntries(m);
  }

  static int hash(Object key) {
    if (key == null) return 0;
    int h = JObjects.hash(key);
    return h ^ (h >>> 16);
  }

  static int tableSizeFor(int cap) {
    int n = cap - 1;
    n |= n >>> 1;
    n |= n >>> 2;
    n |= n >>> 4;
    n |= n >>> 8;
    n |= n >>> 16;
    return (n < 0) ? 1 : (n >= MAXIMUM_CAPACITY) ? MAXIMUM_CAPACITY : n + 1;
  }

  final void putMapEntries(Map<? extends K, ? extends V> m) {
    int s = m.size();
    if (s <= 0) return;
    if (table == null) {
      float ft = ((float) s / loadFactor) + 1.0f;
      int t = ft < (float) MAXIMUM_CAPACITY ? (int) ft : MAXIMUM_CAPACITY;
      if (t > threshold) threshold = tableSizeFor(t);
    } else if (s > threshold) {
      resize();
    }
    Iterator<? extends Map.Entry<? extends K, ? extends V>> it = m.entrySet().iterator();
    while (it.hasNext()) {
      Map.Entry<? extends K, ? extends V> e = it.next();
      K key = e.getKey();
      putVal(hash(key), key, e.getValue(), false);
    }
  }

  public int size() {
    return size;
  }

  public boolean isEmpty() {
    return size == 0;
  }

  public V get(Object key) {
    Node<K, V> e = getNode(hash(key), key);
    return e == null ? null : e.value;
  }

  public V getOrDefault(Object key, V defaultValue) {
    Node<K, V> e = getNode(hash(key), key);
    return e == null ? defaultValue : e.value;
  }

  public boolean containsKey(Object key) {
    return getNode(hash(key), key) != null;
  }

  final Node<K, V> getNode(int hash, Object key) {
    Node<K, V>[] tab = table;
    if (tab == null) return null;
    for (Node<K, V> e = tab[(tab.length - 1) & hash]; e != null; e = e.next) {
      if (e.hash == hash && (e.key == key || (key != null && JObjects.equal(key, e.key)))) return e;
    }
    return null;
  }

  public V put(K key, V value) {
    return putVal(hash(key), key, value, false);
  }

  public V putIfAbsent(K key, V value) {
    return putVal(hash(key), key, value, true);
  }

  final V putVal(int hash, K key, V value, boolean onlyIfAbsent) {
    Node<K, V>[] tab = table;
    if (tab == null || tab.length == 0) tab = resize();
    int i = (tab.length - 1) & hash;
    Node<K, V> p = tab[i];
    if (p == null) {
      tab[i] = newNode(hash, key, value, null);
    } else {
      Node<K, V> e = null;
      for (; ; ) {
        if (p.hash == hash && (p.key == key || (key != null && JObjects.equal(key, p.key)))) {
          e = p;
          break;
        }
        if (p.next == null) {
          p.next = newNode(hash, key, value, null);
          break;
        }
        p = p.next;
      }
      if (e != null) {
        V old = e.value;
        if (!onlyIfAbsent || old == null) e.value = value;
        afterNodeAccess(e);
        return old;
      }
    }
    ++modCount;
    if (++size > threshold) resize();
    afterNodeInsertion();
    return null;
  }

  @SuppressWarnings("unchecked")
  final Node<K, V>[] resize() {
    Node<K, V>[] oldTab = table;
    int oldCap = oldTab == null ? 0 : oldTab.length;
    int oldThr = threshold;
    int newCap;
    int newThr = 0;
    if (oldCap > 0) {
      if (oldCap >= MAXIMUM_CAPACITY) {
        threshold = Integer.MAX_VALUE;
        return oldTab;
      }
      newCap = oldCap << 1;
      if (newCap < MAXIMUM_CAPACITY && oldCap >= 16) newThr = oldThr << 1;
    } else if (oldThr > 0) {
      newCap = oldThr; // the initial capacity was kept in threshold
    } else {
      newCap = 16;
      newThr = 12;
    }
    if (newThr == 0) {
      float ft = (float) newCap * loadFactor;
      newThr =
          newCap < MAXIMUM_CAPACITY && ft < (float) MAXIMUM_CAPACITY
              ? (int) ft
              : Integer.MAX_VALUE;
    }
    threshold = newThr;
    Node<K, V>[] newTab = (Node<K, V>[]) new Node[newCap];
    table = newTab;
    if (oldTab == null) return newTab;
    for (int j = 0; j < oldCap; ++j) {
      Node<K, V> e = oldTab[j];
      if (e == null) continue;
      oldTab[j] = null;
      // Each chain splits into the nodes that stay and those that move up by oldCap, each part
      // in its old order.
      Node<K, V> loHead = null, loTail = null, hiHead = null, hiTail = null;
      while (e != null) {
        Node<K, V> next = e.next;
        if ((e.hash & oldCap) == 0) {
          if (loTail == null) {
            loHead = e;
          } else {
            loTail.next = e;
          }
          loTail = e;
        } else {
          if (hiTail == null) {
            hiHead = e;
          } else {
            hiTail.next = e;
          }
          hiTail = e;
        }
        e = next;
      }
      if (loTail != null) {
        loTail.next = null;
        newTab[j] = loHead;
      }
      if (hiTail != null) {
        hiTail.next = null;
        newTab[j + oldCap] = hiHead;
      }
    }
    return newTab;
  }

  public void putAll(Map<? extends K, ? extends V> m) {
    putMapEntries(m);
  }

  public V remove(Object key) {
    Node<K, V> e = removeNode(hash(key), key);
    return e == null ? null : e.value;
  }

  final Node<K, V> removeNode(int hash, Object key) {
    Node<K, V>[] tab = table;
    if (tab == null) return null;
    int index = (tab.length - 1) & hash;
    Node<K, V> prev = null;
    for (Node<K, V> e = tab[index]; e != null; prev = e, e = e.next) {
      if (e.hash == hash && (e.key == key || (key != null && JObjects.equal(key, e.key)))) {
        if (prev == null) {
          tab[index] = e.next;
        } else {
          prev.next = e.next;
        }
        ++modCount;
        --size;
        afterNodeRemoval(e);
        return e;
      }
    }
    return null;
  }

  public void clear() {
    // The table keeps its size, as Java's does: what is put next lands where Java's lands.
    modCount++;
    if (table != null && size > 0) {
      size = 0;
      for (int i = 0; i < table.length; ++i) table[i] = null;
    }
    afterClear();
  }

  public boolean containsValue(Object value) {
    Iterator<Map.Entry<K, V>> it = entrySet().iterator();
    while (it.hasNext()) {
      if (JObjects.same(value, it.next().getValue())) return true;
    }
    return false;
  }

  public Set<K> keySet() {
    return new KeyView<K, V>(this);
  }

  public Collection<V> values() {
    return new ValueView<K, V>(this);
  }

  public Set<Map.Entry<K, V>> entrySet() {
    return new EntrySet<K, V>(this);
  }

  // What LinkedHashMap adds: a node of its own kind, and the order kept beside the table.
  Node<K, V> newNode(int hash, K key, V value, Node<K, V> next) {
    return new Node<K, V>(hash, key, value, next);
  }

  void afterNodeAccess(Node<K, V> p) {}

  void afterNodeInsertion() {}

  void afterNodeRemoval(Node<K, V> p) {}

  void afterClear() {}

  Iterator<Map.Entry<K, V>> entryIterator() {
    return new HashIterator<K, V>(this);
  }

  /** A key, its value and the next node of its chain. */
  static class Node<K, V> implements Map.Entry<K, V> {
    final int hash;
    final K key;
    V value;
    Node<K, V> next;

    Node(int hash, K key, V value, Node<K, V> next) {
      this.hash = hash;
      this.key = key;
      this.value = value;
      this.next = next;
    }

    public final K getKey() {
      return key;
    }

    public final V getValue() {
      return value;
    }

    public final V setValue(V newValue) {
      V old = value;
      value = newValue;
      return old;
    }

    public final boolean equals(Object o) {
      return entryEquals(this, o);
    }

    public final int hashCode() {
      return entryHash(key, value);
    }

    public final String toString() {
      return JObjects.text(key) + "=" + JObjects.text(value);
    }
  }

  /** The nodes in table order, chain by chain. */
  static final class HashIterator<K, V> implements Iterator<Map.Entry<K, V>> {
    private final HashMap<K, V> map;
    private Node<K, V> next;
    private Node<K, V> current;
    private int expected;
    private int index;

    HashIterator(HashMap<K, V> map) {
      this.map = map;
      expected = map.modCount;
      Node<K, V>[] t = map.table;
      if (t != null && map.size > 0) {
        while (index < t.length && (next = t[index++]) == null) {}
      }
    }

    public boolean hasNext() {
      return next != null;
    }

    public Map.Entry<K, V> next() {
      Node<K, V> e = next;
      if (map.modCount != expected) Fail.concurrentModification();
      if (e == null) Fail.noSuchElement();
      current = e;
      next = e.next;
      Node<K, V>[] t = map.table;
      if (next == null && t != null) {
        while (index < t.length && (next = t[index++]) == null) {}
      }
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

  /** The entries of a map, a view: removing one removes it from the map. */
  static final class EntrySet<K, V> extends AbstractSet<Map.Entry<K, V>> {
    private final HashMap<K, V> map;

    EntrySet(HashMap<K, V> map) {
      this.map = map;
    }

    public int size() {
      return map.size;
    }

    public void clear() {
      map.clear();
    }

    public Iterator<Map.Entry<K, V>> iterator() {
      return map.entryIterator();
    }

    public boolean contains(Object o) {
      if (!(o instanceof Map.Entry)) return false;
      Map.Entry<?, ?> e = (Map.Entry<?, ?>) o;
      Node<K, V> candidate = map.getNode(hash(e.getKey()), e.getKey());
      return candidate != null && candidate.equals(e);
    }

    public boolean remove(Object o) {
      if (!contains(o)) return false;
      Object key = ((Map.Entry<?, ?>) o).getKey();
      map.removeNode(hash(key), key);
      return true;
    }
  }
}
