// Drawing the window's overlay over a copy of the frame.
#include "shell/overlay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/glyphs.h"
#include "graphics/screen.h"

namespace shell {
namespace {

// Composes the window's overlay: messages with an optional picture, the rate, the pause and
// recording marks and the console. The Overlay methods only store text and state; Compose copies
// the frame, gathers what is showing at the given time into a Layers and has Draw paint it with a
// Painter for the frame's pixel format. Frames are stored bottom row first while layout counts
// from the top, and Painter does the turning. RateMeter works out the figures of frame rate and
// speed on its own.
constexpr int kWidth = gfx::kFrameWidth;
constexpr int kHeight = gfx::kFrameHeight;
constexpr int kCell = gfx::kGlyphCellSize;
constexpr int kMargin = 4;   // between a box and the frame's edge
constexpr int kPadding = 3;  // between a box's edge and what it holds
constexpr int kLineGap = 2;
constexpr size_t kMaxLines = 3;
// The characters that fit beside both margins and both paddings, 14 pixels in all, rounded down.
// Wrap and the console both cut at this length, so a full line's box stays inside the frame.
constexpr size_t kLineChars = (kWidth - 2 * kMargin - 2 * kPadding) / kCell;
constexpr uint16_t kGlyphInk = 0x7FFF;

// Draws on a frame of format F in upright coordinates (y from the top).
template <gfx::PixelFormat F>
class Painter {
  using T = gfx::FormatTraits<F>;
  using Pixel = typename T::Storage;

 public:
  // Keeps only the pointer: the frame must outlive the painter and hold kWidth * kHeight pixels of
  // format F.
  explicit Painter(uint8_t* frame) : pixels_(reinterpret_cast<Pixel*>(frame)) {}

  // Each channel at a quarter: white text on it stands out whatever was there.
  void Darken(int x, int y, int width, int height) {
    // Each channel is taken out, shifted and put back by itself, so its low bits do not spill into
    // its neighbour: a 5-bit 31 becomes 7.
    Clip(x, y, width, height, [&](Pixel& p) {
      uint32_t out = 0;
      for (const gfx::Channel c : {T::kRed, T::kGreen, T::kBlue})
        out |= (c.Get(p) >> 2) << c.shift;
      p = static_cast<Pixel>(out);
    });
  }

  // Paints only the ink pixels, so the background shows between the strokes. Line breaks are not
  // handled here; callers pass one line at a time.
  void Text(int x, int y, std::string_view text, uint32_t r, uint32_t g, uint32_t b) {
    const Pixel ink = static_cast<Pixel>(gfx::Pack<F>(r, g, b));
    const uint16_t* glyphs = gfx::BuiltInGlyphImage();
    for (const char ch : text) {
      // Through uint8_t, since a plain char may be signed and codes from 128 up would turn
      // negative.
      const int code = static_cast<uint8_t>(ch);
      // The image holds one cell per code with 255 first, so "A" (65) starts 190 cells in. Rows
      // within a cell run bottom-up as well, so from_top 0 reads the cell's last row.
      const int cell_bottom = (255 - code) * kCell;
      for (int from_top = 0; from_top < kCell; ++from_top) {
        const uint16_t* row = glyphs + (cell_bottom + kCell - 1 - from_top) * gfx::kGlyphImageWidth;
        for (int col = 0; col < kCell; ++col) {
          if (row[col] == kGlyphInk) Put(x + col, y + from_top, ink);
        }
      }
      x += kCell;
    }
  }

  // A picture in the frame's format, rows bottom-up, with its top-left corner at (x, y).
  void Picture(int x, int y, const Thumbnail& picture) {
    const auto* source = reinterpret_cast<const uint8_t*>(picture.pixels.data());
    for (int row = 0; row < picture.height; ++row) {
      for (int col = 0; col < picture.width; ++col) {
        Pixel p;
        const size_t index = static_cast<size_t>(picture.height - 1 - row) * picture.width + col;
        // Copies the bytes, so the picture's data need not be aligned for Pixel.
        std::memcpy(&p, source + index * sizeof(Pixel), sizeof(Pixel));
        Put(x + col, y + row, p);
      }
    }
  }

 private:
  void Put(int x, int y, Pixel p) {
    // Drops pixels outside the frame, so text and pictures may run over an edge without writing
    // beyond the buffer.
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    pixels_[static_cast<size_t>(kHeight - 1 - y) * kWidth + x] = p;
  }

  template <typename Paint>
  void Clip(int x, int y, int width, int height, Paint paint) {
    // Cuts the rectangle down once instead of testing each pixel: x -5 with width 20 paints
    // columns 0 to 14. One that lies wholly outside leaves an empty range and paints nothing.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + width, kWidth), y1 = std::min(y + height, kHeight);
    for (int row = y0; row < y1; ++row) {
      for (int col = x0; col < x1; ++col)
        paint(pixels_[static_cast<size_t>(kHeight - 1 - row) * kWidth + col]);
    }
  }

  Pixel* pixels_;
};

// Splits at spaces into lines of at most kLineChars characters (a longer word is cut); at most
// kMaxLines lines.
std::vector<std::string> Wrap(const std::string& text) {
  std::vector<std::string> lines;
  std::string_view rest = text;
  while (!rest.empty() && lines.size() < kMaxLines) {
    while (!rest.empty() && rest.front() == ' ')
      rest.remove_prefix(1);
    // Text that ends in spaces would otherwise add an empty last line.
    if (rest.empty()) break;
    size_t take = std::min(rest.size(), kLineChars);
    if (take < rest.size()) {
      // Looks one character past the limit, so a word that exactly fills the line is kept whole.
      // If the limit were 10, "abcdefghij kl" would find the space at index 10 and give
      // "abcdefghij" and "kl".
      const size_t space = rest.substr(0, take + 1).rfind(' ');
      if (space != std::string_view::npos && space > 0) take = space;
    }
    lines.emplace_back(rest.substr(0, take));
    rest.remove_prefix(take);
  }
  return lines;
}

// What Draw puts over the frame.
struct Layers {
  // A reference, not a copy: the lines must live until Draw returns.
  const std::vector<std::string>& message;
  const Thumbnail* picture;
  const std::string* stats;
  bool paused;
  bool recording;
  const std::vector<std::string>* console;  // the lines to show, oldest first; null: off
};

template <gfx::PixelFormat F>
void Draw(uint8_t* frame, const Layers& layers) {
  Painter<F> painter(frame);
  const std::vector<std::string>& lines = layers.message;
  const Thumbnail* picture = layers.picture;
  const std::string* stats = layers.stats;
  const int line_height = kCell + kLineGap;
  if (layers.console) {
    // Under the top row of the stats and the marks, the whole width, one line at least.
    const int y = kMargin + kCell + 2 * kPadding + kLineGap;
    // An empty console still gets a box one line high, so the player sees that it is on.
    const int count = std::max<int>(1, static_cast<int>(layers.console->size()));
    painter.Darken(kMargin, y, kWidth - 2 * kMargin, count * line_height - kLineGap + 2 * kPadding);
    int line_y = y + kPadding;
    for (const std::string& line : *layers.console) {
      painter.Text(kMargin + kPadding, line_y, line, 160, 255, 160);
      line_y += line_height;
    }
  }
  if (stats) {
    const int width = static_cast<int>(stats->size()) * kCell + 2 * kPadding;
    painter.Darken(kMargin, kMargin, width, kCell + 2 * kPadding);
    painter.Text(kMargin + kPadding, kMargin + kPadding, *stats, 255, 255, 255);
  }
  // The marks at the top-right, one under the other.
  int mark_y = kMargin;
  // Each mark moves mark_y down for the next, so REC takes the top place when PAUSED is not shown.
  auto mark = [&](std::string_view text, uint32_t r, uint32_t g, uint32_t b) {
    const int width = static_cast<int>(text.size()) * kCell + 2 * kPadding;
    const int x = kWidth - kMargin - width;
    painter.Darken(x, mark_y, width, kCell + 2 * kPadding);
    painter.Text(x + kPadding, mark_y + kPadding, text, r, g, b);
    mark_y += kCell + 2 * kPadding + kLineGap;
  };
  if (layers.paused) mark("PAUSED", 255, 220, 0);
  if (layers.recording) mark("REC", 255, 40, 40);
  // Without this return an idle overlay would darken a small empty box at the bottom.
  if (lines.empty() && !picture) return;
  // The message sits at the bottom, the picture above its text.
  size_t chars = 0;
  for (const std::string& line : lines)
    chars = std::max(chars, line.size());
  // The gap goes between lines only, so one is taken off. With no lines this gives -2, which the
  // max below turns into 0: a picture 60 high without text makes a box of 66.
  const int text_height = static_cast<int>(lines.size()) * line_height - kLineGap;
  const int picture_height = picture ? picture->height + (lines.empty() ? 0 : kLineGap + 1) : 0;
  const int width =
      std::max(static_cast<int>(chars) * kCell, picture ? picture->width : 0) + 2 * kPadding;
  const int height = std::max(text_height, 0) + picture_height + 2 * kPadding;
  const int x = kMargin, y = kHeight - kMargin - height;
  painter.Darken(x, y, width, height);
  if (picture) painter.Picture(x + kPadding, y + kPadding, *picture);
  int line_y = y + kPadding + picture_height;
  for (const std::string& line : lines) {
    painter.Text(x + kPadding, line_y, line, 255, 255, 255);
    line_y += line_height;
  }
}

}  // namespace

void Overlay::ShowMessage(std::string text, Clock::time_point now, Thumbnail picture) {
  message_lines_ = Wrap(text);
  const size_t bytes = static_cast<size_t>(gfx::BytesPerPixel(format_));
  // Picture reads the pixels without checks of its own, so a picture whose data does not match its
  // size in the current format is left out, as is one larger than half the frame either way. The
  // text is shown all the same.
  const bool fits =
      picture.width > 0 && picture.height > 0 && picture.width <= kWidth / 2 &&
      picture.height <= kHeight / 2 &&
      picture.pixels.size() == static_cast<size_t>(picture.width) * picture.height * bytes;
  picture_ = fits ? std::move(picture) : Thumbnail{};
  message_end_ = now + kMessageTime;
}

void Overlay::SetRate(double frames_per_second, double speed_percent) {
  char line[48];
  // Rounds to whole numbers: 59.7 and 99.6 give "60 fps 100%".
  std::snprintf(line, sizeof line, "%.0f fps %.0f%%", frames_per_second, speed_percent);
  stats_ = line;
}

void Overlay::AddConsoleText(std::string_view text) {
  for (const char c : text) {
    if (c == '\n') {
      console_.push_back(std::move(console_line_));
      console_line_.clear();
    } else if (c == '\r') {
      continue;
    } else {
      // A full line is moved on only when another character comes, so a newline right after
      // exactly kLineChars characters does not add an empty line.
      if (console_line_.size() == kLineChars) {
        console_.push_back(std::move(console_line_));
        // A moved-from string has no specified content, so it is cleared before it is used again.
        console_line_.clear();
      }
      console_line_ += c == '\t' ? ' ' : c;
    }
    // Each character adds at most one line, so dropping one is enough to keep the limit.
    if (console_.size() > kConsoleLines) console_.pop_front();
  }
  // Text that arrives while the console is hidden is kept but reports no change; a change already
  // reported stays set until TakeConsoleChange.
  console_changed_ |= console_shown_ && !text.empty();
}

void Overlay::SetConsoleShown(bool shown) {
  console_shown_ = shown;
  console_changed_ = false;
}

bool Overlay::TakeConsoleChange() {
  const bool changed = console_changed_;
  console_changed_ = false;
  return changed;
}

bool Overlay::Visible(Clock::time_point now) const {
  return stats_shown_ || paused_ || recording_ || console_shown_ || now < message_end_;
}

// The caller's frame is not altered. The result refers to the overlay's own buffer, which the next
// Compose overwrites.
const std::vector<uint8_t>& Overlay::Compose(const uint8_t* frame, Clock::time_point now) {
  const size_t bytes = size_t{gfx::kFramePixelCount} * gfx::BytesPerPixel(format_);
  composed_.assign(frame, frame + bytes);
  const bool message = now < message_end_;
  // A named object because Layers keeps a reference to the lines, which must still exist while
  // Draw runs.
  const std::vector<std::string> none;
  const std::vector<std::string>& lines = message ? message_lines_ : none;
  const Thumbnail* picture = message && picture_.width > 0 ? &picture_ : nullptr;
  const std::string* stats = stats_shown_ ? &stats_ : nullptr;
  // The last lines that fit, the one being printed last.
  std::vector<std::string> console;
  if (console_shown_) {
    console.assign(console_.begin(), console_.end());
    if (!console_line_.empty()) console.push_back(console_line_);
    // The unfinished line can bring the count to one above the limit; the oldest line then gives
    // way.
    if (console.size() > kConsoleLines)
      console.erase(console.begin(), console.end() - static_cast<ptrdiff_t>(kConsoleLines));
  }
  const Layers layers{lines,   picture,    stats,
                      paused_, recording_, console_shown_ ? &console : nullptr};
  switch (format_) {
    case gfx::PixelFormat::Rgb555:
      Draw<gfx::PixelFormat::Rgb555>(composed_.data(), layers);
      break;
    case gfx::PixelFormat::Rgb888:
      Draw<gfx::PixelFormat::Rgb888>(composed_.data(), layers);
      break;
    default:
      Draw<gfx::PixelFormat::Rgb565>(composed_.data(), layers);
      break;
  }
  return composed_;
}

// The first call only sets the starting point. frames_shown must not go down between calls, since
// its difference is unsigned.
bool RateMeter::Update(uint64_t frames_shown, uint64_t machine_ms, Clock::time_point now) {
  if (!started_) {
    started_ = true;
    wall_start_ = now;
    machine_start_ = machine_ms;
    frames_start_ = frames_shown;
    return false;
  }
  const auto wall = std::chrono::duration<double>(now - wall_start_).count();
  // The starting point stays put here, so short calls add up to one interval of at least half a
  // second.
  if (wall < 0.5) return false;
  fps_ = static_cast<double>(frames_shown - frames_start_) / wall;
  // A rewind moves the program's clock back: the speed is then below zero.
  const double machine =
      static_cast<double>(static_cast<int64_t>(machine_ms - machine_start_)) / 1000.0;
  // 500 ms of machine time in 0.5 s is 100%; a rewind of 1000 ms in the same time gives -200%.
  speed_ = 100.0 * machine / wall;
  wall_start_ = now;
  machine_start_ = machine_ms;
  frames_start_ = frames_shown;
  return true;
}

}  // namespace shell
