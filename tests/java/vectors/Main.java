// Vectors of objects and of ints: add, get, size, remove, contains, first and last.
import java.util.Vector;

public class Main {
  static class Item {
    int value;
    Item(int value) { this.value = value; }
  }

  public static void main(String[] args) {
    Vector<Item> items = new Vector<>();
    for (int i = 1; i <= 12; i++) items.addElement(new Item(i * i));
    System.out.println(items.size());
    int sum = 0;
    for (int i = 0; i < items.size(); i++) sum += items.elementAt(i).value;
    System.out.println(sum);
    Item gone = items.remove(0);
    System.out.println(gone.value);
    items.removeElementAt(0);
    System.out.println(items.firstElement().value);
    System.out.println(items.lastElement().value);
    System.out.println(items.contains(gone) ? 1 : 0);
    Vector<Integer> numbers = new Vector<>();
    numbers.add(5);
    numbers.add(-6);
    numbers.add(7);
    System.out.println(numbers.get(1) + numbers.get(2));
    System.out.println(numbers.removeElement(-6) ? 1 : 0);
    System.out.println(numbers.size());
    System.out.println(numbers.isEmpty() ? 1 : 0);
    numbers.removeAllElements();
    System.out.println(numbers.isEmpty() ? 1 : 0);
  }
}
