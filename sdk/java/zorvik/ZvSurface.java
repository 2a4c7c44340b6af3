// The surface class as Java code sees it: stubs the converter maps to the runtime's surfaces.
package zorvik;

/**
 * A sprite: a picture loaded from a resource file or a BMP file, with a position, drawn with
 * per-pixel alpha into the frame being built.
 *
 * <p>Pictures live outside the program's heap and are never released, so load each one once.
 */
public final class ZvSurface {
  /** Makes a surface without a picture; load one before using it. */
  public ZvSurface() {}

  /**
   * Makes a surface from a BMP file beside the program image.
   *
   * @param bmpFile the file name
   */
  public ZvSurface(String bmpFile) {}

  /**
   * Makes a surface from one picture of a resource file beside the program image.
   *
   * @param resourceFile the resource's name without the file's "sc1_" prefix, e.g. "sprites" for
   *     the file sc1_sprites that {@code zorvik build} packs from the project's res/sprites folder
   * @param entry the picture's number in the file, from 0
   */
  public ZvSurface(String resourceFile, int entry) {}

  /** Loads a BMP file, replacing the picture. */
  public void loadBmp(String bmpFile) {}

  /** Loads picture {@code entry} of a resource file, replacing the picture. */
  public void loadResource(String resourceFile, int entry) {}

  /** Draws the picture at its position into the frame being built. */
  public void draw() {}

  /**
   * Moves the picture.
   *
   * @param x left edge in logical pixels
   * @param y bottom edge in logical pixels, counted from the bottom of the screen
   */
  public void moveTo(int x, int y) {}

  /** Makes the colour of the picture's bottom-left pixel transparent. */
  public void takeColorKey() {}

  /** @return true when the point (x, y) lies on an opaque pixel of the picture */
  public boolean hitTest(int x, int y) {
    return false;
  }
}
