// Reading and writing the symbols file of a converted program.
#include "vm/symbols.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vm {
namespace {

// Ids and indexes of an image are 16-bit at most; lines are positive.
constexpr uint32_t kMaxIndex = 65535;

// Accepts a word only if all of it is decimal digits and the value is at most limit: with
// kMaxIndex, 65535 passes, while 65536, 12x and -1 fail. On failure out keeps its old value.
bool Number(std::string_view word, uint32_t limit, uint32_t* out) {
  uint32_t v = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (ec != std::errc() || end != word.data() + word.size() || v > limit) return false;
  *out = v;
  return true;
}

// Splits at spaces only, and runs of them count as one. The views point into the caller's text, so
// Parse copies the names it keeps.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ')
      ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ')
      ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// FNV-1a in 32 bits: xor first, then multiply, with overflow wrapping as unsigned arithmetic does.
// Changing either step would make stored hashes stop matching.
uint32_t Fnv1a(const uint8_t* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i)
    h = (h ^ p[i]) * 16777619u;
  return h;
}

}  // namespace

bool Symbols::Describes(const uint8_t* image, size_t size) const {
  // Symbols without an image line match any image. The size is compared first, so the hash is
  // computed only when it can decide.
  return !has_image_ || (size == image_size_ && Fnv1a(image, size) == image_hash_);
}

void Symbols::SetImage(const uint8_t* image, size_t size) {
  has_image_ = true;
  image_size_ = static_cast<uint32_t>(size);
  image_hash_ = Fnv1a(image, size);
}

std::optional<Symbols> Symbols::Parse(std::string_view text) {
  Symbols s;
  bool header = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a final newline end is npos, and npos + 1 would wrap to 0 and yield the same text
    // for ever.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> w = Words(line);
    if (w.empty()) continue;
    if (!header) {
      if (w.size() != 2 || w[0] != "zorvik-symbols" || w[1] != "1") return std::nullopt;
      header = true;
      continue;
    }
    uint32_t a = 0, b = 0, c = 0;
    // Eight hex digits always fit 32 bits, so it is enough to test that parsing reached the word's
    // end.
    if (w[0] == "image" && w.size() == 3 && Number(w[1], 0xFFFFFFFFu, &a) && w[2].size() <= 8 &&
        std::from_chars(w[2].data(), w[2].data() + w[2].size(), b, 16).ptr ==
            w[2].data() + w[2].size()) {
      s.has_image_ = true;
      s.image_size_ = a;
      s.image_hash_ = b;
    } else if (w[0] == "class" && w.size() == 3 && Number(w[1], kMaxIndex, &a)) {
      s.AddClass(a, std::string(w[2]));
    } else if (w[0] == "method" && w.size() == 4 && Number(w[1], kMaxIndex, &a)) {
      // A dash stands for an empty source, because each line needs a fixed number of words; Text
      // writes it the same way.
      s.AddMethod(a, std::string(w[2]), w[3] == "-" ? "" : std::string(w[3]));
    } else if (w[0] == "line" && w.size() == 4 && Number(w[1], kMaxIndex, &a) &&
               Number(w[2], 1u << 24, &b) && Number(w[3], 1u << 24, &c)) {
      s.AddLine(a, b, static_cast<int>(c));
    } else {
      return std::nullopt;
    }
  }
  // Empty or blank text gets here without a header and is refused.
  if (!header) return std::nullopt;
  return s;
}

std::optional<Symbols> Symbols::Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  char buffer[4096];
  // The last, shorter block makes read fail but leaves gcount above 0, so it is still appended;
  // the next attempt reads nothing and ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxFileBytes) return std::nullopt;
  }
  return Parse(text);
}

std::string Symbols::ClassName(uint32_t class_id) const {
  return class_id < classes_.size() ? classes_[class_id] : "";
}

std::string Symbols::MethodName(uint32_t method) const {
  return method < methods_.size() ? methods_[method].name : "";
}

std::string Symbols::SourceOf(uint32_t method) const {
  return method < methods_.size() ? methods_[method].source : "";
}

bool Symbols::InRuntimeLibrary(uint32_t method) const {
  // The library classes carry the JDK's names (java.util.ArrayList), which no program class may
  // have.
  const std::string name = MethodName(method);
  return name.starts_with("zorvik.rt.") || name.starts_with("java.");
}

int Symbols::LineAt(uint32_t method, uint32_t offset) const {
  if (method >= methods_.size()) return 0;
  int line = 0;
  for (const auto& [start, l] : methods_[method].lines) {
    if (start > offset) break;
    line = l;
  }
  return line;
}

std::string Symbols::Describe(uint32_t method, uint32_t offset) const {
  const std::string name = MethodName(method);
  if (name.empty()) return "method " + std::to_string(method) + " at " + std::to_string(offset);
  std::string out = name;
  const std::string source = SourceOf(method);
  const int line = LineAt(method, offset);
  // Gives name (source:12), or name (?:12) without a source, name (source) without a line, and the
  // bare name with neither.
  if (!source.empty() || line > 0) {
    out += " (" + (source.empty() ? std::string("?") : source);
    if (line > 0) out += ":" + std::to_string(line);
    out += ")";
  }
  return out;
}

void Symbols::AddClass(uint32_t class_id, std::string name) {
  if (class_id > kMaxIndex) return;
  if (classes_.size() <= class_id) classes_.resize(class_id + 1);
  classes_[class_id] = std::move(name);
}

void Symbols::AddMethod(uint32_t method, std::string name, std::string source) {
  if (method > kMaxIndex) return;
  if (methods_.size() <= method) methods_.resize(method + 1);
  // Leaves the line table alone, so lines added before the method's name are kept.
  methods_[method].name = std::move(name);
  methods_[method].source = std::move(source);
}

void Symbols::AddLine(uint32_t method, uint32_t offset, int line) {
  if (method > kMaxIndex) return;
  if (methods_.size() <= method) methods_.resize(method + 1);
  auto& lines = methods_[method].lines;
  const auto at = std::lower_bound(lines.begin(), lines.end(), std::make_pair(offset, 0),
                                   [](const auto& x, const auto& y) { return x.first < y.first; });
  // A second entry for the same offset replaces the line, so each offset occurs once.
  if (at != lines.end() && at->first == offset) {
    at->second = line;
  } else {
    lines.insert(at, {offset, line});
  }
}

std::string Symbols::Text() const {
  std::ostringstream out;
  out << "zorvik-symbols 1\n";
  // The hash is written in hex, as Parse expects; the switch back to decimal matters because the
  // setting would stick to the ids that follow.
  if (has_image_)
    out << "image " << image_size_ << " " << std::hex << image_hash_ << std::dec << "\n";
  for (size_t i = 0; i < classes_.size(); ++i) {
    if (!classes_[i].empty()) out << "class " << i << " " << classes_[i] << "\n";
  }
  for (size_t i = 0; i < methods_.size(); ++i) {
    const Method& m = methods_[i];
    // A method without a name is left out together with its lines.
    if (m.name.empty()) continue;
    out << "method " << i << " " << m.name << " " << (m.source.empty() ? "-" : m.source) << "\n";
    for (const auto& [offset, line] : m.lines)
      out << "line " << i << " " << offset << " " << line << "\n";
  }
  return out.str();
}

}  // namespace vm
