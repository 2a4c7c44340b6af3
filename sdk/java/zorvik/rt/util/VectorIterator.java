package zorvik.rt.util;

import java.util.Vector;

/** The iterator of the runtime's native Vector, for the enhanced for. */
public final class VectorIterator implements Iterator<Object> {
  private final Vector<?> vector;
  private int next;

  public VectorIterator(Object vector) {
    this.vector = (Vector<?>) vector;
  }

  public boolean hasNext() {
    return next < vector.size();
  }

  public Object next() {
    if (next >= vector.size()) zorvik.rt.Fail.noSuchElement();
    return vector.elementAt(next++);
  }

  public void remove() {
    zorvik.rt.Fail.unsupported();
  }
}
