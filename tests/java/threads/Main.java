// Threads with sleeps: the sleeps order the output.
public class Main {
  static int shared;

  static class Worker implements Runnable {
    final int id, delay;
    Worker(int id, int delay) { this.id = id; this.delay = delay; }
    public void run() {
      try {
        Thread.sleep(delay);
      } catch (InterruptedException e) {
      }
      shared += id;
      System.out.println(id);
    }
  }

  public static void main(String[] args) throws InterruptedException {
    new Thread(new Worker(2, 300)).start();
    new Thread(new Worker(1, 100)).start();
    Thread.sleep(600);
    System.out.println(shared);
  }
}
