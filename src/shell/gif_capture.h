// Animated GIF capture of the frames a run shows: a recording written as it goes, and a ring of
// the last 8 seconds kept while a window plays. A frame is encoded (giflib) as a GIF image with
// its own colour table: the exact colours when the frame has at most 256, else a median-cut
// palette of 256 (giflib's quantizer). A frame the same as the one before is not encoded again.
// The ring is kept cheap, since it runs all the time and is seldom saved: it holds its first
// frame whole and each later one as its delta from the one before (byte_delta.h), which for a
// game that moves a few sprites is a few hundred bytes and for a frame that did not change is
// nothing; the GIF is encoded only when the ring is saved. Its memory is bounded by
// Limits::ring_bytes.
//
// Delays come from the program's clock, in hundredths of a second, each rounded from the time
// since the capture began so that the rounding is carried: frames of 20 ms are 2, frames of 25 ms
// alternate 2 and 3. A clock that goes back (a rewind, a loaded state) or stands still counts as
// one frame interval.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/pixel_format.h"

struct GifFileType;

namespace shell {

// Encodes 240 x 320 frames in a display format (rows bottom-up) as GIF image blocks (image
// descriptor, local colour table, LZW data), upright.
class GifFrameEncoder {
 public:
  explicit GifFrameEncoder(gfx::PixelFormat format) : format_(format) {}
  // Empty when giflib fails.
  std::vector<uint8_t> Encode(const uint8_t* frame);

 private:
  gfx::PixelFormat format_;
  std::vector<uint8_t> indices_;
};

// A GIF file being written: the header, then frames with their delays, then the end.
class GifFileWriter {
 public:
  GifFileWriter() = default;
  ~GifFileWriter();
  GifFileWriter(const GifFileWriter&) = delete;
  GifFileWriter& operator=(const GifFileWriter&) = delete;

  // Takes the open file (which it closes) named path; writes the header.
  bool Begin(FILE* file, const std::string& path, std::string* error);
  bool Add(const std::vector<uint8_t>& image, uint32_t delay_cs, std::string* error);
  // Writes the end and closes the file.
  bool Finish(std::string* error);
  bool Open() const { return file_ != nullptr; }

 private:
  bool Failed(const char* what, std::string* error);

  FILE* file_ = nullptr;
  std::string path_;
  GifFileType* gif_ = nullptr;
};

// Creates a file that was not there, named "zorvik-YYYYMMDD-HHMMSS.EXT" in the folder, or with
// "-2", "-3"... before the extension when that is taken; null (with *error) when it cannot.
FILE* CreateCaptureFile(const std::string& folder, const std::string& extension, std::string* name,
                        std::string* error);

class GifCapture {
 public:
  static constexpr uint64_t kFrameIntervalMs = 20;
  struct Limits {
    uint64_t ring_ms = 8000;               // how far back the ring reaches
    size_t ring_bytes = size_t{32} << 20;  // what the ring's images may take at most
  };

  // keep_ring: keep the last ring_ms of frames for SaveRing.
  GifCapture(gfx::PixelFormat format, bool keep_ring, Limits limits);
  GifCapture(gfx::PixelFormat format, bool keep_ring) : GifCapture(format, keep_ring, Limits{}) {}
  ~GifCapture();

  // A frame shown at the program's time time_ms. Encoded only when a ring or a recording wants
  // it. A recording that cannot be written ends; the reason waits in TakeError.
  void AddFrame(const uint8_t* frame, uint64_t time_ms);

  // Records into the file from the frame last shown on (takes the file, which it closes).
  bool StartRecording(FILE* file, const std::string& path, std::string* error);
  bool Recording() const { return recording_.Open(); }
  const std::string& RecordingPath() const { return recording_path_; }
  // Ends the recording at the program's time now_ms (its last frame lasts until then, or one
  // frame interval if that is longer).
  bool StopRecording(uint64_t now_ms, std::string* error);
  // A recording's failure since the last call; empty when there was none.
  std::string TakeError();

  // Writes the frames shown in the ring_ms before the program's time now_ms, encoding them now.
  bool SaveRing(FILE* file, const std::string& path, uint64_t now_ms, std::string* error);
  size_t RingFrames() const { return ring_.size(); }
  // The bytes the ring holds: its first frame and the deltas.
  size_t RingBytes() const { return first_.size() + delta_bytes_; }

 private:
  using Image = std::shared_ptr<const std::vector<uint8_t>>;
  struct Shown {
    std::vector<uint8_t> delta;  // from the frame before; empty: the same frame (or the first)
    uint64_t time;               // on the capture's own timeline, which never goes back
  };
  struct Pending {
    Image image;
    uint64_t time;
  };
  // The capture's timeline at the program's time_ms.
  uint64_t Timeline(uint64_t time_ms, bool next_frame) const;
  void AddToRing(const uint8_t* frame, bool same, uint64_t time);
  void DropFirst();
  void Record(const uint8_t* frame, bool same, uint64_t time);

  GifFrameEncoder encoder_;
  size_t frame_bytes_;
  bool keep_ring_;
  Limits limits_;
  std::deque<Shown> ring_;
  std::vector<uint8_t> first_;  // the ring's first frame, whole
  size_t delta_bytes_ = 0;
  std::vector<uint8_t> last_;  // the frame last shown, whole
  bool have_frame_ = false;
  uint64_t last_program_time_ = 0;
  uint64_t last_time_ = 0;

  GifFileWriter recording_;
  std::string recording_path_;
  Image last_image_;                // the recording's image of last_
  std::optional<Pending> pending_;  // the recording's last frame, waiting for its delay
  uint64_t recording_start_ = 0;
  uint64_t recording_written_cs_ = 0;
  std::string error_;
};

}  // namespace shell
