// Class file reader.
#include "java/class_file.h"

#include <algorithm>

namespace tools::java {
namespace {

// A bounds-checked big-endian cursor over the class file bytes.
class Reader {
 public:
  // Keeps a view and no copy, so the bytes must outlive the reader and every span it hands out.
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint8_t U1() {
    Need(1);
    return bytes_[pos_++];
  }
  uint16_t U2() {
    Need(2);
    const uint16_t v = static_cast<uint16_t>(bytes_[pos_] << 8 | bytes_[pos_ + 1]);
    pos_ += 2;
    return v;
  }
  uint32_t U4() {
    // The high half is read in its own statement because C++ doesn't fix the order of two U2 calls
    // within one expression.
    const uint32_t high = U2();
    return high << 16 | U2();
  }
  std::span<const uint8_t> Bytes(size_t n) {
    Need(n);
    auto out = bytes_.subspan(pos_, n);
    pos_ += n;
    return out;
  }
  size_t Position() const { return pos_; }
  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  // pos_ moves only after this check and so never passes the size; the subtraction can't wrap, and
  // even a length near 4 GiB from U4 is compared correctly.
  void Need(size_t n) const {
    if (bytes_.size() - pos_ < n) throw ClassFileError("class file is truncated");
  }
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

// Modified UTF-8: one to three bytes per UTF-16 unit; surrogate pairs stay two units.
std::u32string DecodeModifiedUtf8(std::span<const uint8_t> in) {
  std::u32string out;
  for (size_t i = 0; i < in.size();) {
    const uint8_t c = in[i];
    // Gives the low six bits of the k-th byte after the lead byte, and throws when that byte is
    // missing or isn't of the form 10xxxxxx.
    auto continuation = [&](size_t k) {
      if (i + k >= in.size() || (in[i + k] & 0xC0) != 0x80) {
        throw ClassFileError("malformed text in the constant pool");
      }
      return static_cast<char32_t>(in[i + k] & 0x3F);
    };
    // A plain zero byte is refused: this encoding writes U+0000 as C0 80, which the two-byte
    // branch turns back into 0.
    if (c != 0 && c < 0x80) {
      out.push_back(c);
      i += 1;
    } else if ((c & 0xE0) == 0xC0) {
      // C3 A9 gives 3 << 6 | 0x29, which is 0xE9.
      out.push_back(static_cast<char32_t>(c & 0x1F) << 6 | continuation(1));
      i += 2;
    } else if ((c & 0xF0) == 0xE0) {
      // E2 82 AC gives 2 << 12 | 2 << 6 | 0x2C, which is 0x20AC. Each half of a surrogate pair
      // comes through here as a unit of its own.
      out.push_back(static_cast<char32_t>(c & 0x0F) << 12 | continuation(1) << 6 | continuation(2));
      i += 3;
    } else {
      // Reached by a zero byte, a continuation byte without a lead, and the four-byte forms of
      // standard UTF-8, which class files don't use.
      throw ClassFileError("malformed text in the constant pool");
    }
  }
  return out;
}

// The stored count is one more than the highest index, so a count of 10 means slots 1 to 9.
// Indexes are stored unresolved, since an entry may refer to a later one; the accessors check them
// on use.
void ReadPool(Reader& r, ClassFile& cf) {
  const uint16_t count = r.U2();
  if (count == 0) throw ClassFileError("empty constant pool");
  cf.pool.assign(count, PoolEntry{});
  for (uint16_t i = 1; i < count; ++i) {
    PoolEntry& e = cf.pool[i];
    e.tag = static_cast<PoolTag>(r.U1());
    switch (e.tag) {
      case PoolTag::kUtf8: {
        auto bytes = r.Bytes(r.U2());
        e.text.assign(bytes.begin(), bytes.end());
        e.chars = DecodeModifiedUtf8(bytes);
        break;
      }
      case PoolTag::kInteger:
      case PoolTag::kFloat:
        e.bits = r.U4();
        break;
      case PoolTag::kLong:
      case PoolTag::kDouble:
        e.bits = r.U4();
        e.low = r.U4();
        // A long in slot 5 puts the next entry in slot 7. Slot 6 keeps the tag kNone, so asking
        // Entry for a constant there throws.
        ++i;  // the next slot is unusable
        break;
      case PoolTag::kClass:
      case PoolTag::kString:
      case PoolTag::kMethodType:
      case PoolTag::kModule:
      case PoolTag::kPackage:
        e.a = r.U2();
        break;
      case PoolTag::kFieldref:
      case PoolTag::kMethodref:
      case PoolTag::kInterfaceMethodref:
      case PoolTag::kNameAndType:
      case PoolTag::kDynamic:
      case PoolTag::kInvokeDynamic:
        e.a = r.U2();
        e.b = r.U2();
        break;
      case PoolTag::kMethodHandle:
        e.a = r.U1();
        e.b = r.U2();
        break;
      default:
        // An entry's length follows from its tag alone, so an unknown one can't be skipped and the
        // rest of the pool can't be found.
        throw ClassFileError("unknown constant pool tag " +
                             std::to_string(static_cast<int>(e.tag)));
    }
  }
}

// Needs the pool to be complete, because handler types and attribute names are resolved through
// it. The reader passed in covers just this attribute's body, so a bad count inside can't run on
// into what follows.
CodeAttribute ReadCode(Reader& r, const ClassFile& cf) {
  CodeAttribute code;
  code.max_stack = r.U2();
  code.max_locals = r.U2();
  const uint32_t length = r.U4();
  if (length == 0 || length > 65535) throw ClassFileError("bad code length");
  auto bytes = r.Bytes(length);
  code.code.assign(bytes.begin(), bytes.end());
  const uint16_t handlers = r.U2();
  for (uint16_t i = 0; i < handlers; ++i) {
    ExceptionHandler h;
    h.start = r.U2();
    h.end = r.U2();
    h.handler = r.U2();
    const uint16_t type = r.U2();
    if (type != 0) h.catch_type = cf.ClassName(type);
    code.handlers.push_back(h);
  }
  const uint16_t attributes = r.U2();
  for (uint16_t i = 0; i < attributes; ++i) {
    const std::string& name = cf.Utf8(r.U2());
    // Taking the whole body first moves the outer reader to the next attribute, however much of
    // this one is then read. Attributes with other names are skipped this way.
    Reader body(r.Bytes(r.U4()));
    if (name == "LineNumberTable") {
      const uint16_t n = body.U2();
      for (uint16_t k = 0; k < n; ++k) {
        LineEntry e;
        e.start = body.U2();
        e.line = body.U2();
        code.lines.push_back(e);
      }
    }
  }
  // LineAt relies on this order. A method may have several line tables, and their entries are
  // gathered in one list; the stable sort keeps file order among equal starts, so LineAt returns
  // the last of them.
  std::stable_sort(code.lines.begin(), code.lines.end(),
                   [](const LineEntry& x, const LineEntry& y) { return x.start < y.start; });
  return code;
}

}  // namespace

// Slot 0 is never valid. The tag test also means that a reference to the wrong kind of entry stops
// here and doesn't yield empty fields.
const PoolEntry& ClassFile::Entry(uint16_t index, PoolTag tag) const {
  if (index == 0 || index >= pool.size() || pool[index].tag != tag) {
    throw ClassFileError("constant pool index " + std::to_string(index) +
                         " is not of the kind expected");
  }
  return pool[index];
}

const std::string& ClassFile::Utf8(uint16_t index) const {
  return Entry(index, PoolTag::kUtf8).text;
}

const std::string& ClassFile::ClassName(uint16_t index) const {
  const PoolEntry& e = Entry(index, PoolTag::kClass);
  // A name set by RenameClasses takes precedence; an empty text means the class kept the one in
  // the pool. Member treats descriptors alike.
  return e.text.empty() ? Utf8(e.a) : e.text;
}

MemberRef ClassFile::Member(uint16_t index) const {
  if (index == 0 || index >= pool.size()) throw ClassFileError("bad member reference");
  const PoolEntry& e = pool[index];
  if (e.tag != PoolTag::kFieldref && e.tag != PoolTag::kMethodref &&
      e.tag != PoolTag::kInterfaceMethodref) {
    throw ClassFileError("constant pool index " + std::to_string(index) +
                         " is not a member reference");
  }
  const PoolEntry& nat = Entry(e.b, PoolTag::kNameAndType);
  return MemberRef{ClassName(e.a), Utf8(nat.a), nat.text.empty() ? Utf8(nat.b) : nat.text,
                   e.tag == PoolTag::kInterfaceMethodref};
}

int ClassFile::LineAt(const CodeAttribute& code, size_t offset) {
  int line = 0;
  for (const LineEntry& e : code.lines) {
    if (e.start > offset) break;
    line = e.line;
  }
  return line;
}

// Copies everything but class names unchanged. If only a/B is renamed, to x/Y, then
// (ILa/B;[La/C;)V becomes (ILx/Y;[La/C;)V.
std::string RenameInDescriptor(const std::string& descriptor, const ClassRename& rename) {
  std::string out;
  for (size_t i = 0; i < descriptor.size(); ++i) {
    out.push_back(descriptor[i]);
    if (descriptor[i] != 'L') continue;
    // A class name runs from the L to its ';', and only a class name holds an L elsewhere.
    const size_t end = descriptor.find(';', i);
    if (end == std::string::npos) return descriptor;  // malformed: left for the checks to find
    const std::string name = descriptor.substr(i + 1, end - i - 1);
    const std::optional<std::string> renamed = rename(name);
    out += renamed ? *renamed : name;
    out.push_back(';');
    // Resumes after the semicolon; otherwise an L inside the name would be taken for the start of
    // another class.
    i = end;
  }
  return out;
}

void RenameClasses(ClassFile& file, const ClassRename& rename) {
  // An array class is named by its descriptor, such as [La/B;, so the element's class has to be
  // renamed inside it. Any other name goes to rename whole.
  const auto name = [&](const std::string& n) {
    if (!n.empty() && n[0] == '[') return RenameInDescriptor(n, rename);
    const std::optional<std::string> renamed = rename(n);
    return renamed ? *renamed : n;
  };
  // Gives null for a bad index where Utf8 would throw, so the entry is left alone here and is
  // reported only when something uses it.
  const auto utf8 = [&](uint16_t index) -> const std::string* {
    if (index == 0 || index >= file.pool.size() || file.pool[index].tag != PoolTag::kUtf8)
      return nullptr;
    return &file.pool[index].text;
  };
  // The names are kept beside the texts, not in them: javac shares one text between a class name
  // and a string literal that reads the same.
  for (PoolEntry& e : file.pool) {
    if (e.tag == PoolTag::kClass) {
      // The text is set only on a real change, because ClassName takes an empty one to mean that
      // the pool's name still holds.
      if (const std::string* n = utf8(e.a); n && name(*n) != *n) e.text = name(*n);
    } else if (e.tag == PoolTag::kNameAndType) {
      if (const std::string* d = utf8(e.b); d && RenameInDescriptor(*d, rename) != *d)
        e.text = RenameInDescriptor(*d, rename);
    }
  }
  file.name = name(file.name);
  if (!file.super_name.empty()) file.super_name = name(file.super_name);
  for (std::string& i : file.interfaces)
    i = name(i);
  for (FieldInfo& f : file.fields)
    f.descriptor = RenameInDescriptor(f.descriptor, rename);
  for (MethodInfo& m : file.methods) {
    m.descriptor = RenameInDescriptor(m.descriptor, rename);
    if (!m.code) continue;
    for (ExceptionHandler& h : m.code->handlers) {
      // An empty type marks a handler that catches everything and must stay empty.
      if (!h.catch_type.empty()) h.catch_type = name(h.catch_type);
    }
  }
}

// Reads the parts in the fixed order of the format, with the pool first because every later name
// is an index into it. Any bad part throws, so the caller never gets a half-read class.
ClassFile ReadClassFile(std::span<const uint8_t> bytes) {
  Reader r(bytes);
  if (r.U4() != 0xCAFEBABE) throw ClassFileError("not a class file");
  r.U2();  // minor version
  const uint16_t major = r.U2();
  // Major version 52 is the one that Java 8 writes.
  if (major < 45 || major > 52) {
    throw ClassFileError("class file version " + std::to_string(major) +
                         " is not supported; compile with javac --release 8");
  }
  ClassFile cf;
  ReadPool(r, cf);
  cf.access = r.U2();
  cf.name = cf.ClassName(r.U2());
  const uint16_t super_index = r.U2();
  if (super_index != 0) cf.super_name = cf.ClassName(super_index);
  // The count is read once, in the loop's initialiser, and the items follow it directly; the loops
  // below work the same way.
  for (uint16_t n = r.U2(), i = 0; i < n; ++i)
    cf.interfaces.push_back(cf.ClassName(r.U2()));

  for (uint16_t n = r.U2(), i = 0; i < n; ++i) {
    FieldInfo f;
    f.access = r.U2();
    f.name = cf.Utf8(r.U2());
    f.descriptor = cf.Utf8(r.U2());
    for (uint16_t na = r.U2(), k = 0; k < na; ++k) {
      const std::string& name = cf.Utf8(r.U2());
      Reader body(r.Bytes(r.U4()));
      // Keeps just the pool index; the kind of constant it names isn't checked here.
      if (name == "ConstantValue") f.constant_value = body.U2();
    }
    cf.fields.push_back(std::move(f));
  }
  for (uint16_t n = r.U2(), i = 0; i < n; ++i) {
    MethodInfo m;
    m.access = r.U2();
    m.name = cf.Utf8(r.U2());
    m.descriptor = cf.Utf8(r.U2());
    for (uint16_t na = r.U2(), k = 0; k < na; ++k) {
      const std::string& name = cf.Utf8(r.U2());
      const uint32_t length = r.U4();
      if (name == "Code") {
        // A second Code attribute would silently replace the first.
        if (m.code) throw ClassFileError("two Code attributes in " + m.name);
        Reader body(r.Bytes(length));
        m.code = ReadCode(body, cf);
      } else {
        // The body is unused but must be stepped over, or the next attribute would be read from
        // its middle. A length past the end throws.
        r.Bytes(length);
      }
    }
    cf.methods.push_back(std::move(m));
  }
  for (uint16_t na = r.U2(), k = 0; k < na; ++k) {
    const std::string& name = cf.Utf8(r.U2());
    Reader body(r.Bytes(r.U4()));
    if (name == "SourceFile") cf.source_file = cf.Utf8(body.U2());
  }
  // Leftover bytes suggest that some count or length was wrong, so the file is refused even though
  // every part was read.
  if (!r.AtEnd()) throw ClassFileError("bytes after the end of the class file");
  return cf;
}

}  // namespace tools::java
