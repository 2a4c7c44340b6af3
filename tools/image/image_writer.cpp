// Program image writer.
#include "image/image_writer.h"

namespace tools {
namespace {

void Put16(std::vector<uint8_t>& out, size_t at, size_t value, const char* what) {
  if (value > 0xFFFF) throw ImageError(std::string(what) + " does not fit in 16 bits");
  out[at] = static_cast<uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Append16(std::vector<uint8_t>& out, size_t value, const char* what) {
  out.resize(out.size() + 2);
  Put16(out, out.size() - 2, value, what);
}

}  // namespace

std::vector<uint8_t> WriteImage(const ImageDef& image) {
  if (image.classes.size() > 16) throw ImageError("more than 16 classes");
  if (image.methods.size() > 255) throw ImageError("more than 255 methods");

  std::vector<uint8_t> out(15, 0);
  for (size_t i = 0; i < 5; ++i)
    out[i] = image.magic[i];
  out[5] = static_cast<uint8_t>(image.methods.size());
  Put16(out, 6, image.main_method, "main method index");
  out[14] = image.reserved_words;

  for (const ClassDef& c : image.classes) {
    out.push_back(c.superclass);
    out.push_back(c.field_count);
  }

  Put16(out, 8, out.size(), "interface table offset");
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

  const size_t string_table = out.size();
  Put16(out, 10, string_table, "string table offset");
  out.resize(out.size() + 2 * image.strings.size());
  for (size_t k = 0; k < image.strings.size(); ++k) {
    Put16(out, string_table + 2 * k, out.size() - string_table, "string offset");
    out.insert(out.end(), image.strings[k].begin(), image.strings[k].end());
    out.push_back(0);
  }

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
    Put16(out, entry, out.size() - entry, "code offset");
    out[entry + 2] = def.id;
    out[entry + 3] = def.class_id;
    out[entry + 4] = def.flags;
    out[entry + 5] = static_cast<uint8_t>(def.args);
    out[entry + 6] = static_cast<uint8_t>(def.locals);
    out[entry + 7] = def.spare;
    out.insert(out.end(), def.code.begin(), def.code.end());
  }
  if (image.java) {
    const size_t offset = out.size();
    const std::vector<uint8_t> section = vm::WriteJavaSection(*image.java);
    out.insert(out.end(), section.begin(), section.end());
    for (int shift = 0; shift < 32; shift += 8)
      out.push_back(static_cast<uint8_t>(offset >> shift));
  }
  return out;
}

}  // namespace tools
