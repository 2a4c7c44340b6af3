// Breakout for Zorvik: clear the wall of bricks with the ball, keep the ball in play with the
// paddle. Keys or the stylus move the paddle; the best score is kept between runs.
public class Breakout {
  public static void main(String[] args) {
    Game game = new Game();
    while (game.frame()) {
    }
  }
}
