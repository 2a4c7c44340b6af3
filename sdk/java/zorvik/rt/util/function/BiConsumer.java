package zorvik.rt.util.function;

/** java.util.function.BiConsumer. */
public interface BiConsumer<T, U> {
  void accept(T t, U u);
}
