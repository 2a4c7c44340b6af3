// The paddle at the bottom, moved by the left and right keys or dragged with the stylus.
final class Paddle {
  static final int WIDTH = 40;
  static final int Y = 24;
  static final int HEIGHT = 8;
  // Pixels a second while a key is held.
  static final int SPEED = 220;

  // Left edge in fixed point.
  private int x = (Screen.WIDTH - WIDTH) / 2 * Screen.FP;

  void move(int keys, boolean penDown, int penX, int dt) {
    if (penDown) {
      centreOn(penX);
    } else if ((keys & zorvik.ZvISL.KEY_LEFT) != 0) {
      place(x - SPEED * Screen.FP / 1000 * dt);
    } else if ((keys & zorvik.ZvISL.KEY_RIGHT) != 0) {
      place(x + SPEED * Screen.FP / 1000 * dt);
    }
  }

  // Puts the paddle's middle at pixel column cx, as far as the screen allows.
  void centreOn(int cx) {
    place((cx - WIDTH / 2) * Screen.FP);
  }

  private void place(int fixedX) {
    x = Math.max(0, Math.min((Screen.WIDTH - WIDTH) * Screen.FP, fixedX));
  }

  int left() {
    return x / Screen.FP;
  }

  void draw(Sprites sprites) {
    Sprites.drawAt(sprites.paddle, left(), Y);
  }
}
