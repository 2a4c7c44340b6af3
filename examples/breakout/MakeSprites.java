// Draws the Breakout sprites in code and writes them as PNG files, named in entry order for the
// resource packer: java MakeSprites.java OUTDIR
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import javax.imageio.ImageIO;

public class MakeSprites {
  // The six brick colours, top row first; sparks use the same colours.
  static final int[][] COLOURS = {
    {230, 60, 60}, {240, 150, 40}, {235, 215, 50}, {80, 200, 80}, {60, 190, 220}, {170, 100, 230}
  };

  public static void main(String[] args) throws IOException {
    File out = new File(args.length > 0 ? args[0] : ".");
    out.mkdirs();
    write(out, "00_paddle", paddle());
    write(out, "01_ball", ball());
    for (int i = 0; i < COLOURS.length; i++) {
      write(out, String.format("%02d_brick", 2 + i), brick(COLOURS[i], false));
    }
    write(out, "08_steel", brick(new int[] {150, 155, 170}, false));
    write(out, "09_steel_cracked", brick(new int[] {150, 155, 170}, true));
    write(out, "10_bar", bar());
    for (int i = 0; i < COLOURS.length; i++) {
      write(out, String.format("%02d_spark", 11 + i), spark(COLOURS[i]));
    }
  }

  static void write(File folder, String name, BufferedImage image) throws IOException {
    if (!ImageIO.write(image, "png", new File(folder, name + ".png"))) {
      throw new IOException("no PNG writer");
    }
  }

  static int argb(int a, int r, int g, int b) {
    return (clamp(a) << 24) | (clamp(r) << 16) | (clamp(g) << 8) | clamp(b);
  }

  static int clamp(int v) {
    return Math.max(0, Math.min(255, v));
  }

  static int shade(int[] c, int k, int a) {
    return argb(a, c[0] + k, c[1] + k, c[2] + k);
  }

  // A rounded bar, lit from the top, with a glowing stripe in the middle.
  static BufferedImage paddle() {
    int w = 40, h = 8;
    BufferedImage img = new BufferedImage(w, h, BufferedImage.TYPE_INT_ARGB);
    int[] body = {90, 140, 255};
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) {
        double dx = Math.max(0, Math.max(4 - x - 0.5, x + 0.5 - (w - 4)));
        double dy = Math.max(0, Math.max(4 - y - 0.5, y + 0.5 - (h - 4)));
        double edge = 4 - Math.sqrt(dx * dx + dy * dy);
        if (edge <= 0) continue;
        int alpha = (int) Math.round(Math.min(1.0, edge) * 255);
        int light = 60 - y * 18;
        if (x >= 16 && x < 24 && y >= 2 && y < 6) {
          img.setRGB(x, y, argb(alpha, 255, 240, 120));
        } else {
          img.setRGB(x, y, shade(body, light, alpha));
        }
      }
    }
    return img;
  }

  // A shaded sphere with soft edges.
  static BufferedImage ball() {
    int n = 8;
    BufferedImage img = new BufferedImage(n, n, BufferedImage.TYPE_INT_ARGB);
    for (int y = 0; y < n; y++) {
      for (int x = 0; x < n; x++) {
        double cx = x + 0.5 - n / 2.0, cy = y + 0.5 - n / 2.0;
        double d = Math.sqrt(cx * cx + cy * cy);
        double cover = Math.min(1.0, Math.max(0.0, n / 2.0 - d + 0.5));
        if (cover <= 0) continue;
        double hx = cx + 1.5, hy = cy + 1.5;
        int light = (int) Math.round(255 - 28 * Math.sqrt(hx * hx + hy * hy));
        img.setRGB(x, y, argb((int) Math.round(cover * 255), light, light, light + 10));
      }
    }
    return img;
  }

  // A bevelled brick: light top and left edges, dark bottom and right, and cracks if asked.
  static BufferedImage brick(int[] c, boolean cracked) {
    int w = 22, h = 10;
    BufferedImage img = new BufferedImage(w, h, BufferedImage.TYPE_INT_ARGB);
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) {
        int k = 0;
        if (y == 0 || x == 0) k = 70;
        else if (y == h - 1 || x == w - 1) k = -80;
        else if (y == 1 || x == 1) k = 35;
        else if (y == h - 2 || x == w - 2) k = -40;
        img.setRGB(x, y, shade(c, k, 255));
      }
    }
    if (cracked) {
      int[][] crack = {{5, 2}, {6, 3}, {6, 4}, {7, 5}, {8, 5}, {9, 6}, {13, 3}, {14, 4}, {15, 4},
        {15, 5}, {16, 6}, {10, 6}, {11, 7}};
      for (int[] p : crack) img.setRGB(p[0], p[1], shade(c, -110, 255));
    }
    return img;
  }

  // The line under the score: a bright core fading out above and below.
  static BufferedImage bar() {
    int w = 240, h = 3;
    BufferedImage img = new BufferedImage(w, h, BufferedImage.TYPE_INT_ARGB);
    int[] alpha = {90, 255, 90};
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) {
        img.setRGB(x, y, argb(alpha[y], 120, 160 + x * 90 / w, 255));
      }
    }
    return img;
  }

  // A 3 x 3 spark: a solid centre and half-transparent arms.
  static BufferedImage spark(int[] c) {
    BufferedImage img = new BufferedImage(3, 3, BufferedImage.TYPE_INT_ARGB);
    img.setRGB(1, 1, shade(c, 60, 255));
    img.setRGB(0, 1, shade(c, 0, 140));
    img.setRGB(2, 1, shade(c, 0, 140));
    img.setRGB(1, 0, shade(c, 0, 140));
    img.setRGB(1, 2, shade(c, 0, 140));
    return img;
  }
}
