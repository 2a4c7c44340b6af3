import zorvik.ZvISL;

// The game's screens and rules: the title (with the game playing itself behind it), serving,
// play, pause and game over.
final class Game {
  static final int TITLE = 0;
  static final int SERVE = 1;
  static final int PLAY = 2;
  static final int PAUSED = 3;
  static final int OVER = 4;

  static final int START_LIVES = 3;
  static final int LAUNCH_KEYS = ZvISL.KEY_A | ZvISL.KEY_ACTION | ZvISL.KEY_START | ZvISL.KEY_UP;

  private final ZvISL isl = new ZvISL();
  private final Sprites sprites = new Sprites();
  private final Wall wall = new Wall();
  private final Paddle paddle = new Paddle();
  private final Ball ball = new Ball();
  private final Sparks sparks = new Sparks();
  private final Random random;

  private int state = TITLE;
  private int score;
  private int best;
  private boolean newBest;
  private int lives;
  private int level;
  private int now;
  private int last;
  private int since; // when the current screen began
  private int previousKeys;
  private boolean previousPen;
  private int aim; // where the demo paddle meets the ball, from its middle

  Game() {
    last = isl.millis();
    random = new Random(last + 7);
    best = HighScore.load(isl);
    startDemo();
  }

  // Behind the title the paddle follows the ball by itself, hitting it at a random spot.
  private void startDemo() {
    level = 1;
    wall.build(level);
    ball.rest(paddle);
    ball.launch(180, random);
    aim = random.next(25) - 12;
  }

  // Runs one frame; false once the player has chosen to quit.
  boolean frame() {
    now = isl.millis();
    int dt = Math.max(0, Math.min(50, now - last));
    last = now;
    int keys = isl.keys();
    int pressed = keys & ~previousKeys;
    previousKeys = keys;
    boolean pen = isl.penDown();
    boolean tapped = pen && !previousPen;
    previousPen = pen;
    if ((pressed & ZvISL.KEY_C) != 0 && (state == TITLE || state == PAUSED || state == OVER)) {
      saveBest();
      return false;
    }

    switch (state) {
      case TITLE:
        if ((pressed & LAUNCH_KEYS) != 0 || tapped) {
          newGame();
          break;
        }
        paddle.centreOn(ball.x / Screen.FP + Ball.SIZE / 2 - aim);
        int vy = ball.vy;
        if (ball.move(dt, wall, paddle, this) == Ball.LOST) startDemo();
        if (vy < 0 && ball.vy > 0) aim = random.next(25) - 12;
        break;
      case SERVE:
        paddle.move(keys, pen, isl.penX(), dt);
        ball.rest(paddle);
        if ((pressed & LAUNCH_KEYS) != 0 || tapped) {
          ball.launch(140 + level * 20, random);
          enter(PLAY);
        }
        break;
      case PLAY:
        if ((pressed & ZvISL.KEY_B) != 0) {
          enter(PAUSED);
          break;
        }
        paddle.move(keys, pen, isl.penX(), dt);
        if (ball.move(dt, wall, paddle, this) == Ball.LOST) lose();
        break;
      case PAUSED:
        if ((pressed & (ZvISL.KEY_B | LAUNCH_KEYS)) != 0 || tapped) enter(PLAY);
        break;
      default: // OVER
        if (now - since > 1000 && ((pressed & LAUNCH_KEYS) != 0 || tapped)) {
          startDemo();
          enter(TITLE);
        }
        break;
    }
    if (state != PAUSED) sparks.update(dt);
    draw();
    return true;
  }

  private void enter(int next) {
    state = next;
    since = now;
  }

  private void newGame() {
    score = 0;
    lives = START_LIVES;
    level = 1;
    newBest = false;
    wall.build(level);
    paddle.centreOn(Screen.WIDTH / 2);
    enter(SERVE);
  }

  // Called by the ball after each brick it touched.
  void brickBroken() {
    if (wall.points == 0) return;
    sparks.burst(wall.brokenX, wall.brokenY, wall.brokenRow, random);
    if (state == TITLE) {
      if (wall.cleared()) startDemo();
      return;
    }
    score += wall.points;
    if (score > best) {
      best = score;
      newBest = true;
    }
    if (wall.cleared()) {
      saveBest();
      level++;
      wall.build(level);
      enter(SERVE);
    }
  }

  private void lose() {
    saveBest();
    lives--;
    enter(lives > 0 ? SERVE : OVER);
  }

  // Stores a new best score at each lost ball, cleared wall and quit, so that closing the window
  // in the middle of a game keeps it; the store is not written while the ball flies.
  private void saveBest() {
    if (newBest) HighScore.save(isl, best);
  }

  private void draw() {
    isl.beginFrame();
    isl.clear(10, 12, 40);
    wall.draw(sprites);
    sparks.draw(sprites);
    paddle.draw(sprites);
    if (state != OVER) ball.draw(sprites);
    drawHud();
    boolean blink = (now / 400) % 2 == 0;
    switch (state) {
      case TITLE:
        drawTitle(blink);
        break;
      case SERVE:
        Screen.centred(isl, 150, "LEVEL " + level, 255, 255, 255);
        if (blink) Screen.centred(isl, 130, "START OR TAP: LAUNCH", 180, 200, 255);
        break;
      case PAUSED:
        Screen.centred(isl, 150, "PAUSED", 255, 255, 255);
        Screen.centred(isl, 130, "B: GO ON   C: QUIT", 180, 200, 255);
        break;
      case OVER:
        Screen.centred(isl, 160, "GAME OVER", 255, 80, 80);
        Screen.centred(isl, 140, "SCORE " + score, 255, 255, 255);
        if (newBest && blink) Screen.centred(isl, 120, "NEW HIGH SCORE!", 255, 220, 60);
        Screen.centred(isl, 90, "START OR TAP: TITLE   C: QUIT", 180, 200, 255);
        break;
      default:
        break;
    }
    isl.present();
  }

  private void drawHud() {
    isl.drawText(4, 306, "SCORE " + score, 255, 255, 255);
    String hi = "HI " + best;
    isl.drawText(Screen.WIDTH - 4 - hi.length() * 8, 306, hi, 255, 220, 60);
    if (state != TITLE) {
      for (int i = 0; i < lives - 1; i++) {
        Sprites.drawAt(sprites.ball, 4 + i * 12, 294);
      }
      String lv = "LEVEL " + level;
      isl.drawText(Screen.WIDTH - 4 - lv.length() * 8, 294, lv, 160, 200, 255);
    }
    Sprites.drawAt(sprites.bar, 0, Screen.TOP);
  }

  private void drawTitle(boolean blink) {
    // The title cycles through the brick colours.
    int phase = (now / 150) % 6;
    int r = phase < 2 ? 255 : (phase == 2 ? 120 : 60);
    int g = phase == 1 || phase == 2 || phase == 3 ? 220 : 90;
    int b = phase >= 3 ? 255 : 60;
    Screen.centred(isl, 170, "B R E A K O U T", r, g, b);
    Screen.centred(isl, 150, "HIGH SCORE " + best, 255, 220, 60);
    if (blink) Screen.centred(isl, 120, "PRESS START OR TAP TO PLAY", 255, 255, 255);
    Screen.centred(isl, 96, "LEFT/RIGHT OR STYLUS: MOVE", 160, 200, 255);
    Screen.centred(isl, 84, "B: PAUSE   C: QUIT", 160, 200, 255);
  }
}
