// The names a converted program leaves beside its image (main.zvb.sym): class ids to class names,
// method indexes to Class.method, and code offsets to source lines. The runner names the methods
// and lines of a fatal error's frames with them, the disassembler writes them as comments and the
// heap census names classes. An image without the file runs as it is.
//
// The file is text, one record a line:
//   zorvik-symbols 1
//   image SIZE HASH                    the image it describes: byte count, FNV-1a hash (hex)
//   class ID NAME                      class id -> dotted class name
//   method INDEX CLASS.METHOD FILE     method index -> its name and source file ("-" if unknown)
//   line INDEX OFFSET LINE             from this code offset of the method on, this source line
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vm {

class Symbols {
 public:
  // The largest symbols file that is read.
  static constexpr size_t kMaxFileBytes = size_t{16} << 20;

  // None when the text is not a symbols file (wrong header, a malformed record, numbers out of
  // range); a damaged file is then as good as none.
  static std::optional<Symbols> Parse(std::string_view text);
  // The file at `path`, none when it is missing or not a symbols file.
  static std::optional<Symbols> Read(const std::string& path);
  // The symbols of an image file: the file of that name with ".sym" added.
  static std::optional<Symbols> ForImage(const std::string& image_path) {
    return Read(image_path + ".sym");
  }

  // Whether the symbols were written for these image bytes (a file without an image record
  // matches any image). A stale file beside a rebuilt image is ignored this way.
  bool Describes(const uint8_t* image, size_t size) const;
  void SetImage(const uint8_t* image, size_t size);

  // "" when the id has no name.
  std::string ClassName(uint32_t class_id) const;
  // "Class.method", "" when unknown.
  std::string MethodName(uint32_t method) const;
  // "Main.insert (Main.java:14)": the method and the line of the code at offset (offsets count
  // from the method's first instruction); "method 7 at 12" when the method has no name.
  std::string Describe(uint32_t method, uint32_t offset) const;
  // The source line of the code at offset, 0 when unknown.
  int LineAt(uint32_t method, uint32_t offset) const;
  // The source file of a method, "" when unknown.
  std::string SourceOf(uint32_t method) const;
  // Whether the method belongs to the runtime library that converted programs carry (the
  // zorvik.rt classes, and the library classes named as the JDK's, java.util.ArrayList): its
  // frames are the library's workings, not the author's code.
  bool InRuntimeLibrary(uint32_t method) const;

  // Writing: records are added in any order; Text() gives the file.
  void AddClass(uint32_t class_id, std::string name);
  void AddMethod(uint32_t method, std::string name, std::string source);
  void AddLine(uint32_t method, uint32_t offset, int line);
  std::string Text() const;

 private:
  struct Method {
    std::string name, source;
    std::vector<std::pair<uint32_t, int>> lines;  // (offset, line), sorted by offset
  };
  std::vector<std::string> classes_;
  std::vector<Method> methods_;
  bool has_image_ = false;
  uint32_t image_size_ = 0, image_hash_ = 0;
};

}  // namespace vm
