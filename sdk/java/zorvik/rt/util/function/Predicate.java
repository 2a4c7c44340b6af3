package zorvik.rt.util.function;

/** java.util.function.Predicate. */
public interface Predicate<T> {
  boolean test(T t);
}
