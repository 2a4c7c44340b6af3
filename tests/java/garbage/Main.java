// Shapes of garbage that a collector must free although their int words look like handles:
// binary search trees with int keys built and dropped round after round, lists of objects whose
// int fields count through the handle numbers, and vectors of small ints. Each round leaves far
// less live than the heap holds, and all rounds together allocate many times its size.
import java.util.Vector;

public class Main {
  static class Node {
    int key;
    Node left, right;
    Node(int key) { this.key = key; }
  }

  static class Pair {
    int a, b, c;
    Pair next;
  }

  static int seed = 12345;

  static int nextKey() {
    seed = (seed * 1103 + 12345) % 65536;
    return seed % 2000;
  }

  // Inserts the key unless the tree has it; returns the root.
  static Node insert(Node root, int key) {
    if (root == null) return new Node(key);
    Node at = root;
    while (true) {
      if (key == at.key) return root;
      if (key < at.key) {
        if (at.left == null) { at.left = new Node(key); return root; }
        at = at.left;
      } else {
        if (at.right == null) { at.right = new Node(key); return root; }
        at = at.right;
      }
    }
  }

  static int count(Node n) { return n == null ? 0 : 1 + count(n.left) + count(n.right); }

  // The keys in order, folded into one number, so that a lost or moved node shows.
  static int fold(Node n, int acc) {
    if (n == null) return acc;
    acc = fold(n.left, acc);
    acc = (acc * 31 + n.key) % 1000003;
    return fold(n.right, acc);
  }

  public static void main(String[] args) {
    int total = 0;
    for (int round = 0; round < 40; round++) {
      Node root = null;
      for (int i = 0; i < 300; i++) root = insert(root, nextKey());
      total = (total + fold(root, 0)) % 1000003;
      if (round % 10 == 0) System.out.println(count(root));
    }
    System.out.println(total);

    // Int fields 1, 2, 3, ... name every handle the heap gives out.
    int sum = 0;
    for (int round = 0; round < 30; round++) {
      Pair head = null;
      for (int i = 1; i <= 400; i++) {
        Pair p = new Pair();
        p.a = i;
        p.b = i + 1;
        p.c = round * 400 + i;
        p.next = head;
        head = p;
      }
      for (Pair p = head; p != null; p = p.next) sum = (sum + p.a + p.b + p.c) % 1000003;
    }
    System.out.println(sum);

    int vsum = 0;
    for (int round = 0; round < 40; round++) {
      Vector<Integer> v = new Vector<>();
      for (int i = 0; i < 250; i++) v.addElement(i % 50 + 1);
      for (int i = 0; i < v.size(); i++) vsum += v.elementAt(i);
    }
    System.out.println(vsum);
  }
}
