package zorvik.rt;

/** Object's methods called on a reference whose class the code does not know. */
public final class JObject {
  private JObject() {}

  public static String toString(Object self) {
    if (self == null) Fail.nullReference("toString()");
    return JObjects.text(self);
  }

  public static boolean equals(Object self, Object other) {
    if (self == null) Fail.nullReference("equals(Object)");
    return JObjects.equal(self, other);
  }

  public static int hashCode(Object self) {
    if (self == null) Fail.nullReference("hashCode()");
    return JObjects.hash(self);
  }
}
