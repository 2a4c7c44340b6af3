import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

// Appending, indexing and sorting 50000 Integers in an ArrayList (a heap holds at most 65534
// chunks, so not the 100000 the workload was first meant for).
public class Arraylist {
    static final int N = 50000;

    public static void main(String[] args) {
        List<Integer> list = new ArrayList<>();
        int seed = 42;
        for (int i = 0; i < N; i++) {
            seed = (seed * 1103515245 + 12345) & 0x7fffffff;
            list.add(seed % 1000000);
        }
        int check = 0;
        for (int round = 0; round < 20; round++) {
            for (int i = 0; i < N; i++) check = (check * 31 + list.get(i)) & 0xffffff;
        }
        Collections.sort(list);
        for (int i = 0; i < N; i++) check = (check * 31 + list.get(i)) & 0xffffff;
        System.out.println("check: " + check);
        System.out.println("min: " + list.get(0) + " median: " + list.get(N / 2) + " max: " + list.get(N - 1));
    }
}
