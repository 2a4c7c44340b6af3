package zorvik.rt.util;

/** java.util.Set. */
public interface Set<E> extends Collection<E> {}
