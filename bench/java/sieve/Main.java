// Sieve of Eratosthenes over 8192 flags, 3000 times, as bench/programs/sieve.zasm does it.
public class Main {
  public static void main(String[] args) {
    boolean[] flags = new boolean[8192];
    int count = 0;
    for (int rep = 0; rep < 3000; rep++) {
      for (int i = 0; i < 8192; i++) flags[i] = true;
      count = 0;
      for (int i = 2; i < 8192; i++) {
        if (flags[i]) {
          for (int k = i + i; k < 8192; k += i) flags[k] = false;
          count++;
        }
      }
    }
    System.out.println(count);
  }
}
