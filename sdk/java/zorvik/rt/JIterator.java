package zorvik.rt;

import java.util.Vector;

/** The iterator of a Vector, for the enhanced for: an array holding the vector and the index. */
public final class JIterator {
  private JIterator() {}

  public static boolean hasNext(Object self) {
    Object[] it = (Object[]) self;
    return ((Integer) it[1]).intValue() < ((Vector) it[0]).size();
  }

  public static Object next(Object self) {
    Object[] it = (Object[]) self;
    int i = ((Integer) it[1]).intValue();
    it[1] = Integer.valueOf(i + 1);
    return ((Vector) it[0]).elementAt(i);
  }
}
