package zorvik.rt.util;

import zorvik.rt.util.function.BiConsumer;
import zorvik.rt.util.function.BiFunction;
import zorvik.rt.util.function.Function;

/** java.util.Map. */
public interface Map<K, V> {
  int size();

  boolean isEmpty();

  boolean containsKey(Object key);

  boolean containsValue(Object value);

  V get(Object key);

  V put(K key, V value);

  V remove(Object key);

  boolean remove(Object key, Object value);

  void putAll(Map<? extends K, ? extends V> m);

  void clear();

  Set<K> keySet();

  Collection<V> values();

  Set<Map.Entry<K, V>> entrySet();

  V getOrDefault(Object key, V defaultValue);

  V putIfAbsent(K key, V value);

  V replace(K key, V value);

  V merge(K key, V value, BiFunction<? super V, ? super V, ? extends V> remapping);

  V computeIfAbsent(K key, Function<? super K, ? extends V> mapping);

  V computeIfPresent(K key, BiFunction<? super K, ? super V, ? extends V> remapping);

  V compute(K key, BiFunction<? super K, ? super V, ? extends V> remapping);

  void forEach(BiConsumer<? super K, ? super V> action);

  void replaceAll(BiFunction<? super K, ? super V, ? extends V> function);

  boolean equals(Object o);

  int hashCode();

  /** java.util.Map.Entry. */
  interface Entry<K, V> {
    K getKey();

    V getValue();

    V setValue(V value);

    boolean equals(Object o);

    int hashCode();
  }
}
