// Program image writer.
#include "image/image_writer.h"

namespace tools {
namespace {

// Stores a little-endian value into two bytes that must already exist. It takes a size_t so that
// an offset past 65535 is seen and refused instead of being cut short; what names the field in the
// error.
void Put16(std::vector<uint8_t>& out, size_t at, size_t value, const char* what) {
  if (value > 0xFFFF) throw ImageError(std::string(what) + " does not fit in 16 bits");
  out[at] = static_cast<uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Append16(std::vector<uint8_t>& out, size_t value, const char* what) {
  out.resize(out.size() + 2);
  Put16(out, out.size() - 2, value, what);
}

// Unlike Put16, drops the bits above 32 without an error. For an extended image, the size check at
// its end keeps table and code offsets in range.
void Put32(std::vector<uint8_t>& out, size_t at, size_t value) {
  for (int i = 0; i < 4; ++i)
    out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

void Append32(std::vector<uint8_t>& out, size_t value) {
  out.resize(out.size() + 4);
  Put32(out, out.size() - 4, value);
}

// Writes each count ahead of its items, all as 16-bit values, so an image without groups still
// gets a two-byte zero. Both image forms share this layout, and ReadGroups mirrors it.
void AppendInterfaceTable(std::vector<uint8_t>& out, const ImageDef& image) {
  Append16(out, image.groups.size(), "interface group count");
  for (const InterfaceGroup& g : image.groups) {
    Append16(out, g.tag, "group field");
    Append16(out, g.subgroups.size(), "subgroup count");
    for (const InterfaceSubgroup& s : g.subgroups) {
      Append16(out, s.tag, "subgroup field");
      Append16(out, s.entries.size(), "entry count");
      for (const InterfaceEntry& e : s.entries) {
        Append16(out, e.key, "entry key");
        Append16(out, e.method, "entry method");
      }
    }
  }
}

// The section goes straight after the code, unpadded. Its offset from the image's start forms the
// last four bytes, so a section at 200 ends the image with the value 200.
void AppendJavaSection(std::vector<uint8_t>& out, const vm::JavaSection& java, bool wide) {
  const size_t offset = out.size();
  const std::vector<uint8_t> section = vm::WriteJavaSection(java, wide);
  out.insert(out.end(), section.begin(), section.end());
  Append32(out, offset);
}

std::vector<uint8_t> WriteExtendedImage(const ImageDef& image) {
  using L = vm::ExtendedLimits;
  if (image.classes.empty() || image.classes.size() > L::kClasses) {
    throw ImageError("an extended image has 1 to " + std::to_string(L::kClasses) + " classes");
  }
  if (image.methods.empty() || image.methods.size() > L::kMethods) {
    throw ImageError("an extended image has 1 to " + std::to_string(L::kMethods) + " methods");
  }
  if (image.heap_bytes < vm::kDeviceHeapBytes || image.heap_bytes > vm::kMaxHeapBytes ||
      image.heap_bytes % 4 != 0) {
    throw ImageError("the heap size is not a multiple of 4 from 65520 bytes to 16 MiB");
  }
  // Checked here because the section is dereferenced after the last method's code.
  if (!image.java) throw ImageError("an extended image needs its Java section");

  // The header starts as zeros, and each table's offset is filled in once the tables before it
  // have been written and its start is known.
  std::vector<uint8_t> out(L::kHeaderBytes, 0);
  for (size_t i = 0; i < 5; ++i)
    out[i] = image.magic[i];
  out[5] = image.reserved_words;
  Put32(out, 8, image.classes.size());
  Put32(out, 12, image.methods.size());
  Put32(out, 16, image.main_method);
  Put32(out, 36, image.heap_bytes);

  Put32(out, 20, out.size());
  for (const ClassDef& c : image.classes) {
    Append16(out, c.superclass, "superclass id");
    Append16(out, c.field_count, "field count");
  }

  Put32(out, 24, out.size());
  AppendInterfaceTable(out, image);

  const size_t string_table = out.size();
  Put32(out, 28, string_table);
  Append32(out, image.strings.size());
  out.resize(out.size() + 4 * image.strings.size());
  for (size_t k = 0; k < image.strings.size(); ++k) {
    // Offsets count from the string table's start, which holds a four-byte count and then the
    // offsets. For "ab" and "c" they are 12 and 15.
    Put32(out, string_table + 4 + 4 * k, out.size() - string_table);
    out.insert(out.end(), image.strings[k].begin(), image.strings[k].end());
    out.push_back(0);
  }

  while (out.size() % 4 != 0)
    out.push_back(0);
  const size_t method_table = out.size();
  Put32(out, 32, method_table);
  // Reserves all entries before any code is appended. Entries are then filled by index, since
  // appending code can move the vector's storage and would leave a pointer into it dangling.
  out.resize(out.size() + 16 * image.methods.size());
  for (size_t m = 0; m < image.methods.size(); ++m) {
    const MethodDef& def = image.methods[m];
    const size_t entry = method_table + 16 * m;
    while (out.size() % 4 != 0)
      out.push_back(0);
    // Here the offset counts from the image's start; the device form counts it from the method's
    // own entry.
    Put32(out, entry, out.size());
    Put16(out, entry + 4, def.id, "method id");
    Put16(out, entry + 6, def.class_id, "class id");
    out[entry + 8] = def.flags;
    // The cast keeps a negative count within 16 bits: -1 becomes 0xFFFF. Converted straight to
    // size_t it would be huge, and Put16 would throw.
    Put16(out, entry + 10, static_cast<uint16_t>(def.args), "argument words");
    Put16(out, entry + 12, static_cast<uint16_t>(def.locals), "local words");
    out.insert(out.end(), def.code.begin(), def.code.end());
  }
  AppendJavaSection(out, *image.java, true);
  if (out.size() > L::kImageBytes) throw ImageError("the image is larger than 4 MiB");
  return out;
}

}  // namespace

std::vector<uint8_t> WriteImage(const ImageDef& image) {
  // The magic alone selects the extended layout; any other value gets the device layout, whose
  // limits are checked below.
  if (image.magic == kJavaExtendedImageHeader) return WriteExtendedImage(image);
  if (image.classes.size() > 16) throw ImageError("more than 16 classes");
  if (image.methods.size() > 255) throw ImageError("more than 255 methods");

  std::vector<uint8_t> out(15, 0);
  for (size_t i = 0; i < 5; ++i)
    out[i] = image.magic[i];
  // Fits in a byte because of the limit of 255 above.
  out[5] = static_cast<uint8_t>(image.methods.size());
  Put16(out, 6, image.main_method, "main method index");
  out[14] = image.reserved_words;

  for (const ClassDef& c : image.classes) {
    if (c.superclass > 0xFF || c.field_count > 0xFF) {
      throw ImageError("a class's superclass id or field count does not fit in 8 bits");
    }
    out.push_back(static_cast<uint8_t>(c.superclass));
    out.push_back(static_cast<uint8_t>(c.field_count));
  }

  Put16(out, 8, out.size(), "interface table offset");
  AppendInterfaceTable(out, image);

  const size_t string_table = out.size();
  Put16(out, 10, string_table, "string table offset");
  out.resize(out.size() + 2 * image.strings.size());
  for (size_t k = 0; k < image.strings.size(); ++k) {
    // No string count is stored in this form: for "ab" and "c" the offsets are 4 and 7, and the
    // first, halved, tells the reader there are two strings.
    Put16(out, string_table + 2 * k, out.size() - string_table, "string offset");
    out.insert(out.end(), image.strings[k].begin(), image.strings[k].end());
    out.push_back(0);
  }

  // Aligned from the image's start. Since entries are 8 bytes long, the first method's code then
  // needs no padding.
  while (out.size() % 4 != 0)
    out.push_back(0);
  const size_t method_table = out.size();
  Put16(out, 12, method_table, "method table offset");
  out.resize(out.size() + 8 * image.methods.size());
  for (size_t m = 0; m < image.methods.size(); ++m) {
    const MethodDef& def = image.methods[m];
    const size_t entry = method_table + 8 * m;
    while (out.size() % 4 != 0)
      out.push_back(0);
    // Being relative to the entry, the 16-bit limit applies to the distance and not to the
    // position in the image. With two methods and the table at 40, code 0 starts at 56 with offset
    // 16; if it is 5 bytes long, code 1 starts at 64, which is again 16 from its entry at 48.
    Put16(out, entry, out.size() - entry, "code offset");
    // Checked before the casts below, which would otherwise cut a larger value down to its low
    // byte without notice.
    if (def.id > 0xFF || def.class_id > 0xFF || def.args < -128 || def.args > 127 ||
        def.locals < -128 || def.locals > 127) {
      throw ImageError("a method's id, class id or word counts do not fit in 8 bits");
    }
    out[entry + 2] = static_cast<uint8_t>(def.id);
    out[entry + 3] = static_cast<uint8_t>(def.class_id);
    out[entry + 4] = def.flags;
    out[entry + 5] = static_cast<uint8_t>(def.args);
    out[entry + 6] = static_cast<uint8_t>(def.locals);
    out[entry + 7] = def.spare;
    out.insert(out.end(), def.code.begin(), def.code.end());
  }
  if (image.java) AppendJavaSection(out, *image.java, false);
  return out;
}

}  // namespace tools
