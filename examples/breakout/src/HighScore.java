import zorvik.ZvISL;

// The best score, kept as a decimal text in the settings store.
final class HighScore {
  static final String KEY = "Software\\Zorvik\\Breakout";
  static final String NAME = "HighScore";

  // The stored score; 0 when there is none or the text is not a number.
  static int load(ZvISL isl) {
    String text = isl.readSetting(KEY, NAME);
    int value = 0;
    int n = text.length();
    if (n == 0 || n > 9) return 0;
    for (int i = 0; i < n; i++) {
      char c = text.charAt(i);
      if (c < '0' || c > '9') return 0;
      value = value * 10 + (c - '0');
    }
    return value;
  }

  static void save(ZvISL isl, int score) {
    isl.writeSetting(KEY, NAME, "" + score);
  }
}
