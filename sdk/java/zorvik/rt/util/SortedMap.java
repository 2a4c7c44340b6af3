package zorvik.rt.util;

/** java.util.SortedMap. */
public interface SortedMap<K, V> extends Map<K, V> {
  K firstKey();

  K lastKey();

  SortedMap<K, V> headMap(K to);

  SortedMap<K, V> tailMap(K from);

  SortedMap<K, V> subMap(K from, K to);

  Comparator<? super K> comparator();
}
