// A switch on strings over eight words, 1000 rounds, done 100 times.
public class Main {
  static final String[] WORDS = {"north", "south", "east", "west", "up", "down", "fire", "none"};

  public static void main(String[] args) {
    int sum = 0;
    for (int repeat = 0; repeat < 100; repeat++) {
      for (int round = 0; round < 1000; round++) {
        String w = WORDS[round & 7];
        switch (w) {
          case "north": sum += 1; break;
          case "south": sum += 2; break;
          case "east": sum += 3; break;
          case "west": sum += 4; break;
          case "up": sum += 5; break;
          case "down": sum += 6; break;
          case "fire": sum += 7; break;
          default: sum += 8; break;
        }
      }
    }
    System.out.println(sum);
  }
}
