package zorvik.rt.util;

import zorvik.rt.Fail;
import zorvik.rt.JObjects;
import zorvik.rt.util.function.BiConsumer;
import zorvik.rt.util.function.BiFunction;
import zorvik.rt.util.function.Function;

/**
 * java.util.AbstractMap: what a map does through get, put, remove and its entry set, with Java's
 * printed form {a=1, b=2}, equals and hashCode of maps, and Map's default methods.
 */
public abstract class AbstractMap<K, V> implements Map<K, V> {
  protected AbstractMap() {}

  public abstract Set<Map.Entry<K, V>> entrySet();

  public int size() {
    return entrySet().size();
  }

  public boolean isEmpty() {
    return size() == 0;
  }

  public boolean containsKey(Object key) {
    Iterator<Map.Entry<K, V>> it = entrySet().iterator();
    while (it.hasNext()) {
      if (JObjects.same(key, it.next().getKey())) return true;
    }
    return false;
  }

  public boolean containsValue(Object value) {
    Iterator<Map.Entry<K, V>> it = entrySet().iterator();
    while (it.hasNext()) {
      if (JObjects.same(value, it.next().getValue())) return true;
    }
    return false;
  }

  public V get(Object key) {
    Iterator<Map.Entry<K, V>> it = entrySet().iterator();
    while (it.hasNext()) {
      Map.Entry<K, V> e = it.next();
      if (JObjects.same(key, e.getKey())) return e.getValue();
    }
    return null;
  }

  public V put(K key, V value) {
    Fail.unsupported();
    return null;
  }

  public V remove(Object key) {
    Iterator<Map.Entry<K, V>> it = entrySet().iterator();
    while (it.hasNext()) {
      Map.Entry<K, V> e = it.next();
      if (JObjects.same(key, e.getKey())) {
        V v = e.getValue();
        it.remove();
        return v;
      }
    }
    return null;
  }

  public boolean remove(Object key, Object value) {
    if (!containsKey(key) || !JObjects.same(get(key), value)) return false;
    remove(key);
    return true;
  }

  public void putAll(Map<? extends K, ? extends V> m) {
    Iterator<? extends Map.Entry<? extends K, ? extends V>> it = m.entrySet().iterator();
    while (it.hasNext()) {
      Map.Entry<? extends K, ? extends V> e = it.next();
      put(e.getKey(), e.getValue());
    }
  }

  public void clear() {
    entrySet().clear();
  }

  public Set<K> keySet() {
    return new KeyView<K, V>(this);
  }

  public Collection<V> values() {
    return new ValueView<K, V>(this);
  }

  public V getOrDefault(Object key, V defaultValue) {
    V v = get(key);
    return v != null || containsKey(key) ? v : defaultValue;
  }

  public V putIfAbsent(K key, V value) {
    V v = get(key);
    if (v == null) v = put(key, value);
    return v;
  }

  public V replace(K key, V value) {
    return containsKey(key) ? put(key, value) : null;
  }

  public V merge(K key, V value, BiFunction<? super V, ? super V, ? extends V> remapping) {
    if (value == null || remapping == null) Fail.thrown("java.lang.NullPointerException", null);
    V old = get(key);
    V v = old == null ? value : remapping.apply(old, value);
    if (v == null) {
      remove(key);
    } else {
      put(key, v);
    }
    return v;
  }

  public V computeIfAbsent(K key, Function<? super K, ? extends V> mapping) {
    V v = get(key);
    if (v == null) {
      v = mapping.apply(key);
      if (v != null) put(key, v);
    }
    return v;
  }

  public V computeIfPresent(K key, BiFunction<? super K, ? super V, ? extends V> remapping) {
    V old = get(key);
    if (old == null) return null;
    V v = remapping.apply(key, old);
    if (v == null) {
      remove(key);
    } else {
      put(key, v);
    }
    return v;
  }

  public V compute(K key, BiFunction<? super K, ? super V, ? extends V> remapping) {
    V old = get(key);
    V v = remapping.apply(key, old);
    if (v == null) {
      if (old != null || containsKey(key)) remove(key);
    } else {
      put(key, v);
    }
    return v;
  }

  public void forEach(BiConsumer<? super K, ? super V> action) {
    Iterator<Map.Entry<K, V>> it = entrySet().iterator();
    while (it.hasNext()) {
      Map.Entry<K, V> e = it.next();
      action.accept(e.getKey(), e.getValue());
    }
  }

  public void replaceAll(BiFunction<? super K, ? super V, ? extends V> function) {
    Iterator<Map.Entry<K, V>> it = entrySet().iterator();
    while (it.hasNext()) {
      Map.Entry<K, V> e = it.next();
      e.setValue(function.apply(e.getKey(), e.getValue()));
    }
  }

  public boolean equals(Object o) {
    if (o == this) return true;
    if (!(o instanceof Map)) return false;
    Map<?, ?> m = (Map<?, ?>) o;
    if (m.size() != size()) return false;
    Iterator<Map.Entry<K, V>> it = entrySet().iterator();
    while (it.hasNext()) {
      Map.Entry<K, V> e = it.next();
      if (e.getValue() == null) {
        if (m.get(e.getKey()) != null || !m.containsKey(e.getKey())) return false;
      } else if (!JObjects.equal(e.getValue(), m.get(e.getKey()))) {
        return false;
      }
    }
    return true;
  }

  public int hashCode() {
    int h = 0;
    Iterator<Map.Entry<K, V>> it = entrySet().iterator();
    while (it.hasNext()) h += it.next().hashCode();
    return h;
  }

  public String toString() {
    Iterator<Map.Entry<K, V>> it = entrySet().iterator();
    if (!it.hasNext()) return "{}";
    StringBuilder sb = new StringBuilder();
    sb.append('{');
    for (; ; ) {
      Map.Entry<K, V> e = it.next();
      K key = e.getKey();
      V value = e.getValue();
      sb.append(key == this ? "(this Map)" : JObjects.text(key));
      sb.append('=');
      sb.append(value == this ? "(this Map)" : JObjects.text(value));
      if (!it.hasNext()) return sb.append('}').toString();
      sb.append(", ");
    }
  }

  /** Java's hashCode of an entry. */
  static int entryHash(Object key, Object value) {
    return (key == null ? 0 : JObjects.hash(key)) ^ (value == null ? 0 : JObjects.hash(value));
  }

  /** Java's equals of entries. */
  static boolean entryEquals(Map.Entry<?, ?> e, Object o) {
    if (o == e) return true;
    if (!(o instanceof Map.Entry)) return false;
    Map.Entry<?, ?> other = (Map.Entry<?, ?>) o;
    return JObjects.same(e.getKey(), other.getKey()) && JObjects.same(e.getValue(), other.getValue());
  }

  /** An entry of its own: what firstEntry and its kind hand out. */
  public static class SimpleEntry<K, V> implements Map.Entry<K, V> {
    private final K key;
    private V value;

    public SimpleEntry(K key, V value) {
      this.key = key;
      this.value = value;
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

  /** The keys of a map, as the entry set's iterator gives them. */
  static final class KeyView<K, V> extends AbstractSet<K> {
    private final Map<K, V> map;

    KeyView(Map<K, V> map) {
      this.map = map;
    }

    public int size() {
      return map.size();
    }

    public boolean contains(Object o) {
      return map.containsKey(o);
    }

    public boolean remove(Object o) {
      if (!map.containsKey(o)) return false;
      map.remove(o);
      return true;
    }

    public void clear() {
      map.clear();
    }

    public Iterator<K> iterator() {
      return new ViewIterator<K, V, K>(map.entrySet().iterator(), true);
    }
  }

  /** The values of a map. */
  static final class ValueView<K, V> extends AbstractCollection<V> {
    private final Map<K, V> map;

    ValueView(Map<K, V> map) {
      this.map = map;
    }

    public int size() {
      return map.size();
    }

    public boolean contains(Object o) {
      return map.containsValue(o);
    }

    public void clear() {
      map.clear();
    }

    public Iterator<V> iterator() {
      return new ViewIterator<K, V, V>(map.entrySet().iterator(), false);
    }
  }

  /** Keys or values from an iterator of entries. */
  static final class ViewIterator<K, V, T> implements Iterator<T> {
    private final Iterator<Map.Entry<K, V>> entries;
    private final boolean keys;

    ViewIterator(Iterator<Map.Entry<K, V>> entries, boolean keys) {
      this.entries = entries;
      this.keys = keys;
    }

    public boolean hasNext() {
      return entries.hasNext();
    }

    @SuppressWarnings("unchecked")
    public T next() {
      Map.Entry<K, V> e = entries.next();
      return keys ? (T) e.getKey() : (T) e.getValue();
    }

    public void remove() {
      entries.remove();
    }
  }
}
