import zorvik.ZvISL;

// The browser tests' game (tests/web/web_test.mjs): prints what reaches it, one line each, on
// the console, which the page passes to the browser's console: "loads N" at the start (how many
// earlier runs it counted in the settings store), "keys N" when keys go down, and
// "pen X Y" when the stylus touches (y counted from the bottom, as the program sees it). Prints
// go to the console only; the first line is a message box asked for by name: "probe ready",
// which the page shows as a dialog.
public class Probe {
  static final String KEY = "Software\\Zorvik\\Probe";

  static void say(String line) {
    for (int i = 0; i < line.length(); i++) System.out.print(line.charAt(i));
    System.out.print('\n');
  }

  public static void main(String[] args) {
    ZvISL isl = new ZvISL();
    String loads = isl.readSetting(KEY, "Loads");
    if (loads.length() == 0) loads = "0";
    isl.message("probe ready");
    say("loads " + loads);
    int count = 0;
    for (int i = 0; i < loads.length(); i++) count = count * 10 + (loads.charAt(i) - '0');
    isl.writeSetting(KEY, "LOADS", "" + (count + 1));
    int previousKeys = 0;
    boolean previousPen = false;
    while (true) {
      int keys = isl.keys();
      if ((keys & ~previousKeys) != 0) say("keys " + keys);
      previousKeys = keys;
      boolean pen = isl.penDown();
      if (pen && !previousPen) say("pen " + isl.penX() + " " + isl.penY());
      previousPen = pen;
      isl.beginFrame();
      isl.clear(20, 40, 80);
      isl.drawText(60, 160, "PROBE", 255, 255, 255);
      isl.present();
    }
  }
}
