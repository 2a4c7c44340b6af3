// Sparks that fly from a broken brick and fall away.
final class Sparks {
  static final int MAX = 48;
  static final int LIFE = 700;
  static final int GRAVITY = 400; // pixels a second, each second

  private final int[] x = new int[MAX];
  private final int[] y = new int[MAX];
  private final int[] vx = new int[MAX];
  private final int[] vy = new int[MAX];
  private final int[] age = new int[MAX];
  private final int[] colour = new int[MAX];
  private int next;

  Sparks() {
    for (int i = 0; i < MAX; i++) {
      age[i] = LIFE;
    }
  }

  // Six sparks from (px, py) in the colour of the brick's row.
  void burst(int px, int py, int row, Random random) {
    for (int k = 0; k < 6; k++) {
      int i = next;
      next = (next + 1) % MAX;
      x[i] = px * Screen.FP;
      y[i] = py * Screen.FP;
      vx[i] = random.next(241) - 120; // pixels a second
      vy[i] = random.next(161) + 20;
      age[i] = 0;
      colour[i] = row;
    }
  }

  void update(int dt) {
    for (int i = 0; i < MAX; i++) {
      if (age[i] >= LIFE) continue;
      age[i] += dt;
      vy[i] -= GRAVITY * dt / 1000;
      x[i] += vx[i] * Screen.FP / 1000 * dt;
      y[i] += vy[i] * Screen.FP / 1000 * dt;
    }
  }

  void draw(Sprites sprites) {
    for (int i = 0; i < MAX; i++) {
      if (age[i] < LIFE) {
        Sprites.drawAt(sprites.sparks[colour[i]], x[i] / Screen.FP - 1, y[i] / Screen.FP - 1);
      }
    }
  }
}
