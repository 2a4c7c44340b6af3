import zorvik.ZvSurface;

// Every picture of the game, loaded once from the packed resource file.
final class Sprites {
  static final String FILE = "sprites";
  final ZvSurface paddle = new ZvSurface(FILE, 0);
  final ZvSurface ball = new ZvSurface(FILE, 1);
  // Bricks by colour (row), then the steel brick whole and cracked.
  final ZvSurface[] bricks = new ZvSurface[8];
  final ZvSurface bar = new ZvSurface(FILE, 10);
  final ZvSurface[] sparks = new ZvSurface[6];

  Sprites() {
    for (int i = 0; i < 8; i++) {
      bricks[i] = new ZvSurface(FILE, 2 + i);
    }
    for (int i = 0; i < 6; i++) {
      sparks[i] = new ZvSurface(FILE, 11 + i);
    }
  }

  static void drawAt(ZvSurface s, int x, int y) {
    s.moveTo(x, y);
    s.draw();
  }
}
