// A small linear congruential generator; the game seeds it from the clock.
final class Random {
  private int seed;

  Random(int seed) {
    this.seed = seed;
  }

  // A number from 0 to n - 1.
  int next(int n) {
    seed = (seed * 1103515245 + 12345) & 0x3FFFFFFF;
    return (seed >> 8) % n;
  }
}
