// The playfield's measures, in logical pixels with y counted upwards from the bottom edge.
final class Screen {
  static final int WIDTH = 240;
  // The ball bounces off this line; the score and lives are drawn above it.
  static final int TOP = 290;
  // Positions in fixed point: this many units a pixel.
  static final int FP = 1024;

  private Screen() {}

  // Draws text centred on the screen's width.
  static void centred(zorvik.ZvISL isl, int y, String text, int r, int g, int b) {
    isl.drawText((WIDTH - text.length() * 8) / 2, y, text, r, g, b);
  }
}
