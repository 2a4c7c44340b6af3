// The bricks: ten columns of six rows. A cell holds how many hits its brick still takes (0 when
// gone); steel bricks take two.
final class Wall {
  static final int COLUMNS = 10;
  static final int ROWS = 6;
  static final int BRICK_W = 22;
  static final int BRICK_H = 10;
  static final int STEP_X = 24;
  static final int STEP_Y = 12;
  static final int LEFT = 1;
  static final int TOP_ROW_Y = 262;
  static final int STEEL = 6;

  private final int[] hits = new int[COLUMNS * ROWS];
  private final boolean[] steel = new boolean[COLUMNS * ROWS];
  private int left;
  // Set by hit(): where the last brick broke and the points it gave.
  int brokenX;
  int brokenY;
  int brokenRow;
  int points;

  static int brickX(int column) {
    return LEFT + column * STEP_X;
  }

  static int brickY(int row) {
    return TOP_ROW_Y - row * STEP_Y;
  }

  // Lays the wall of a level: full at first, then with steel rows and gaps.
  void build(int level) {
    left = 0;
    for (int row = 0; row < ROWS; row++) {
      for (int column = 0; column < COLUMNS; column++) {
        int i = row * COLUMNS + column;
        boolean present = true;
        switch (level % 4) {
          case 2: // a checkerboard
            present = (row + column) % 2 == 0 || row == 0;
            break;
          case 3: // a diamond
            present = Math.abs(2 * column - 9) + 2 * Math.abs(2 * row - 5) <= 13;
            break;
          case 0: // columns with gaps
            present = column % 3 != 1;
            break;
          default:
            break;
        }
        steel[i] = present && level > 1 && row < (level > 4 ? 2 : 1);
        hits[i] = present ? (steel[i] ? 2 : 1) : 0;
        if (present) left++;
      }
    }
  }

  boolean cleared() {
    return left == 0;
  }

  // Damages every brick the 8 x 8 ball at pixel (x, y) overlaps; true when it touched one.
  boolean hit(int x, int y) {
    boolean touched = false;
    points = 0;
    for (int row = 0; row < ROWS; row++) {
      int by = brickY(row);
      if (y + 7 < by || y > by + BRICK_H - 1) continue;
      int first = Math.max(0, (x - LEFT) / STEP_X);
      int last = Math.min(COLUMNS - 1, (x + 7 - LEFT) / STEP_X);
      for (int column = first; column <= last; column++) {
        int i = row * COLUMNS + column;
        int bx = brickX(column);
        if (hits[i] == 0 || x + 7 < bx || x > bx + BRICK_W - 1) continue;
        touched = true;
        hits[i]--;
        if (hits[i] == 0) {
          left--;
          points += steel[i] ? 100 : (ROWS - row) * 10;
          brokenX = bx + BRICK_W / 2;
          brokenY = by + BRICK_H / 2;
          brokenRow = row;
        }
      }
    }
    return touched;
  }

  void draw(Sprites sprites) {
    for (int row = 0; row < ROWS; row++) {
      for (int column = 0; column < COLUMNS; column++) {
        int i = row * COLUMNS + column;
        if (hits[i] == 0) continue;
        int sprite = steel[i] ? (hits[i] == 2 ? STEEL : STEEL + 1) : row;
        Sprites.drawAt(sprites.bricks[sprite], brickX(column), brickY(row));
      }
    }
  }
}
