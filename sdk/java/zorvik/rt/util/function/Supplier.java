package zorvik.rt.util.function;

/** java.util.function.Supplier. */
public interface Supplier<T> {
  T get();
}
