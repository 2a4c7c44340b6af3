import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.Comparator;
import java.util.List;
import java.util.Random;

// Arrays and Collections: sorting (stable for objects, Java's order for doubles), searching,
// printing, copying and the list helpers.
public class Main {
  static final class Pair {
    final String name;
    final int rank;

    Pair(String name, int rank) {
      this.name = name;
      this.rank = rank;
    }

    public String toString() {
      return name + rank;
    }
  }

  static final class ByRank implements Comparator<Pair> {
    public int compare(Pair a, Pair b) {
      return Integer.compare(a.rank, b.rank);
    }
  }

  public static void main(String[] args) {
    Random random = new Random(7);
    int[] ints = new int[40];
    for (int i = 0; i < ints.length; i++) ints[i] = random.nextInt(100) - 50;
    int[] sorted = Arrays.copyOf(ints, ints.length);
    Arrays.sort(sorted);
    System.out.println(Arrays.toString(sorted));
    System.out.println(Arrays.binarySearch(sorted, sorted[17]) >= 0 ? "found" : "lost");
    System.out.println(Arrays.binarySearch(sorted, 1000) + " " + Arrays.binarySearch(sorted, -1000));
    double[] doubles = {3.5, -0.0, 0.0, Double.NaN, -7, 1e300, Double.NEGATIVE_INFINITY, 0.0};
    Arrays.sort(doubles);
    System.out.println(Arrays.toString(doubles));
    long[] longs = {5L, -1L << 40, 3L};
    Arrays.sort(longs);
    char[] chars = {'z', 'o', 'r', 'v', 'i', 'k'};
    Arrays.sort(chars);
    System.out.println(Arrays.toString(longs) + " " + Arrays.toString(chars));
    int[] part = Arrays.copyOfRange(ints, 5, 12);
    Arrays.sort(ints, 2, 8);
    System.out.println(Arrays.toString(part) + " " + Arrays.toString(Arrays.copyOfRange(ints, 0, 10)));
    boolean[] flags = new boolean[3];
    Arrays.fill(flags, true);
    String[] words = new String[4];
    Arrays.fill(words, 1, 3, "x");
    System.out.println(Arrays.toString(flags) + Arrays.toString(words) + Arrays.toString((int[]) null));
    System.out.println(Arrays.equals(part, Arrays.copyOf(part, 7)) + " " + Arrays.equals(part, ints)
        + " " + Arrays.hashCode(part) + " " + Arrays.hashCode(new String[] {"a", null, "b"}));
    int[][] grid = {{1, 2}, {3}};
    Object[] nested = {"a", grid, new double[] {1.5}, null};
    System.out.println(Arrays.deepToString(nested));

    Pair[] pairs = new Pair[12];
    for (int i = 0; i < pairs.length; i++) pairs[i] = new Pair("p" + i + "_", random.nextInt(4));
    Pair[] byRank = pairs.clone();
    Arrays.sort(byRank, new ByRank());
    System.out.println(Arrays.toString(byRank));
    String[] names = {"pear", "Fig", "apple", "fig", "Apple", "kiwi"};
    Arrays.sort(names);
    System.out.println(Arrays.toString(names) + " " + Arrays.binarySearch(names, "kiwi"));
    Integer[] boxes = {5, 3, 9, 1};
    Arrays.sort(boxes, Collections.reverseOrder());
    System.out.println(Arrays.toString(boxes));

    List<String> list = new ArrayList<>(Arrays.asList(names));
    Collections.reverse(list);
    System.out.println(list);
    Collections.sort(list);
    System.out.println(list + " " + Collections.max(list) + " " + Collections.min(list));
    Collections.shuffle(list, new Random(42));
    System.out.println(list);
    Collections.swap(list, 0, 5);
    System.out.println(list + " " + Collections.frequency(list, "fig"));
    List<Pair> ranked = new ArrayList<>(Arrays.asList(pairs));
    Collections.sort(ranked, new ByRank());
    System.out.println(ranked + " " + Collections.max(ranked, new ByRank()));
    System.out.println(Collections.nCopies(3, "ab") + " " + Collections.emptyList()
        + " " + Collections.unmodifiableList(list).size());
    List<Integer> fixed = Arrays.asList(4, 1, 3);
    fixed.set(0, 0);
    Collections.sort(fixed);
    System.out.println(fixed + " " + fixed.contains(3) + " " + fixed.indexOf(4));
  }
}
