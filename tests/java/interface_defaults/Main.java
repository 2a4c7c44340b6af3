// Interfaces with default and static methods and constant fields.
import java.util.Vector;

public class Main {
  interface Shape {
    double PI2 = Math.PI * 2;  // a constant javac folds
    int[] SIDES = {0, 3, 4};  // a static final object: the interface's initialiser makes it
    Vector<String> MADE = new Vector<String>();

    double area();

    default String describe() {
      return name() + " of area " + Math.round(area() * 100) / 100.0;
    }

    default String name() {
      return "shape";
    }

    static Shape unit() {
      return new Square(1);
    }

    static String both(Shape a, Shape b) {
      return a.describe() + " / " + b.describe();
    }
  }

  interface Named {
    String NONE = "none";

    default String label() {
      return "named " + tag();
    }

    String tag();
  }

  // A subinterface that overrides a default, and one that adds its own.
  interface Polygon extends Shape {
    int sides();

    @Override
    default String name() {
      return "polygon with " + sides() + " sides";
    }

    default int corners() {
      return sides();
    }
  }

  static class Circle implements Shape {
    final double r;

    Circle(double r) {
      this.r = r;
      MADE.add("circle");
    }

    public double area() {
      return Math.PI * r * r;
    }

    @Override
    public String name() {
      return "circle";
    }
  }

  static class Square implements Polygon, Named {
    final double side;

    Square(double side) {
      this.side = side;
      MADE.add("square");
    }

    public double area() {
      return side * side;
    }

    public int sides() {
      return SIDES[2];
    }

    public String tag() {
      return "sq" + (int) side;
    }

    @Override
    public String label() {
      return Named.super.label() + "!";
    }
  }

  // Inherits the defaults through its superclass and overrides one of them.
  static class Cube extends Square {
    Cube(double side) {
      super(side);
    }

    @Override
    public String describe() {
      return "cube, not " + super.describe();
    }

    @Override
    public int corners() {
      return 8;
    }
  }

  static class Triangle implements Polygon {
    public double area() {
      return 0.5;
    }

    public int sides() {
      return SIDES[1];
    }
  }

  public static void main(String[] args) {
    Shape[] shapes = {new Circle(1), new Square(2), new Cube(3), new Triangle(), Shape.unit()};
    for (Shape s : shapes) System.out.println(s.describe());
    Square sq = new Square(5);
    System.out.println(sq.describe() + "; " + sq.label() + "; " + sq.corners());
    Polygon p = new Cube(2);
    System.out.println(p.corners() + " " + p.name() + " " + ((Named) p).label());
    Named n = sq;
    System.out.println(n.label() + " " + Named.NONE + " " + Shape.PI2);
    System.out.println(Shape.both(new Triangle(), new Circle(2)));
    System.out.println(Shape.MADE.size() + " " + Shape.MADE.elementAt(0) + " " + Shape.SIDES.length);
  }
}
