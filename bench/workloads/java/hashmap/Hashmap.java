import java.util.ArrayList;
import java.util.Collections;
import java.util.Comparator;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

// Word counts over a generated text in a HashMap<String, Integer>, then the words sorted by
// count (most first) and name.
public class Hashmap {
    static final int N = 300000;
    static final String[] SYLLABLES = {
        "ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo", "ba", "de", "fi", "go", "hu", "ja", "ke", "li"
    };

    static final class ByCount implements Comparator<Map.Entry<String, Integer>> {
        public int compare(Map.Entry<String, Integer> a, Map.Entry<String, Integer> b) {
            int c = b.getValue() - a.getValue();
            return c != 0 ? c : a.getKey().compareTo(b.getKey());
        }
    }

    public static void main(String[] args) {
        Map<String, Integer> counts = new HashMap<>();
        int seed = 12345;
        for (int i = 0; i < N; i++) {
            seed = (seed * 1103515245 + 12345) & 0x7fffffff;
            int r = seed >> 8;
            String w = SYLLABLES[r & 15] + SYLLABLES[(r >> 4) & 15];
            if ((r >> 8 & 3) != 0) w = w + SYLLABLES[(r >> 10) & 15];
            counts.put(w, counts.getOrDefault(w, 0) + 1);
        }
        List<Map.Entry<String, Integer>> entries = new ArrayList<>(counts.entrySet());
        Collections.sort(entries, new ByCount());
        System.out.println("distinct: " + counts.size());
        for (int i = 0; i < 8; i++) {
            Map.Entry<String, Integer> e = entries.get(i);
            System.out.println(e.getKey() + " " + e.getValue());
        }
        Map.Entry<String, Integer> last = entries.get(entries.size() - 1);
        System.out.println("last: " + last.getKey() + " " + last.getValue());
    }
}
