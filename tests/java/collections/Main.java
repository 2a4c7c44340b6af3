import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Collection;
import java.util.Deque;
import java.util.HashMap;
import java.util.HashSet;
import java.util.Iterator;
import java.util.LinkedHashMap;
import java.util.LinkedHashSet;
import java.util.LinkedList;
import java.util.List;
import java.util.Map;
import java.util.PriorityQueue;
import java.util.Set;
import java.util.TreeMap;
import java.util.TreeSet;
import java.util.function.BiFunction;
import java.util.function.BinaryOperator;
import java.util.function.Predicate;

// Lists, maps, sets and queues: growth, removal, iteration and views, and the order in which
// Java prints hash tables across resizes, with keys of the program's own classes too.
public class Main {
  static final class Point implements Comparable<Point> {
    final int x, y;

    Point(int x, int y) {
      this.x = x;
      this.y = y;
    }

    @Override
    public boolean equals(Object o) {
      if (!(o instanceof Point)) return false;
      Point p = (Point) o;
      return p.x == x && p.y == y;
    }

    @Override
    public int hashCode() {
      return 31 * x + y;
    }

    @Override
    public String toString() {
      return "(" + x + "," + y + ")";
    }

    public int compareTo(Point o) {
      return x != o.x ? Integer.compare(x, o.x) : Integer.compare(y, o.y);
    }
  }

  // A class of its own that is iterable: the enhanced for calls it through the interfaces.
  static final class Countdown implements Iterable<Integer> {
    final int from;

    Countdown(int from) {
      this.from = from;
    }

    public Iterator<Integer> iterator() {
      return new Iterator<Integer>() {
        int next = from;

        public boolean hasNext() {
          return next > 0;
        }

        public Integer next() {
          return next--;
        }

        public void remove() {}
      };
    }
  }

  static final class Sum implements BinaryOperator<Integer> {
    public Integer apply(Integer a, Integer b) {
      return a + b;
    }
  }

  static int sum(Iterable<Integer> numbers) {
    int s = 0;
    for (int n : numbers) s += n;
    return s;
  }

  static void lists() {
    List<Integer> list = new ArrayList<>();
    for (int i = 0; i < 25; i++) list.add(i * i);
    System.out.println(list);
    System.out.println(list.size() + " " + list.get(7) + " " + sum(list) + " " + sum(new Countdown(4)));
    list.remove(3);
    list.remove(Integer.valueOf(100));
    list.add(0, -1);
    list.set(1, 42);
    System.out.println("list " + list + " " + list.indexOf(42) + " " + list.contains(49));
    Iterator<Integer> it = list.iterator();
    while (it.hasNext()) {
      if (it.next() % 2 == 1) it.remove();
    }
    System.out.println(String.valueOf(list) + " " + list.isEmpty());
    List<Integer> part = list.subList(2, 5);
    System.out.println(part + " " + part.size());
    part.clear();
    System.out.println(list);

    List<String> words = new ArrayList<>();
    words.add("pear");
    words.add(null);
    words.add("fig");
    Collection<String> copy = new ArrayList<>(words);
    System.out.println(words + " " + copy.equals(words) + " " + (words.hashCode() == copy.hashCode())
        + " " + words.hashCode());
    StringBuilder sb = new StringBuilder();
    sb.append(words).append('/').append(new ArrayList<Object>());
    System.out.println(sb);

    LinkedList<String> linked = new LinkedList<>(words);
    linked.addFirst("first");
    linked.removeLast();
    linked.add(1, "second");
    System.out.println(linked + " " + linked.getFirst() + " " + linked.equals(words) + " " + linked.indexOf(null));
  }

  static void maps() {
    Map<String, Integer> counts = new HashMap<>();
    String text = "the quick brown fox jumps over the lazy dog and the dog sleeps while a cat"
        + " watches the fox and every bird in the old oak tree sings of morning light";
    for (int at = 0; at < text.length(); ) {
      int end = text.indexOf(' ', at);
      if (end < 0) end = text.length();
      String w = text.substring(at, end);
      counts.put(w, counts.getOrDefault(w, 0) + 1);
      at = end + 1;
    }
    System.out.println(counts);
    System.out.println(counts.size() + " " + counts.get("the") + " " + counts.get("none")
        + " " + counts.containsKey("fox") + " " + counts.containsValue(3));
    Map<Integer, String> numbers = new HashMap<>();
    for (int i = 0; i < 40; i++) numbers.put(i * 37 % 101 - 20, "n" + i);
    System.out.println(numbers);
    numbers.keySet().removeIf(new Predicate<Integer>() {
      public boolean test(Integer k) {
        return k < 0;
      }
    });
    Iterator<Map.Entry<Integer, String>> entries = numbers.entrySet().iterator();
    while (entries.hasNext()) {
      Map.Entry<Integer, String> e = entries.next();
      if (e.getKey() % 3 == 0) entries.remove();
      else e.setValue(e.getValue() + "!");
    }
    System.out.println(numbers + " " + numbers.values().size());

    Map<Point, String> points = new HashMap<>();
    for (int i = 0; i < 20; i++) points.put(new Point(i % 5, i / 5), "p" + i);
    points.put(new Point(2, 2), "again");
    System.out.println(points.get(new Point(2, 2)) + " " + points.size() + " " + points);
    points.remove(new Point(0, 0));
    points.putIfAbsent(new Point(0, 0), "back");
    points.merge(new Point(1, 1), "+", new BiFunction<String, String, String>() {
      public String apply(String a, String b) {
        return a + b;
      }
    });
    System.out.println(points.keySet());

    Map<String, Integer> linked = new LinkedHashMap<>();
    Sum sum = new Sum();
    for (String w : new String[] {"zeta", "alpha", "mid", "alpha", "beta"}) linked.merge(w, 1, sum);
    System.out.println(linked + " " + linked.equals(new HashMap<>(linked)) + " " + linked.hashCode());
    TreeMap<String, Integer> tree = new TreeMap<>(counts);
    System.out.println(tree);
    System.out.println(tree.firstKey() + " " + tree.lastKey() + " " + tree.floorKey("m") + " "
        + tree.ceilingKey("m") + " " + tree.headMap("c") + " " + tree.tailMap("t"));
    tree.remove("the");
    tree.pollFirstEntry();
    System.out.println(tree.firstEntry() + " " + tree.size() + " " + tree.subMap("d", "l").keySet());
  }

  static void sets() {
    Set<String> set = new HashSet<>();
    for (int i = 0; i < 30; i++) set.add("s" + (i * 7 % 30));
    System.out.println(set);
    set.retainAll(new HashSet<>(java.util.Arrays.asList("s1", "s2", "s3", "nope")));
    System.out.println(set + " " + set.contains("s2") + " " + set.hashCode());
    Set<Integer> ints = new HashSet<>();
    for (int i = 0; i < 100; i += 7) ints.add(i * 1000);
    System.out.println(ints);
    Set<Point> points = new HashSet<>();
    points.add(new Point(1, 2));
    points.add(new Point(1, 2));
    points.add(new Point(2, 1));
    System.out.println(points.size() + " " + points.contains(new Point(2, 1)));
    Set<String> ordered = new LinkedHashSet<>(java.util.Arrays.asList("c", "a", "b", "a"));
    System.out.println(ordered + " " + ordered.equals(new HashSet<>(ordered)));
    TreeSet<Point> tree = new TreeSet<>(points);
    tree.add(new Point(0, 9));
    System.out.println(tree + " " + tree.first() + " " + tree.last() + " " + tree.ceiling(new Point(1, 3)));
  }

  static void queues() {
    PriorityQueue<Integer> heap = new PriorityQueue<>();
    for (int v : new int[] {5, 1, 8, 3, 9, 2, 7}) heap.add(v);
    System.out.println(heap + " " + heap.peek());
    StringBuilder order = new StringBuilder();
    while (!heap.isEmpty()) order.append(heap.poll()).append(' ');
    System.out.println(order);
    Deque<String> deque = new ArrayDeque<>();
    for (int i = 0; i < 20; i++) {
      if (i % 2 == 0) deque.addFirst("f" + i);
      else deque.addLast("l" + i);
    }
    deque.pollFirst();
    deque.removeLast();
    System.out.println(deque + " " + deque.peekFirst() + " " + deque.peekLast() + " " + deque.size());
    deque.push("top");
    System.out.println(deque.pop() + " " + deque.pop());
  }

  public static void main(String[] args) {
    lists();
    maps();
    sets();
    queues();
  }
}
