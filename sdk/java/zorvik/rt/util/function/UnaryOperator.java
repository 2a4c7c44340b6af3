package zorvik.rt.util.function;

/** java.util.function.UnaryOperator. */
public interface UnaryOperator<T> extends Function<T, T> {}
