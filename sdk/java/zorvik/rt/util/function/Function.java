package zorvik.rt.util.function;

/** java.util.function.Function. */
public interface Function<T, R> {
  R apply(T t);
}
