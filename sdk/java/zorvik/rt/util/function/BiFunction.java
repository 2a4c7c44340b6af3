package zorvik.rt.util.function;

/** java.util.function.BiFunction. */
public interface BiFunction<T, U, R> {
  R apply(T t, U u);
}
