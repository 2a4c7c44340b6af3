package zorvik.rt;

/** Float's questions about a value. */
public final class JFloat {
  private JFloat() {}

  public static boolean isNaN(float v) {
    return v != v;
  }

  public static boolean isInfinite(float v) {
    return v == Float.POSITIVE_INFINITY || v == Float.NEGATIVE_INFINITY;
  }

  public static boolean isFinite(float v) {
    return v - v == 0f;
  }

  public static int compare(float a, float b) {
    return JDouble.compare(a, b);
  }

  public static float max(float a, float b) {
    return (float) JMath.max(a, b);
  }

  public static float min(float a, float b) {
    return (float) JMath.min(a, b);
  }

  public static float sum(float a, float b) {
    return a + b;
  }
}
