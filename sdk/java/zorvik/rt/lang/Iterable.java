package zorvik.rt.lang;

import zorvik.rt.util.Iterator;
import zorvik.rt.util.function.Consumer;

/** java.lang.Iterable: what the enhanced for walks. */
public interface Iterable<T> {
  Iterator<T> iterator();

  void forEach(Consumer<? super T> action);
}
