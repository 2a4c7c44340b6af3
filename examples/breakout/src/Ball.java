// The ball: an 8 x 8 sprite moving in fixed point, bouncing off the walls, the bricks and the
// paddle.
final class Ball {
  static final int SIZE = 8;
  // What a move ended in.
  static final int FLYING = 0;
  static final int LOST = 1;

  int x;
  int y;
  // Fixed-point units a millisecond.
  int vx;
  int vy;
  // Pixels a second.
  int speed;

  // Puts the ball on the paddle's middle.
  void rest(Paddle paddle) {
    x = (paddle.left() + (Paddle.WIDTH - SIZE) / 2) * Screen.FP;
    y = (Paddle.Y + Paddle.HEIGHT) * Screen.FP;
    vx = 0;
    vy = 0;
  }

  void launch(int pixelsPerSecond, Random random) {
    speed = pixelsPerSecond;
    int side = random.next(2) == 0 ? -1 : 1;
    aim(side * (8 + random.next(10)));
  }

  // Sets the direction from a sideways share of -32..32 (of 40) and keeps the speed.
  private void aim(int share) {
    int unit = speed * Screen.FP / 1000;
    vx = unit * share / 40;
    vy = unit - Math.abs(vx) * 2 / 5;
  }

  // Moves the ball dt milliseconds in steps of at most three pixels, so that it never passes
  // through a brick.
  int move(int dt, Wall wall, Paddle paddle, Game game) {
    int dx = vx * dt;
    int dy = vy * dt;
    int steps = Math.max(Math.abs(dx), Math.abs(dy)) / (3 * Screen.FP) + 1;
    int sx = dx / steps;
    int sy = dy / steps;
    for (int i = 0; i < steps; i++) {
      x += sx;
      if (x < 0 || x > (Screen.WIDTH - SIZE) * Screen.FP) {
        x -= sx;
        sx = -sx;
        vx = -vx;
      } else if (wall.hit(x / Screen.FP, y / Screen.FP)) {
        x -= sx;
        sx = -sx;
        vx = -vx;
        game.brickBroken();
      }
      y += sy;
      if (y > (Screen.TOP - SIZE) * Screen.FP) {
        y -= sy;
        sy = -sy;
        vy = -vy;
      } else if (wall.hit(x / Screen.FP, y / Screen.FP)) {
        y -= sy;
        sy = -sy;
        vy = -vy;
        game.brickBroken();
      }
      if (vy < 0 && hitsPaddle(paddle)) {
        // Where the ball meets the paddle sets its new direction: the edges send it sideways.
        speed = Math.min(speed + 3, 330);
        int share = (x / Screen.FP + SIZE / 2) - (paddle.left() + Paddle.WIDTH / 2);
        aim(Math.max(-32, Math.min(32, share * 3 / 2)));
        y = (Paddle.Y + Paddle.HEIGHT) * Screen.FP;
        return FLYING;
      }
      if (y < -SIZE * Screen.FP) return LOST;
    }
    return FLYING;
  }

  private boolean hitsPaddle(Paddle paddle) {
    int px = x / Screen.FP;
    int py = y / Screen.FP;
    return py <= Paddle.Y + Paddle.HEIGHT - 1
        && py + SIZE - 1 >= Paddle.Y + 2
        && px + SIZE - 1 >= paddle.left()
        && px <= paddle.left() + Paddle.WIDTH - 1;
  }

  void draw(Sprites sprites) {
    Sprites.drawAt(sprites.ball, x / Screen.FP, y / Screen.FP);
  }
}
