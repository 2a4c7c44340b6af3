// instanceof and casts through classes, subclasses and interfaces.
public class Main {
  interface Named { String name(); }
  interface Loud extends Named { }
  static class Animal implements Named {
    public String name() { return "animal"; }
  }
  static class Dog extends Animal implements Loud {
    public String name() { return "dog"; }
  }
  static class Puppy extends Dog { }
  static class Rock { }

  public static void main(String[] args) {
    Object[] things = {new Animal(), new Dog(), new Puppy(), new Rock(), null};
    for (int i = 0; i < things.length; i++) {
      Object o = things[i];
      System.out.print(i + ": " + (o instanceof Animal) + (o instanceof Dog) + (o instanceof Puppy)
          + (o instanceof Rock) + (o instanceof Named) + (o instanceof Loud));
      if (o instanceof Named) System.out.print(" " + ((Named) o).name());
      if (o instanceof Dog) {
        Dog d = (Dog) o;
        System.out.print(" " + d.name());
      }
      Animal a = (Animal) (o instanceof Animal ? o : null);
      System.out.println(" " + (a == null));
    }
  }
}
