// The system class as Java code sees it. These are stubs: `zorvik build` compiles games against
// them and the converter turns every call into a call of the runtime's system class.
package zorvik;

/**
 * The device: frames, coloured text, keys, the stylus, the clock and persistent settings.
 *
 * <p>Make one with {@code new ZvISL()} and keep it. A frame is drawn between {@link #beginFrame()}
 * and {@link #present()}. Coordinates are logical pixels of the 240 x 320 screen; y counts
 * upwards from the bottom edge.
 */
public final class ZvISL {
  /** Key flag: up on the direction pad. */
  public static final int KEY_UP = 0x0001;
  /** Key flag: down on the direction pad (not reported while up is held). */
  public static final int KEY_DOWN = 0x0002;
  /** Key flag: left on the direction pad. */
  public static final int KEY_LEFT = 0x0004;
  /** Key flag: right on the direction pad (not reported while left is held). */
  public static final int KEY_RIGHT = 0x0008;
  /** Key flag: application button A. */
  public static final int KEY_A = 0x0010;
  /** Key flag: application button B. */
  public static final int KEY_B = 0x0020;
  /** Key flag: application button C. */
  public static final int KEY_C = 0x0040;
  /** Key flag: the start button. */
  public static final int KEY_START = 0x0080;
  /** Key flag: the action key in the centre of the direction pad. */
  public static final int KEY_ACTION = 0x0100;

  /** Makes the handle through which a program reaches the device. */
  public ZvISL() {}

  /** Starts a frame: drawing from here on goes into the frame being built. */
  public void beginFrame() {}

  /** Shows the frame built since {@link #beginFrame()} and counts it for {@link #fps()}. */
  public void present() {}

  /**
   * Draws text in the built-in font.
   *
   * @param x left edge in logical pixels
   * @param y position in logical pixels, counted from the bottom of the screen
   * @param text the text; 8-bit characters
   * @param red colour component, only its low 8 bits count
   * @param green colour component, only its low 8 bits count
   * @param blue colour component, only its low 8 bits count
   */
  public void drawText(int x, int y, String text, int red, int green, int blue) {}

  /** Fills the whole frame with one colour (each component's low 8 bits count). */
  public void clear(int red, int green, int blue) {}

  /** @return the stylus's last x position in logical pixels */
  public int penX() {
    return 0;
  }

  /** @return the stylus's last y position in logical pixels, counted from the bottom */
  public int penY() {
    return 0;
  }

  /** @return the keys held now: a sum of the KEY_ flags */
  public int keys() {
    return 0;
  }

  /** @return true while the stylus touches the screen */
  public boolean penDown() {
    return false;
  }

  /**
   * @return the device's millisecond clock. Headless runs start it at 0 (or at --clock-start);
   *     the window and the web page start it at a different value each launch, like a device's
   *     time since it was switched on. Use differences for movement.
   */
  public int millis() {
    return 0;
  }

  /**
   * Reads a persistent string.
   *
   * @param keyPath where the program keeps its settings, e.g. "Software\\MyGame"
   * @param name the value's name
   * @return the stored text; the empty text when nothing was ever stored
   */
  public String readSetting(String keyPath, String name) {
    return "";
  }

  /**
   * Writes a persistent string that later runs read back with {@link #readSetting}.
   *
   * @param keyPath where the program keeps its settings
   * @param name the value's name
   * @param value the text to keep
   */
  public void writeSetting(String keyPath, String name, String value) {}

  /** @return frames presented during the last second */
  public int fps() {
    return 0;
  }

  /**
   * Shows the device's message box, captioned "ZvPrint", and waits until the player closes it;
   * the text also goes to standard output as a line. {@code System.out} never opens a box: this
   * is the way to ask for one.
   *
   * @param text the text of the box; 8-bit characters
   */
  public void message(String text) {}
}
