package zorvik.rt.util.function;

/** java.util.function.BinaryOperator. */
public interface BinaryOperator<T> extends BiFunction<T, T, T> {}
