// Enums: values, ordinal, name, compareTo, equals, fields and constructors, constants with their
// own bodies, switches on enums (javac's switch map), enums in arrays and vectors.
import java.util.Vector;

public class Main {
  enum Dir { NORTH, EAST, SOUTH, WEST }

  interface Scored { int score(); }

  enum Piece implements Scored {
    PAWN(1), KNIGHT(3), BISHOP(3), ROOK(5), QUEEN(9) {
      public int score() { return 10 * base; }
    };

    final int base;

    Piece(int base) { this.base = base; }

    public int score() { return base; }

    static Piece strongest() {
      Piece best = PAWN;
      for (Piece p : values()) if (p.score() > best.score()) best = p;
      return best;
    }
  }

  static String turn(Dir d) {
    switch (d) {
      case NORTH: return "up";
      case SOUTH: return "down";
      case WEST: return "left";
      default: return "right";
    }
  }

  static int value(Piece p) {
    switch (p) {
      case QUEEN: return 100;
      case ROOK: return 50;
      default: return p.ordinal();
    }
  }

  public static void main(String[] args) {
    int[] counts = new int[Dir.values().length];
    for (Dir d : Dir.values()) {
      counts[d.ordinal()] += d.name().length();
      System.out.println(d.ordinal() + " " + d.name() + " " + d.toString() + " " + turn(d) + " "
          + d.compareTo(Dir.SOUTH) + " " + d.equals(Dir.EAST) + " " + (d == Dir.WEST));
    }
    System.out.println(counts[0] + " " + counts[1] + " " + counts[2] + " " + counts[3]);
    Dir[] copy = Dir.values();
    copy[0] = Dir.WEST;
    System.out.println(Dir.values()[0].name() + " " + copy[0].name());
    Vector<Piece> bag = new Vector<Piece>();
    for (Piece p : Piece.values()) {
      bag.add(p);
      Scored s = p;
      System.out.println(p.name() + " " + p.base + " " + s.score() + " " + value(p));
    }
    int total = 0;
    for (Piece p : bag) total += p.score();
    System.out.println(total + " " + Piece.strongest().name() + " " + bag.contains(Piece.ROOK));
  }
}
