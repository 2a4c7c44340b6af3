package zorvik.rt.util.function;

/** java.util.function.Consumer. */
public interface Consumer<T> {
  void accept(T t);
}
