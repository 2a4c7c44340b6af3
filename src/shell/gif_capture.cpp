// GIF capture with giflib: frames encoded once as GIF images, a file writer that puts them after
// their delays, the recording and the ring.
#include "shell/gif_capture.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <span>
#include <utility>

#include "graphics/frame_capture.h"
#include "graphics/screen.h"
#include "machine/byte_delta.h"

namespace shell {
namespace {

// Turns raw display frames into animated GIFs, either as a running recording or from a ring of
// recent frames. AddFrame places each frame on a timeline that never runs backwards, then hands it
// to Record and AddToRing, which both compare against the previous frame in last_. GifFrameEncoder
// makes standalone image blocks, and GifFileWriter puts each after its delay, between Begin and
// Finish. Since a delay precedes its image in the file, a recorded frame waits in pending_ until
// the next frame or StopRecording shows how long it lasted.
constexpr int kWidth = gfx::kFrameWidth;
constexpr int kHeight = gfx::kFrameHeight;
constexpr size_t kPixels = gfx::kFramePixelCount;

// giflib's output callback: UserData is the vector given to EGifOpen. Returning the full length
// reports that everything was written.
int AppendToVector(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + length);
  return length;
}

// The exact palette of an RGB picture with at most 256 colours, and each pixel's index; false
// when it has more.
bool IndexExactly(const std::vector<uint8_t>& rgb, std::vector<GifColorType>& palette,
                  std::vector<uint8_t>& indices) {
  // Open addressing over 1024 slots keeps at most 256 colours well spread.
  constexpr uint32_t kSlots = 1024, kEmpty = 0xFFFFFFFF;
  // A key has 24 bits, so it can never equal kEmpty. With at most 256 of 1024 slots in use, every
  // probe ends at a match or a free slot.
  std::array<uint32_t, kSlots> keys;
  std::array<uint8_t, kSlots> values;
  keys.fill(kEmpty);
  palette.clear();
  uint32_t last_key = kEmpty;
  uint8_t last_index = 0;
  for (size_t i = 0; i < kPixels; ++i) {
    const uint32_t key =
        uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    // Runs of one colour skip the table and reuse the last index.
    if (key != last_key) {
      // Multiplicative hash: the top 10 bits of the 32-bit product pick a slot from 0 to 1023. Key
      // 1, for example, gives slot 632.
      uint32_t slot = (key * 2654435761u) >> 22;
      while (keys[slot] != kEmpty && keys[slot] != key)
        slot = (slot + 1) & (kSlots - 1);
      if (keys[slot] == kEmpty) {
        // The 257th colour ends the attempt. The indices are only partly filled by then, and
        // Quantize writes them afresh.
        if (palette.size() == 256) return false;
        keys[slot] = key;
        values[slot] = static_cast<uint8_t>(palette.size());
        palette.push_back({rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]});
      }
      last_key = key;
      last_index = values[slot];
    }
    indices[i] = last_index;
  }
  return true;
}

// A palette of 256 for a picture with more colours (median cut), and each pixel's index.
bool Quantize(const std::vector<uint8_t>& rgb, std::vector<GifColorType>& palette,
              std::vector<uint8_t>& indices) {
  // GifQuantizeBuffer wants each colour channel as a separate plane.
  std::vector<GifByteType> red(kPixels), green(kPixels), blue(kPixels);
  for (size_t i = 0; i < kPixels; ++i) {
    red[i] = rgb[3 * i];
    green[i] = rgb[3 * i + 1];
    blue[i] = rgb[3 * i + 2];
  }
  // In and out: the most colours allowed going in, the number actually produced coming back.
  int size = 256;
  palette.assign(256, GifColorType{});
  if (GifQuantizeBuffer(kWidth, kHeight, &size, red.data(), green.data(), blue.data(),
                        indices.data(), palette.data()) != GIF_OK) {
    return false;
  }
  palette.resize(static_cast<size_t>(size));
  return true;
}

std::string Describe(int gif_error) {
  const char* text = GifErrorString(gif_error);
  return text ? text : "giflib error " + std::to_string(gif_error);
}

}  // namespace

// Returns one image block (descriptor, local colour table, compressed pixels) that can be copied
// into any GIF with the same screen size. An empty vector means failure.
std::vector<uint8_t> GifFrameEncoder::Encode(const uint8_t* frame) {
  const std::vector<uint8_t> rgb = gfx::CaptureFrameRgb(format_, frame);  // upright
  indices_.resize(kPixels);
  std::vector<GifColorType> palette;
  if (!IndexExactly(rgb, palette, indices_) && !Quantize(rgb, palette, indices_)) return {};
  // A colour table has a power of two entries, at least two.
  int entries = 2;
  // Five colours, for example, give 8 entries; a single colour gives 2. The added entries are
  // padding that no pixel refers to.
  while (entries < static_cast<int>(palette.size()))
    entries *= 2;
  palette.resize(static_cast<size_t>(entries), GifColorType{});
  ColorMapObject* map = GifMakeMapObject(entries, palette.data());
  if (!map) return {};

  // giflib writes a whole file: the image block is what lies between its screen descriptor and
  // its trailer.
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendToVector, &error);
  if (!gif) {
    GifFreeMapObject(map);
    return {};
  }
  bool ok = EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, nullptr) == GIF_OK;
  // The header and screen descriptor are in out by now, so the image block begins here.
  const size_t start = out.size();
  ok = ok && EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, map) == GIF_OK &&
       EGifPutLine(gif, indices_.data(), static_cast<int>(kPixels)) == GIF_OK;
  // The close stands left of && so that it runs even after a failure, because it also frees gif.
  // It writes the trailer that is cut off below.
  ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
  // giflib made its own copy of the map for the image, so this one must still be freed.
  GifFreeMapObject(map);
  if (!ok || out.size() <= start + 1 || out.back() != ';') return {};
  return std::vector<uint8_t>(out.begin() + static_cast<std::ptrdiff_t>(start), out.end() - 1);
}

namespace {

int WriteToFile(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* file = static_cast<FILE*>(gif->UserData);
  return static_cast<int>(std::fwrite(bytes, 1, static_cast<size_t>(length), file));
}

}  // namespace

// The GIF is closed before the file because closing it writes the trailer through WriteToFile.
// After Finish or Failed both pointers are null and nothing happens here.
GifFileWriter::~GifFileWriter() {
  if (gif_) EGifCloseFile(gif_, nullptr);
  if (file_) std::fclose(file_);
}

// Closes everything and returns false, so callers can return its result directly. errno is saved
// first because later calls may change it.
bool GifFileWriter::Failed(const char* what, std::string* error) {
  const int saved = errno;
  *error = "cannot write " + path_ + " (" + what +
           (saved ? std::string("): ") + std::strerror(saved) : std::string(")"));
  if (gif_) EGifCloseFile(gif_, nullptr);
  gif_ = nullptr;
  if (file_) std::fclose(file_);
  file_ = nullptr;
  return false;
}

// Takes ownership of file: it is closed here on failure, otherwise by Finish, Failed or the
// destructor.
bool GifFileWriter::Begin(FILE* file, const std::string& path, std::string* error) {
  errno = 0;  // what a failure reports
  file_ = file;
  path_ = path;
  int gif_error = 0;
  gif_ = EGifOpen(file_, WriteToFile, &gif_error);
  if (!gif_) {
    *error = "cannot write " + path_ + ": " + Describe(gif_error);
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  // The loop and delay extensions belong to GIF89a, so that version must be chosen before the
  // header is written.
  EGifSetGifVersion(gif_, true);
  // The screen, without a global colour table, and the loop that plays the frames for ever.
  static constexpr GifByteType kLoop[] = {1, 0, 0};
  const bool ok = EGifPutScreenDesc(gif_, kWidth, kHeight, 8, 0, nullptr) == GIF_OK &&
                  EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
                  EGifPutExtensionBlock(
                      gif_, 11, reinterpret_cast<const GifByteType*>("NETSCAPE2.0")) == GIF_OK &&
                  EGifPutExtensionBlock(gif_, 3, kLoop) == GIF_OK &&
                  EGifPutExtensionTrailer(gif_) == GIF_OK;
  return ok || Failed("header", error);
}

bool GifFileWriter::Add(const std::vector<uint8_t>& image, uint32_t delay_cs, std::string* error) {
  errno = 0;  // what a failure reports
  if (!gif_) return false;
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  // The delay is a 16-bit count of hundredths of a second, so a longer one is capped at 65535,
  // about 11 minutes.
  control.DelayTime = static_cast<int>(std::min<uint32_t>(delay_cs, 0xFFFF));
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&control, extension);
  // The image was encoded by giflib already: its bytes go straight after the delay.
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) !=
          GIF_OK ||
      std::fwrite(image.data(), 1, image.size(), file_) != image.size()) {
    return Failed("frame", error);
  }
  return true;
}

bool GifFileWriter::Finish(std::string* error) {
  errno = 0;  // what a failure reports
  if (!gif_) return false;
  int gif_error = 0;
  const bool closed = EGifCloseFile(gif_, &gif_error) == GIF_OK;
  // Cleared before the result is tested, so that Failed does not close it a second time.
  gif_ = nullptr;
  if (!closed) return Failed("end", error);
  // Buffered bytes may reach the disk only now, so a full disk can first show here.
  const bool flushed = std::fflush(file_) == 0 && !std::ferror(file_);
  const int saved = errno;
  const bool ok = std::fclose(file_) == 0 && flushed;
  file_ = nullptr;
  if (!ok) {
    errno = saved;
    return Failed("end", error);
  }
  return true;
}

FILE* CreateCaptureFile(const std::string& folder, const std::string& extension, std::string* name,
                        std::string* error) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "zorvik-%Y%m%d-%H%M%S", &local);
  // The first try uses the bare time stamp; later ones append -2, -3 and so on up to -999.
  for (int n = 1; n < 1000; ++n) {
    *name = std::string(stamp) + (n > 1 ? "-" + std::to_string(n) : "") + "." + extension;
    const std::string path = folder.empty() ? *name : folder + "/" + *name;
    // "x": never a file that is there.
    if (FILE* file = std::fopen(path.c_str(), "wbx")) return file;
    // Only a name already taken is worth another try; other errors end the search.
    if (errno != EEXIST) {
      *error = "cannot create " + path + ": " + std::strerror(errno);
      return nullptr;
    }
  }
  *error = "cannot create " + *name + ": too many captures this second";
  return nullptr;
}

GifCapture::GifCapture(gfx::PixelFormat format, bool keep_ring, Limits limits)
    : encoder_(format),
      frame_bytes_(kPixels * static_cast<size_t>(gfx::BytesPerPixel(format))),
      keep_ring_(keep_ring),
      limits_(limits) {}

GifCapture::~GifCapture() = default;

// Maps program time to capture time, which never decreases. A clock that moved forward adds its
// difference. One that stood still or went back, as after loading an earlier state, adds one frame
// interval for a new frame and nothing for a mere query.
uint64_t GifCapture::Timeline(uint64_t time_ms, bool next_frame) const {
  if (!have_frame_) return 0;
  if (time_ms > last_program_time_) return last_time_ + (time_ms - last_program_time_);
  return last_time_ + (next_frame ? kFrameIntervalMs : 0);
}

void GifCapture::AddFrame(const uint8_t* frame, uint64_t time_ms) {
  if (!keep_ring_ && !Recording()) return;
  // Must be computed before the fields below change, since Timeline measures from the previous
  // frame.
  const uint64_t time = Timeline(time_ms, true);
  const bool same =
      last_.size() == frame_bytes_ && std::memcmp(last_.data(), frame, frame_bytes_) == 0;
  have_frame_ = true;
  last_program_time_ = time_ms;
  last_time_ = time;
  if (Recording()) Record(frame, same, time);
  if (keep_ring_) AddToRing(frame, same, time);
  // last_ is replaced only after Record and AddToRing, because the ring's delta is made against
  // the previous frame. Outside a recording the old encoding no longer matches the new picture, so
  // it is dropped.
  if (!same) {
    last_.assign(frame, frame + frame_bytes_);
    if (!Recording()) last_image_.reset();
  }
}

void GifCapture::Record(const uint8_t* frame, bool same, uint64_t time) {
  // An unchanged picture shares the earlier encoding, though it is still written as a frame of its
  // own.
  if (!same || !last_image_) {
    std::vector<uint8_t> image = encoder_.Encode(frame);
    if (image.empty()) return;  // giflib failed: the frame is left out
    last_image_ = std::make_shared<const std::vector<uint8_t>>(std::move(image));
  }
  if (pending_) {
    // Rounds the total time since the start, not each delay, so errors do not add up. Frames at 0,
    // 33, 66 and 99 ms get delays of 3, 4 and 3, together 10 hundredths.
    const uint64_t cs = (time - recording_start_ + 5) / 10;
    std::string error;
    if (!recording_.Add(*pending_->image, static_cast<uint32_t>(cs - recording_written_cs_),
                        &error)) {
      error_ = "GIF recording stopped: " + error;
      pending_.reset();
      return;
    }
    recording_written_cs_ = cs;
  } else {
    recording_start_ = time;
  }
  pending_ = Pending{last_image_, time};
}

// Only the oldest frame is held whole, in first_; later entries hold the change from the one
// before. An empty delta after the first entry means the same picture again.
void GifCapture::AddToRing(const uint8_t* frame, bool same, uint64_t time) {
  Shown shown{{}, time};
  if (ring_.empty()) {
    first_.assign(frame, frame + frame_bytes_);
  } else if (!same) {
    shown.delta = zorvik::MakeDelta(last_, std::span<const uint8_t>(frame, frame_bytes_));
    delta_bytes_ += shown.delta.size();
  }
  ring_.push_back(std::move(shown));
  // A frame goes once it ended before the ring's reach: a save comes a frame interval after
  // the newest frame at the earliest, so the reach goes back from there.
  while (ring_.size() > 1 && ring_[1].time + limits_.ring_ms <= time + kFrameIntervalMs)
    DropFirst();
  // The newest entry stays even if it alone exceeds the byte limit.
  while (ring_.size() > 1 && RingBytes() > limits_.ring_bytes)
    DropFirst();
}

// Needs at least two entries, as both loops in AddToRing ensure.
void GifCapture::DropFirst() {
  // The second frame becomes the first: whole.
  std::vector<uint8_t>& delta = ring_[1].delta;
  if (!delta.empty()) {
    zorvik::ApplyDelta(first_, delta);
    delta_bytes_ -= delta.size();
    delta = {};
  }
  ring_.pop_front();
}

// Takes ownership of file in every case, closing it even when the recording is refused.
bool GifCapture::StartRecording(FILE* file, const std::string& path, std::string* error) {
  if (Recording()) {
    std::fclose(file);
    *error = "a GIF recording is already running";
    return false;
  }
  pending_.reset();
  recording_written_cs_ = 0;
  if (!recording_.Begin(file, path, error)) return false;
  recording_path_ = path;
  // The frame on screen now is the recording's first.
  last_image_.reset();
  // Without ring entries there is no known current frame, and the recording begins with the next
  // AddFrame. Otherwise it counts from the moment the current frame first appeared.
  if (!ring_.empty()) {
    std::vector<uint8_t> image = encoder_.Encode(last_.data());
    if (!image.empty()) {
      last_image_ = std::make_shared<const std::vector<uint8_t>>(std::move(image));
      pending_ = Pending{last_image_, ring_.back().time};
      recording_start_ = ring_.back().time;
    }
  }
  return true;
}

bool GifCapture::StopRecording(uint64_t now_ms, std::string* error) {
  if (!Recording()) return false;
  // The last frame has no successor to end it, so it lasts until now, but at least one frame
  // interval.
  if (pending_) {
    const uint64_t end =
        std::max(Timeline(now_ms, false), pending_->time + uint64_t{kFrameIntervalMs});
    const uint64_t cs = (end - recording_start_ + 5) / 10;
    const bool added =
        recording_.Add(*pending_->image, static_cast<uint32_t>(cs - recording_written_cs_), error);
    pending_.reset();
    if (!added) return false;
  }
  return recording_.Finish(error);
}

// Hands over the message once and clears it; AddFrame has no other way to report a failed
// recording.
std::string GifCapture::TakeError() {
  return std::exchange(error_, {});
}

// Uses its own writer and a copy of first_, so the ring and a running recording stay as they are.
bool GifCapture::SaveRing(FILE* file, const std::string& path, uint64_t now_ms,
                          std::string* error) {
  GifFileWriter writer;
  if (!writer.Begin(file, path, error)) return false;
  if (!ring_.empty()) {
    const uint64_t end =
        std::max(Timeline(now_ms, false), ring_.back().time + uint64_t{kFrameIntervalMs});
    // Guards against unsigned wrap when less time has passed than the ring's reach.
    const uint64_t start = end > limits_.ring_ms ? end - limits_.ring_ms : 0;
    uint64_t written_cs = 0;
    // The frames rebuilt one after the other from the first; each encoded once, however long
    // it stayed.
    std::vector<uint8_t> frame = first_;
    std::vector<uint8_t> image;
    for (size_t i = 0; i < ring_.size(); ++i) {
      // Deltas are applied even for frames skipped below, because later frames build on them.
      if (i > 0 && !ring_[i].delta.empty()) {
        zorvik::ApplyDelta(frame, ring_[i].delta);
        image.clear();
      }
      const uint64_t frame_end = i + 1 < ring_.size() ? ring_[i + 1].time : end;
      if (frame_end <= start) continue;  // shown before the reach
      if (image.empty()) image = encoder_.Encode(frame.data());
      if (image.empty()) continue;  // giflib failed: the frame is left out
      // A frame that straddles the start counts only from there: with start 2000, one shown from
      // 1990 to 2030 gets 3 hundredths.
      const uint64_t cs = (frame_end - start + 5) / 10;
      if (!writer.Add(image, static_cast<uint32_t>(cs - written_cs), error)) return false;
      written_cs = cs;
    }
  }
  return writer.Finish(error);
}

}  // namespace shell
