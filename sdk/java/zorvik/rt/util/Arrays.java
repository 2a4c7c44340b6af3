package zorvik.rt.util;

import zorvik.rt.Fail;
import zorvik.rt.JObjects;

/**
 * java.util.Arrays. Numbers sort by a quicksort (any correct sort gives Java's result; doubles and
 * floats in Double.compare's order: -0.0 before 0.0, NaN last); objects by a stable merge sort,
 * as Java's sort of objects is stable.
 */
public final class Arrays {
  private Arrays() {}

  /** The most elements an array holds (its count is 16 bits). */
  static final int MAX_LENGTH = 65535;

  private static void range(int length, int from, int to) {
    if (from > to) {
      Fail.thrown("java.lang.IllegalArgumentException", "fromIndex(" + from + ") > toIndex(" + to + ")");
    }
    if (from < 0) Fail.thrown("java.lang.ArrayIndexOutOfBoundsException", "Array index out of range: " + from);
    if (to > length) Fail.thrown("java.lang.ArrayIndexOutOfBoundsException", "Array index out of range: " + to);
  }

  public static void sort(int[] a) {
    quicksort(a, 0, a.length - 1);
  }

  public static void sort(int[] a, int from, int to) {
    range(a.length, from, to);
    quicksort(a, from, to - 1);
  }

  private static void quicksort(int[] a, int lo, int hi) {
    while (hi - lo > 16) {
      int mid = (lo + hi) >>> 1;
      if (a[mid] < a[lo]) swap(a, mid, lo);
      if (a[hi] < a[lo]) swap(a, hi, lo);
      if (a[hi] < a[mid]) swap(a, hi, mid);
      int pivot = a[mid];
      int i = lo;
      int j = hi;
      while (i <= j) {
        while (a[i] < pivot) i++;
        while (pivot < a[j]) j--;
        if (i <= j) {
          swap(a, i, j);
          i++;
          j--;
        }
      }
      // The smaller side by recursion, the larger in the loop: the depth stays logarithmic.
      if (j - lo < hi - i) {
        quicksort(a, lo, j);
        lo = i;
      } else {
        quicksort(a, i, hi);
        hi = j;
      }
    }
    for (int i = lo + 1; i <= hi; i++) {
      int v = a[i];
      int j = i - 1;
      while (j >= lo && v < a[j]) {
        a[j + 1] = a[j];
        j--;
      }
      a[j + 1] = v;
    }
  }

  private static void swap(int[] a, int i, int j) {
    int v = a[i];
    a[i] = a[j];
    a[j] = v;
  }

  public static int binarySearch(int[] a, int key) {
    return binarySearch(a, 0, a.length, key);
  }

  public static int binarySearch(int[] a, int from, int to, int key) {
    range(a.length, from, to);
    int lo = from;
    int hi = to - 1;
    while (lo <= hi) {
      int mid = (lo + hi) >>> 1;
      
      if (a[mid] < key) {
        lo = mid + 1;
      } else if (a[mid] > key) {
        hi = mid - 1;
      } else {
        return mid;
      }
    }
    return -(lo + 1);
  }

  public static void sort(long[] a) {
    quicksort(a, 0, a.length - 1);
  }

  public static void sort(long[] a, int from, int to) {
    range(a.length, from, to);
    quicksort(a, from, to - 1);
  }

  private static void quicksort(long[] a, int lo, int hi) {
    while (hi - lo > 16) {
      int mid = (lo + hi) >>> 1;
      if (a[mid] < a[lo]) swap(a, mid, lo);
      if (a[hi] < a[lo]) swap(a, hi, lo);
      if (a[hi] < a[mid]) swap(a, hi, mid);
      long pivot = a[mid];
      int i = lo;
      int j = hi;
      while (i <= j) {
        while (a[i] < pivot) i++;
        while (pivot < a[j]) j--;
        if (i <= j) {
          swap(a, i, j);
          i++;
          j--;
        }
      }
      // The smaller side by recursion, the larger in the loop: the depth stays logarithmic.
      if (j - lo < hi - i) {
        quicksort(a, lo, j);
        lo = i;
      } else {
        quicksort(a, i, hi);
        hi = j;
      }
    }
    for (int i = lo + 1; i <= hi; i++) {
      long v = a[i];
      int j = i - 1;
      while (j >= lo && v < a[j]) {
        a[j + 1] = a[j];
        j--;
      }
      a[j + 1] = v;
    }
  }

  private static void swap(long[] a, int i, int j) {
    long v = a[i];
    a[i] = a[j];
    a[j] = v;
  }

  public static int binarySearch(long[] a, long key) {
    return binarySearch(a, 0, a.length, key);
  }

  public static int binarySearch(long[] a, int from, int to, long key) {
    range(a.length, from, to);
    int lo = from;
    int hi = to - 1;
    while (lo <= hi) {
      int mid = (lo + hi) >>> 1;
      
      if (a[mid] < key) {
        lo = mid + 1;
      } else if (a[mid] > key) {
        hi = mid - 1;
      } else {
        return mid;
      }
    }
    return -(lo + 1);
  }

  public static void sort(short[] a) {
    quicksort(a, 0, a.length - 1);
  }

  public static void sort(short[] a, int from, int to) {
    range(a.length, from, to);
    quicksort(a, from, to - 1);
  }

  private static void quicksort(short[] a, int lo, int hi) {
    while (hi - lo > 16) {
      int mid = (lo + hi) >>> 1;
      if (a[mid] < a[lo]) swap(a, mid, lo);
      if (a[hi] < a[lo]) swap(a, hi, lo);
      if (a[hi] < a[mid]) swap(a, hi, mid);
      short pivot = a[mid];
      int i = lo;
      int j = hi;
      while (i <= j) {
        while (a[i] < pivot) i++;
        while (pivot < a[j]) j--;
        if (i <= j) {
          swap(a, i, j);
          i++;
          j--;
        }
      }
      // The smaller side by recursion, the larger in the loop: the depth stays logarithmic.
      if (j - lo < hi - i) {
        quicksort(a, lo, j);
        lo = i;
      } else {
        quicksort(a, i, hi);
        hi = j;
      }
    }
    for (int i = lo + 1; i <= hi; i++) {
      short v = a[i];
      int j = i - 1;
      while (j >= lo && v < a[j]) {
        a[j + 1] = a[j];
        j--;
      }
      a[j + 1] = v;
    }
  }

  private static void swap(short[] a, int i, int j) {
    short v = a[i];
    a[i] = a[j];
    a[j] = v;
  }

  public static int binarySearch(short[] a, short key) {
    return binarySearch(a, 0, a.length, key);
  }

  public static int binarySearch(short[] a, int from, int to, short key) {
    range(a.length, from, to);
    int lo = from;
    int hi = to - 1;
    while (lo <= hi) {
      int mid = (lo + hi) >>> 1;
      
      if (a[mid] < key) {
        lo = mid + 1;
      } else if (a[mid] > key) {
        hi = mid - 1;
      } else {
        return mid;
      }
    }
    return -(lo + 1);
  }

  public static void sort(char[] a) {
    quicksort(a, 0, a.length - 1);
  }

  public static void sort(char[] a, int from, int to) {
    range(a.length, from, to);
    quicksort(a, from, to - 1);
  }

  private static void quicksort(char[] a, int lo, int hi) {
    while (hi - lo > 16) {
      int mid = (lo + hi) >>> 1;
      if (a[mid] < a[lo]) swap(a, mid, lo);
      if (a[hi] < a[lo]) swap(a, hi, lo);
      if (a[hi] < a[mid]) swap(a, hi, mid);
      char pivot = a[mid];
      int i = lo;
      int j = hi;
      while (i <= j) {
        while (a[i] < pivot) i++;
        while (pivot < a[j]) j--;
        if (i <= j) {
          swap(a, i, j);
          i++;
          j--;
        }
      }
      // The smaller side by recursion, the larger in the loop: the depth stays logarithmic.
      if (j - lo < hi - i) {
        quicksort(a, lo, j);
        lo = i;
      } else {
        quicksort(a, i, hi);
        hi = j;
      }
    }
    for (int i = lo + 1; i <= hi; i++) {
      char v = a[i];
      int j = i - 1;
      while (j >= lo && v < a[j]) {
        a[j + 1] = a[j];
        j--;
      }
      a[j + 1] = v;
    }
  }

  private static void swap(char[] a, int i, int j) {
    char v = a[i];
    a[i] = a[j];
    a[j] = v;
  }

  public static int binarySearch(char[] a, char key) {
    return binarySearch(a, 0, a.length, key);
  }

  public static int binarySearch(char[] a, int from, int to, char key) {
    range(a.length, from, to);
    int lo = from;
    int hi = to - 1;
    while (lo <= hi) {
      int mid = (lo + hi) >>> 1;
      
      if (a[mid] < key) {
        lo = mid + 1;
      } else if (a[mid] > key) {
        hi = mid - 1;
      } else {
        return mid;
      }
    }
    return -(lo + 1);
  }

  public static void sort(byte[] a) {
    quicksort(a, 0, a.length - 1);
  }

  public static void sort(byte[] a, int from, int to) {
    range(a.length, from, to);
    quicksort(a, from, to - 1);
  }

  private static void quicksort(byte[] a, int lo, int hi) {
    while (hi - lo > 16) {
      int mid = (lo + hi) >>> 1;
      if (a[mid] < a[lo]) swap(a, mid, lo);
      if (a[hi] < a[lo]) swap(a, hi, lo);
      if (a[hi] < a[mid]) swap(a, hi, mid);
      byte pivot = a[mid];
      int i = lo;
      int j = hi;
      while (i <= j) {
        while (a[i] < pivot) i++;
        while (pivot < a[j]) j--;
        if (i <= j) {
          swap(a, i, j);
          i++;
          j--;
        }
      }
      // The smaller side by recursion, the larger in the loop: the depth stays logarithmic.
      if (j - lo < hi - i) {
        quicksort(a, lo, j);
        lo = i;
      } else {
        quicksort(a, i, hi);
        hi = j;
      }
    }
    for (int i = lo + 1; i <= hi; i++) {
      byte v = a[i];
      int j = i - 1;
      while (j >= lo && v < a[j]) {
        a[j + 1] = a[j];
        j--;
      }
      a[j + 1] = v;
    }
  }

  private static void swap(byte[] a, int i, int j) {
    byte v = a[i];
    a[i] = a[j];
    a[j] = v;
  }

  public static int binarySearch(byte[] a, byte key) {
    return binarySearch(a, 0, a.length, key);
  }

  public static int binarySearch(byte[] a, int from, int to, byte key) {
    range(a.length, from, to);
    int lo = from;
    int hi = to - 1;
    while (lo <= hi) {
      int mid = (lo + hi) >>> 1;
      
      if (a[mid] < key) {
        lo = mid + 1;
      } else if (a[mid] > key) {
        hi = mid - 1;
      } else {
        return mid;
      }
    }
    return -(lo + 1);
  }

  public static void sort(double[] a) {
    quicksort(a, 0, a.length - 1);
  }

  public static void sort(double[] a, int from, int to) {
    range(a.length, from, to);
    quicksort(a, from, to - 1);
  }

  private static void quicksort(double[] a, int lo, int hi) {
    while (hi - lo > 16) {
      int mid = (lo + hi) >>> 1;
      if (Double.compare(a[mid], a[lo]) < 0) swap(a, mid, lo);
      if (Double.compare(a[hi], a[lo]) < 0) swap(a, hi, lo);
      if (Double.compare(a[hi], a[mid]) < 0) swap(a, hi, mid);
      double pivot = a[mid];
      int i = lo;
      int j = hi;
      while (i <= j) {
        while (Double.compare(a[i], pivot) < 0) i++;
        while (Double.compare(pivot, a[j]) < 0) j--;
        if (i <= j) {
          swap(a, i, j);
          i++;
          j--;
        }
      }
      // The smaller side by recursion, the larger in the loop: the depth stays logarithmic.
      if (j - lo < hi - i) {
        quicksort(a, lo, j);
        lo = i;
      } else {
        quicksort(a, i, hi);
        hi = j;
      }
    }
    for (int i = lo + 1; i <= hi; i++) {
      double v = a[i];
      int j = i - 1;
      while (j >= lo && Double.compare(v, a[j]) < 0) {
        a[j + 1] = a[j];
        j--;
      }
      a[j + 1] = v;
    }
  }

  private static void swap(double[] a, int i, int j) {
    double v = a[i];
    a[i] = a[j];
    a[j] = v;
  }

  public static int binarySearch(double[] a, double key) {
    return binarySearch(a, 0, a.length, key);
  }

  public static int binarySearch(double[] a, int from, int to, double key) {
    range(a.length, from, to);
    int lo = from;
    int hi = to - 1;
    while (lo <= hi) {
      int mid = (lo + hi) >>> 1;
      int c = Double.compare(a[mid], key);
      if (c < 0) {
        lo = mid + 1;
      } else if (c > 0) {
        hi = mid - 1;
      } else {
        return mid;
      }
    }
    return -(lo + 1);
  }

  public static void sort(float[] a) {
    quicksort(a, 0, a.length - 1);
  }

  public static void sort(float[] a, int from, int to) {
    range(a.length, from, to);
    quicksort(a, from, to - 1);
  }

  private static void quicksort(float[] a, int lo, int hi) {
    while (hi - lo > 16) {
      int mid = (lo + hi) >>> 1;
      if (Float.compare(a[mid], a[lo]) < 0) swap(a, mid, lo);
      if (Float.compare(a[hi], a[lo]) < 0) swap(a, hi, lo);
      if (Float.compare(a[hi], a[mid]) < 0) swap(a, hi, mid);
      float pivot = a[mid];
      int i = lo;
      int j = hi;
      while (i <= j) {
        while (Float.compare(a[i], pivot) < 0) i++;
        while (Float.compare(pivot, a[j]) < 0) j--;
        if (i <= j) {
          swap(a, i, j);
          i++;
          j--;
        }
      }
      // The smaller side by recursion, the larger in the loop: the depth stays logarithmic.
      if (j - lo < hi - i) {
        quicksort(a, lo, j);
        lo = i;
      } else {
        quicksort(a, i, hi);
        hi = j;
      }
    }
    for (int i = lo + 1; i <= hi; i++) {
      float v = a[i];
      int j = i - 1;
      while (j >= lo && Float.compare(v, a[j]) < 0) {
        a[j + 1] = a[j];
        j--;
      }
      a[j + 1] = v;
    }
  }

  private static void swap(float[] a, int i, int j) {
    float v = a[i];
    a[i] = a[j];
    a[j] = v;
  }

  public static int binarySearch(float[] a, float key) {
    return binarySearch(a, 0, a.length, key);
  }

  public static int binarySearch(float[] a, int from, int to, float key) {
    range(a.length, from, to);
    int lo = from;
    int hi = to - 1;
    while (lo <= hi) {
      int mid = (lo + hi) >>> 1;
      int c = Float.compare(a[mid], key);
      if (c < 0) {
        lo = mid + 1;
      } else if (c > 0) {
        hi = mid - 1;
      } else {
        return mid;
      }
    }
    return -(lo + 1);
  }

  public static String toString(int[] a) {
    if (a == null) return "null";
    if (a.length == 0) return "[]";
    StringBuilder sb = new StringBuilder();
    sb.append('[');
    for (int i = 0; ; i++) {
      sb.append(a[i]);
      if (i == a.length - 1) return sb.append(']').toString();
      sb.append(", ");
    }
  }

  public static void fill(int[] a, int v) {
    for (int i = 0; i < a.length; i++) a[i] = v;
  }

  public static void fill(int[] a, int from, int to, int v) {
    range(a.length, from, to);
    for (int i = from; i < to; i++) a[i] = v;
  }

  public static int[] copyOf(int[] a, int length) {
    if (length < 0) Fail.thrown("java.lang.NegativeArraySizeException", "" + length);
    int[] c = new int[length];
    for (int i = 0; i < length && i < a.length; i++) c[i] = a[i];
    return c;
  }

  public static int[] copyOfRange(int[] a, int from, int to) {
    if (from > to) Fail.thrown("java.lang.IllegalArgumentException", from + " > " + to);
    if (from < 0 || from > a.length) {
      Fail.thrown("java.lang.ArrayIndexOutOfBoundsException", "Array index out of range: " + from);
    }
    int[] c = new int[to - from];
    for (int i = from; i < to && i < a.length; i++) c[i - from] = a[i];
    return c;
  }

  public static boolean equals(int[] a, int[] b) {
    if (a == b) return true;
    if (a == null || b == null || a.length != b.length) return false;
    for (int i = 0; i < a.length; i++) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

  public static int hashCode(int[] a) {
    if (a == null) return 0;
    int h = 1;
    for (int i = 0; i < a.length; i++) {
      int e = a[i];
      h = 31 * h + e;
    }
    return h;
  }

  public static String toString(long[] a) {
    if (a == null) return "null";
    if (a.length == 0) return "[]";
    StringBuilder sb = new StringBuilder();
    sb.append('[');
    for (int i = 0; ; i++) {
      sb.append(a[i]);
      if (i == a.length - 1) return sb.append(']').toString();
      sb.append(", ");
    }
  }

  public static void fill(long[] a, long v) {
    for (int i = 0; i < a.length; i++) a[i] = v;
  }

  public static void fill(long[] a, int from, int to, long v) {
    range(a.length, from, to);
    for (int i = from; i < to; i++) a[i] = v;
  }

  public static long[] copyOf(long[] a, int length) {
    if (length < 0) Fail.thrown("java.lang.NegativeArraySizeException", "" + length);
    long[] c = new long[length];
    for (int i = 0; i < length && i < a.length; i++) c[i] = a[i];
    return c;
  }

  public static long[] copyOfRange(long[] a, int from, int to) {
    if (from > to) Fail.thrown("java.lang.IllegalArgumentException", from + " > " + to);
    if (from < 0 || from > a.length) {
      Fail.thrown("java.lang.ArrayIndexOutOfBoundsException", "Array index out of range: " + from);
    }
    long[] c = new long[to - from];
    for (int i = from; i < to && i < a.length; i++) c[i - from] = a[i];
    return c;
  }

  public static boolean equals(long[] a, long[] b) {
    if (a == b) return true;
    if (a == null || b == null || a.length != b.length) return false;
    for (int i = 0; i < a.length; i++) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

  public static int hashCode(long[] a) {
    if (a == null) return 0;
    int h = 1;
    for (int i = 0; i < a.length; i++) {
      long e = a[i];
      h = 31 * h + (int) (e ^ (e >>> 32));
    }
    return h;
  }

  public static String toString(short[] a) {
    if (a == null) return "null";
    if (a.length == 0) return "[]";
    StringBuilder sb = new StringBuilder();
    sb.append('[');
    for (int i = 0; ; i++) {
      sb.append(a[i]);
      if (i == a.length - 1) return sb.append(']').toString();
      sb.append(", ");
    }
  }

  public static void fill(short[] a, short v) {
    for (int i = 0; i < a.length; i++) a[i] = v;
  }

  public static void fill(short[] a, int from, int to, short v) {
    range(a.length, from, to);
    for (int i = from; i < to; i++) a[i] = v;
  }

  public static short[] copyOf(short[] a, int length) {
    if (length < 0) Fail.thrown("java.lang.NegativeArraySizeException", "" + length);
    short[] c = new short[length];
    for (int i = 0; i < length && i < a.length; i++) c[i] = a[i];
    return c;
  }

  public static short[] copyOfRange(short[] a, int from, int to) {
    if (from > to) Fail.thrown("java.lang.IllegalArgumentException", from + " > " + to);
    if (from < 0 || from > a.length) {
      Fail.thrown("java.lang.ArrayIndexOutOfBoundsException", "Array index out of range: " + from);
    }
    short[] c = new short[to - from];
    for (int i = from; i < to && i < a.length; i++) c[i - from] = a[i];
    return c;
  }

  public static boolean equals(short[] a, short[] b) {
    if (a == b) return true;
    if (a == null || b == null || a.length != b.length) return false;
    for (int i = 0; i < a.length; i++) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

  public static int hashCode(short[] a) {
    if (a == null) return 0;
    int h = 1;
    for (int i = 0; i < a.length; i++) {
      short e = a[i];
      h = 31 * h + e;
    }
    return h;
  }

  public static String toString(char[] a) {
    if (a == null) return "null";
    if (a.length == 0) return "[]";
    StringBuilder sb = new StringBuilder();
    sb.append('[');
    for (int i = 0; ; i++) {
      sb.append(a[i]);
      if (i == a.length - 1) return sb.append(']').toString();
      sb.append(", ");
    }
  }

  public static void fill(char[] a, char v) {
    for (int i = 0; i < a.length; i++) a[i] = v;
  }

  public static void fill(char[] a, int from, int to, char v) {
    range(a.length, from, to);
    for (int i = from; i < to; i++) a[i] = v;
  }

  public static char[] copyOf(char[] a, int length) {
    if (length < 0) Fail.thrown("java.lang.NegativeArraySizeException", "" + length);
    char[] c = new char[length];
    for (int i = 0; i < length && i < a.length; i++) c[i] = a[i];
    return c;
  }

  public static char[] copyOfRange(char[] a, int from, int to) {
    if (from > to) Fail.thrown("java.lang.IllegalArgumentException", from + " > " + to);
    if (from < 0 || from > a.length) {
      Fail.thrown("java.lang.ArrayIndexOutOfBoundsException", "Array index out of range: " + from);
    }
    char[] c = new char[to - from];
    for (int i = from; i < to && i < a.length; i++) c[i - from] = a[i];
    return c;
  }

  public static boolean equals(char[] a, char[] b) {
    if (a == b) return true;
    if (a == null || b == null || a.length != b.length) return false;
    for (int i = 0; i < a.length; i++) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

  public static int hashCode(char[] a) {
    if (a == null) return 0;
    int h = 1;
    for (int i = 0; i < a.length; i++) {
      char e = a[i];
      h = 31 * h + e;
    }
    return h;
  }

  public static String toString(byte[] a) {
    if (a == null) return "null";
    if (a.length == 0) return "[]";
    StringBuilder sb = new StringBuilder();
    sb.append('[');
    for (int i = 0; ; i++) {
      sb.append(a[i]);
      if (i == a.length - 1) return sb.append(']').toString();
      sb.append(", ");
    }
  }

  public static void fill(byte[] a, byte v) {
    for (int i = 0; i < a.length; i++) a[i] = v;
  }

  public static void fill(byte[] a, int from, int to, byte v) {
    range(a.length, from, to);
    for (int i = from; i < to; i++) a[i] = v;
  }

  public static byte[] copyOf(byte[] a, int length) {
    if (length < 0) Fail.thrown("java.lang.NegativeArraySizeException", "" + length);
    byte[] c = new byte[length];
    for (int i = 0; i < length && i < a.length; i++) c[i] = a[i];
    return c;
  }

  public static byte[] copyOfRange(byte[] a, int from, int to) {
    if (from > to) Fail.thrown("java.lang.IllegalArgumentException", from + " > " + to);
    if (from < 0 || from > a.length) {
      Fail.thrown("java.lang.ArrayIndexOutOfBoundsException", "Array index out of range: " + from);
    }
    byte[] c = new byte[to - from];
    for (int i = from; i < to && i < a.length; i++) c[i - from] = a[i];
    return c;
  }

  public static boolean equals(byte[] a, byte[] b) {
    if (a == b) return true;
    if (a == null || b == null || a.length != b.length) return false;
    for (int i = 0; i < a.length; i++) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

  public static int hashCode(byte[] a) {
    if (a == null) return 0;
    int h = 1;
    for (int i = 0; i < a.length; i++) {
      byte e = a[i];
      h = 31 * h + e;
    }
    return h;
  }

  public static String toString(double[] a) {
    if (a == null) return "null";
    if (a.length == 0) return "[]";
    StringBuilder sb = new StringBuilder();
    sb.append('[');
    for (int i = 0; ; i++) {
      sb.append(a[i]);
      if (i == a.length - 1) return sb.append(']').toString();
      sb.append(", ");
    }
  }

  public static void fill(double[] a, double v) {
    for (int i = 0; i < a.length; i++) a[i] = v;
  }

  public static void fill(double[] a, int from, int to, double v) {
    range(a.length, from, to);
    for (int i = from; i < to; i++) a[i] = v;
  }

  public static double[] copyOf(double[] a, int length) {
    if (length < 0) Fail.thrown("java.lang.NegativeArraySizeException", "" + length);
    double[] c = new double[length];
    for (int i = 0; i < length && i < a.length; i++) c[i] = a[i];
    return c;
  }

  public static double[] copyOfRange(double[] a, int from, int to) {
    if (from > to) Fail.thrown("java.lang.IllegalArgumentException", from + " > " + to);
    if (from < 0 || from > a.length) {
      Fail.thrown("java.lang.ArrayIndexOutOfBoundsException", "Array index out of range: " + from);
    }
    double[] c = new double[to - from];
    for (int i = from; i < to && i < a.length; i++) c[i - from] = a[i];
    return c;
  }

  public static boolean equals(double[] a, double[] b) {
    if (a == b) return true;
    if (a == null || b == null || a.length != b.length) return false;
    for (int i = 0; i < a.length; i++) {
      if (Double.compare(a[i], b[i]) != 0) return false;
    }
    return true;
  }

  public static int hashCode(double[] a) {
    if (a == null) return 0;
    int h = 1;
    for (int i = 0; i < a.length; i++) {
      double e = a[i];
      h = 31 * h + JObjects.hash(Double.valueOf(e));
    }
    return h;
  }

  public static String toString(float[] a) {
    if (a == null) return "null";
    if (a.length == 0) return "[]";
    StringBuilder sb = new StringBuilder();
    sb.append('[');
    for (int i = 0; ; i++) {
      sb.append(a[i]);
      if (i == a.length - 1) return sb.append(']').toString();
      sb.append(", ");
    }
  }

  public static void fill(float[] a, float v) {
    for (int i = 0; i < a.length; i++) a[i] = v;
  }

  public static void fill(float[] a, int from, int to, float v) {
    range(a.length, from, to);
    for (int i = from; i < to; i++) a[i] = v;
  }

  public static float[] copyOf(float[] a, int length) {
    if (length < 0) Fail.thrown("java.lang.NegativeArraySizeException", "" + length);
    float[] c = new float[length];
    for (int i = 0; i < length && i < a.length; i++) c[i] = a[i];
    return c;
  }

  public static float[] copyOfRange(float[] a, int from, int to) {
    if (from > to) Fail.thrown("java.lang.IllegalArgumentException", from + " > " + to);
    if (from < 0 || from > a.length) {
      Fail.thrown("java.lang.ArrayIndexOutOfBoundsException", "Array index out of range: " + from);
    }
    float[] c = new float[to - from];
    for (int i = from; i < to && i < a.length; i++) c[i - from] = a[i];
    return c;
  }

  public static boolean equals(float[] a, float[] b) {
    if (a == b) return true;
    if (a == null || b == null || a.length != b.length) return false;
    for (int i = 0; i < a.length; i++) {
      if (Float.compare(a[i], b[i]) != 0) return false;
    }
    return true;
  }

  public static int hashCode(float[] a) {
    if (a == null) return 0;
    int h = 1;
    for (int i = 0; i < a.length; i++) {
      float e = a[i];
      h = 31 * h + JObjects.hash(Float.valueOf(e));
    }
    return h;
  }

  public static String toString(boolean[] a) {
    if (a == null) return "null";
    if (a.length == 0) return "[]";
    StringBuilder sb = new StringBuilder();
    sb.append('[');
    for (int i = 0; ; i++) {
      sb.append(a[i]);
      if (i == a.length - 1) return sb.append(']').toString();
      sb.append(", ");
    }
  }

  public static void fill(boolean[] a, boolean v) {
    for (int i = 0; i < a.length; i++) a[i] = v;
  }

  public static void fill(boolean[] a, int from, int to, boolean v) {
    range(a.length, from, to);
    for (int i = from; i < to; i++) a[i] = v;
  }

  public static boolean[] copyOf(boolean[] a, int length) {
    if (length < 0) Fail.thrown("java.lang.NegativeArraySizeException", "" + length);
    boolean[] c = new boolean[length];
    for (int i = 0; i < length && i < a.length; i++) c[i] = a[i];
    return c;
  }

  public static boolean[] copyOfRange(boolean[] a, int from, int to) {
    if (from > to) Fail.thrown("java.lang.IllegalArgumentException", from + " > " + to);
    if (from < 0 || from > a.length) {
      Fail.thrown("java.lang.ArrayIndexOutOfBoundsException", "Array index out of range: " + from);
    }
    boolean[] c = new boolean[to - from];
    for (int i = from; i < to && i < a.length; i++) c[i - from] = a[i];
    return c;
  }

  public static boolean equals(boolean[] a, boolean[] b) {
    if (a == b) return true;
    if (a == null || b == null || a.length != b.length) return false;
    for (int i = 0; i < a.length; i++) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

  public static int hashCode(boolean[] a) {
    if (a == null) return 0;
    int h = 1;
    for (int i = 0; i < a.length; i++) {
      boolean e = a[i];
      h = 31 * h + (e ? 1231 : 1237);
    }
    return h;
  }

  public static String toString(Object[] a) {
    if (a == null) return "null";
    if (a.length == 0) return "[]";
    StringBuilder sb = new StringBuilder();
    sb.append('[');
    for (int i = 0; ; i++) {
      sb.append(JObjects.text(a[i]));
      if (i == a.length - 1) return sb.append(']').toString();
      sb.append(", ");
    }
  }

  public static String deepToString(Object[] a) {
    if (a == null) return "null";
    StringBuilder sb = new StringBuilder();
    deepText(a, sb, new Object[8], 0);
    return sb.toString();
  }

  // Arrays already being written (the chain down to this one) print as [...], as Java's do.
  private static void deepText(Object[] a, StringBuilder sb, Object[] seen, int depth) {
    if (a.length == 0) {
      sb.append("[]");
      return;
    }
    if (depth == seen.length) {
      Object[] more = new Object[depth * 2];
      for (int i = 0; i < depth; i++) more[i] = seen[i];
      seen = more;
    }
    seen[depth] = a;
    sb.append('[');
    for (int i = 0; i < a.length; i++) {
      if (i > 0) sb.append(", ");
      Object e = a[i];
      int k = JObjects.kindOf(e);
      if (k == JObjects.REFERENCES) {
        boolean looped = false;
        for (int j = 0; j <= depth; j++) looped = looped || seen[j] == e;
        if (looped) {
          sb.append("[...]");
        } else {
          deepText((Object[]) e, sb, seen, depth + 1);
        }
      } else if (k == JObjects.ARRAY + 4) {
        sb.append(toString((boolean[]) e));
      } else if (k == JObjects.ARRAY + 5) {
        sb.append(toString((char[]) e));
      } else if (k == JObjects.ARRAY + 6) {
        sb.append(toString((float[]) e));
      } else if (k == JObjects.ARRAY + 7) {
        sb.append(toString((double[]) e));
      } else if (k == JObjects.ARRAY + 8) {
        sb.append(toString((byte[]) e));
      } else if (k == JObjects.ARRAY + 9) {
        sb.append(toString((short[]) e));
      } else if (k == JObjects.ARRAY + 10) {
        sb.append(toString((int[]) e));
      } else if (k == JObjects.ARRAY + 11) {
        sb.append(toString((long[]) e));
      } else {
        sb.append(JObjects.text(e));
      }
    }
    sb.append(']');
  }

  public static void fill(Object[] a, Object v) {
    for (int i = 0; i < a.length; i++) a[i] = v;
  }

  public static void fill(Object[] a, int from, int to, Object v) {
    range(a.length, from, to);
    for (int i = from; i < to; i++) a[i] = v;
  }

  @SuppressWarnings("unchecked")
  public static <T> T[] copyOf(T[] a, int length) {
    if (length < 0) Fail.thrown("java.lang.NegativeArraySizeException", "" + length);
    Object[] c = new Object[length];
    for (int i = 0; i < length && i < a.length; i++) c[i] = a[i];
    return (T[]) c;
  }

  @SuppressWarnings("unchecked")
  public static <T> T[] copyOfRange(T[] a, int from, int to) {
    if (from > to) Fail.thrown("java.lang.IllegalArgumentException", from + " > " + to);
    if (from < 0 || from > a.length) {
      Fail.thrown("java.lang.ArrayIndexOutOfBoundsException", "Array index out of range: " + from);
    }
    Object[] c = new Object[to - from];
    for (int i = from; i < to && i < a.length; i++) c[i - from] = a[i];
    return (T[]) c;
  }

  public static boolean equals(Object[] a, Object[] b) {
    if (a == b) return true;
    if (a == null || b == null || a.length != b.length) return false;
    for (int i = 0; i < a.length; i++) {
      if (!JObjects.same(a[i], b[i])) return false;
    }
    return true;
  }

  public static int hashCode(Object[] a) {
    if (a == null) return 0;
    int h = 1;
    for (int i = 0; i < a.length; i++) h = 31 * h + (a[i] == null ? 0 : JObjects.hash(a[i]));
    return h;
  }

  public static void sort(Object[] a) {
    mergeSort(a, 0, a.length, null);
  }

  public static void sort(Object[] a, int from, int to) {
    range(a.length, from, to);
    mergeSort(a, from, to, null);
  }

  public static <T> void sort(T[] a, Comparator<? super T> c) {
    mergeSort(a, 0, a.length, c);
  }

  public static <T> void sort(T[] a, int from, int to, Comparator<? super T> c) {
    range(a.length, from, to);
    mergeSort(a, from, to, c);
  }

  @SuppressWarnings("unchecked")
  static int compare(Object a, Object b, Comparator<?> c) {
    return c == null ? JObjects.compare(a, b) : ((Comparator<Object>) c).compare(a, b);
  }

  /** A stable sort: runs of 7 by insertion, then merges through a copy. */
  private static void mergeSort(Object[] a, int from, int to, Comparator<?> c) {
    int n = to - from;
    if (n < 2) return;
    Object[] work = new Object[n];
    for (int lo = from; lo < to; lo += 7) {
      int hi = lo + 7 < to ? lo + 7 : to;
      for (int i = lo + 1; i < hi; i++) {
        Object v = a[i];
        int j = i - 1;
        while (j >= lo && compare(v, a[j], c) < 0) {
          a[j + 1] = a[j];
          j--;
        }
        a[j + 1] = v;
      }
    }
    for (int width = 7; width < n; width *= 2) {
      for (int lo = from; lo < to - width; lo += 2 * width) {
        int mid = lo + width;
        int hi = mid + width < to ? mid + width : to;
        // Already in order: nothing to merge.
        if (compare(a[mid - 1], a[mid], c) <= 0) continue;
        for (int i = lo; i < hi; i++) work[i - from] = a[i];
        int i = lo;
        int j = mid;
        for (int k = lo; k < hi; k++) {
          if (j >= hi || (i < mid && compare(work[j - from], work[i - from], c) >= 0)) {
            a[k] = work[i++ - from];
          } else {
            a[k] = work[j++ - from];
          }
        }
      }
    }
  }

  public static int binarySearch(Object[] a, Object key) {
    return search(a, 0, a.length, key, null);
  }

  public static <T> int binarySearch(T[] a, T key, Comparator<? super T> c) {
    return search(a, 0, a.length, key, c);
  }

  private static int search(Object[] a, int from, int to, Object key, Comparator<?> c) {
    int lo = from;
    int hi = to - 1;
    while (lo <= hi) {
      int mid = (lo + hi) >>> 1;
      int r = compare(a[mid], key, c);
      if (r < 0) {
        lo = mid + 1;
      } else if (r > 0) {
        hi = mid - 1;
      } else {
        return mid;
      }
    }
    return -(lo + 1);
  }

  @SafeVarargs
  public static <T> List<T> asList(T... a) {
    return new ArrayView<T>(a);
  }

  /** What asList gives: a list of fixed size over the array itself. */
  static final class ArrayView<E> extends AbstractList<E> {
    private final Object[] a;

    ArrayView(Object[] a) {
      if (a == null) Fail.thrown("java.lang.NullPointerException", null);
      this.a = a;
    }

    public int size() {
      return a.length;
    }

    @SuppressWarnings("unchecked")
    public E get(int index) {
      if (index < 0 || index >= a.length) Fail.outOfBounds(index, a.length);
      return (E) a[index];
    }

    @SuppressWarnings("unchecked")
    public E set(int index, E element) {
      if (index < 0 || index >= a.length) Fail.outOfBounds(index, a.length);
      E old = (E) a[index];
      a[index] = element;
      return old;
    }

    public Object[] toArray() {
      Object[] c = new Object[a.length];
      for (int i = 0; i < a.length; i++) c[i] = a[i];
      return c;
    }

    @SuppressWarnings("unchecked")
    public void sort(Comparator<? super E> c) {
      Arrays.sort(a, (Comparator<Object>) c);
    }
  }
}
