// The disassembler. Classes, methods and strings are named c<N>, m<N> and s<N>, labels L<offset>;
// a native reference is followed by a comment naming its class and method from the native table.
// Its text is assembled again before it is returned, and any image whose text would not give the
// same bytes is printed raw, so asm -> dis -> asm keeps every byte.
#include "asm/disassembler.h"

#include <map>
#include <set>
#include <sstream>

#include "asm/assembler.h"
#include "asm/syntax.h"
#include "image/image_reader.h"
#include "natives/native_table.h"
#include "vm/opcodes.h"

namespace tools {
namespace {

using asm_syntax::Hex;
using vm::OperandKind;

constexpr size_t kBytesPerLine = 16;

// One decoded instruction, or one byte that is not the start of a whole instruction.
struct Item {
  size_t pos;
  size_t length;
  bool raw;
};

// What a native reference names, for the comment after it: the class and method with its
// parameters, the class alone when it has no such method, nothing for an unknown class.
std::string NativeComment(uint16_t reference) {
  if (const natives::NativeMethod* m = natives::FindNative(reference)) {
    return std::string(m->class_name) + "." + std::string(m->name) + "(" + std::string(m->params) +
           ")";
  }
  const std::string_view name = natives::NativeClassName(reference >> 8);
  if (name.empty()) return {};
  return std::string(name) + ": no method " + std::to_string(reference & 0xFF);
}

// ` refs=I+J+...` of a bit list (empty when none is set: the list is given all the same).
std::string RefsOf(const vm::BitList& bits) {
  std::string out = " refs=";
  bool first = true;
  for (uint32_t i = 0; i < bits.count; ++i) {
    if (!bits.Test(i)) continue;
    if (!first) out += '+';
    out += std::to_string(i);
    first = false;
  }
  return out;
}

std::string_view ResultName(vm::ResultKind kind) {
  switch (kind) {
    case vm::ResultKind::kNone:
      return "none";
    case vm::ResultKind::kNumber:
      return "int";
    case vm::ResultKind::kReference:
      return "ref";
    case vm::ResultKind::kWide:
      return "long";
  }
  return "none";
}

uint32_t Big(std::span<const uint8_t> code, size_t at, size_t n) {
  uint32_t v = 0;
  for (size_t i = 0; i < n; ++i)
    v = (v << 8) | code[at + i];
  return v;
}

// The length of the instruction at pos, or 0 when the bytes there are not a whole instruction
// that the assembler would write the same way.
size_t InstructionLength(std::span<const uint8_t> code, size_t pos, vm::NumberModel model) {
  const vm::OpInfo& info = vm::OpTableFor(model)[code[pos]];
  if (info.mnemonic.empty()) return 0;
  if ((info.kind == OperandKind::TypedStatic || info.kind == OperandKind::TypedField) &&
      pos + 3 <= code.size() && code[pos + 1] >> 6 == 3) {
    return 0;  // a kind the model does not have
  }
  if (info.kind != OperandKind::Switch) return pos + info.length <= code.size() ? info.length : 0;
  const size_t pad = 4 - pos % 4;
  const size_t table = pos + 1 + pad;
  if (table + 12 > code.size()) return 0;
  for (size_t i = pos + 1; i < table; ++i) {
    if (code[i] != 0) return 0;
  }
  const int64_t count =
      int64_t(int32_t(Big(code, table + 8, 4))) - int64_t(int32_t(Big(code, table + 4, 4))) + 1;
  if (count < 0 || uint64_t(count) > (code.size() - table - 12) / 4) return 0;
  return 1 + pad + 12 + 4 * size_t(count);
}

class Printer {
 public:
  Printer(const ImageDef& image, std::ostringstream& out, const vm::Symbols* symbols)
      : image_(image),
        out_(out),
        symbols_(symbols),
        extended_(image.magic == kJavaExtendedImageHeader),
        numbers_(image.magic == kJavaNumbersImageHeader || extended_ ? vm::NumberModel::kJava
                                                                     : vm::NumberModel::kDevice),
        table_(vm::OpTableFor(numbers_)) {}
  void Image(const std::vector<size_t>& trailing_zeros);

 private:
  void Method(size_t index, size_t trailing_zeros);
  void Instruction(std::span<const uint8_t> code, const Item& item);
  std::string Target(size_t pos, int64_t offset) const;
  std::string ClassName(uint32_t id) const {
    return id < image_.classes.size() ? "c" + std::to_string(id) : std::to_string(id);
  }
  std::string MethodName(uint32_t index) const {
    return index < image_.methods.size() ? "m" + std::to_string(index) : std::to_string(index);
  }
  std::string StringName(int32_t k) const {
    return k >= 0 && size_t(k) < image_.strings.size() ? "s" + std::to_string(k)
                                                       : std::to_string(k);
  }

  const ImageDef& image_;
  std::ostringstream& out_;
  const vm::Symbols* symbols_;
  const bool extended_;
  const vm::NumberModel numbers_;
  const std::array<vm::OpInfo, 256>& table_;  // the opcode table of the image's number model
  std::set<size_t> labels_;                   // positions in the current method that a label marks
};

void Printer::Image(const std::vector<size_t>& trailing_zeros) {
  out_ << "; Zorvik program image\n";
  if (extended_) {
    out_ << ".extended\n.heap " << image_.heap_bytes;
  } else if (numbers_ == vm::NumberModel::kJava) {
    out_ << ".numbers java";
  } else if (vm::OriginOf(image_.magic.data(), image_.magic.size()) == vm::ImageOrigin::kJava) {
    // Built from Java: the mark goes back as the directive that alone writes it (with other
    // bytes after the mark than the converter's, the image comes out raw).
    out_ << ".origin java";
  } else {
    out_ << ".magic";
    for (uint8_t b : image_.magic)
      out_ << ' ' << Hex(b, 2);
  }
  out_ << "\n.main " << MethodName(image_.main_method) << "\n.reserved "
       << int(image_.reserved_words) << "\n";
  // The Java section, in full: what the assembler would derive from the code is given anyway.
  const vm::JavaSection* java = image_.java ? &*image_.java : nullptr;
  if (java) {
    for (size_t i = 0; i < java->numbers.size(); i += 8) {
      out_ << ".number-words";
      for (size_t k = i; k < java->numbers.size() && k < i + 8; ++k)
        out_ << ' ' << Hex(java->numbers[k], 8);
      out_ << "\n";
    }
    out_ << ".statics " << java->static_references.count << RefsOf(java->static_references) << "\n";
    std::map<uint16_t, vm::CallSignature> natives(java->natives.begin(), java->natives.end());
    for (const auto& [reference, signature] : natives) {
      out_ << ".native " << (reference >> 8) << ':' << (reference & 0xFF)
           << " args=" << signature.references.count << RefsOf(signature.references)
           << " result=" << ResultName(signature.result);
      if (const std::string comment = NativeComment(reference); !comment.empty()) {
        out_ << " ; " << comment;
      }
      out_ << "\n";
    }
  }
  if (!image_.classes.empty()) out_ << "\n";
  for (size_t c = 0; c < image_.classes.size(); ++c) {
    if (symbols_ && !symbols_->ClassName(uint32_t(c)).empty()) {
      out_ << "; " << symbols_->ClassName(uint32_t(c)) << "\n";
    }
    out_ << ".class " << ClassName(uint32_t(c))
         << " super=" << ClassName(image_.classes[c].superclass)
         << " fields=" << int(image_.classes[c].field_count);
    if (java && c < java->field_references.size()) out_ << RefsOf(java->field_references[c]);
    out_ << "\n";
  }
  if (!image_.strings.empty()) out_ << "\n";
  for (size_t k = 0; k < image_.strings.size(); ++k) {
    out_ << ".string " << StringName(int32_t(k)) << ' ' << asm_syntax::Quote(image_.strings[k])
         << "\n";
  }
  for (const InterfaceGroup& g : image_.groups) {
    out_ << "\n.group";
    if (g.tag != 0) out_ << " tag=" << Hex(g.tag, 4);
    out_ << "\n";
    for (const InterfaceSubgroup& s : g.subgroups) {
      out_ << ".subgroup";
      if (s.tag != 0) out_ << " tag=" << Hex(s.tag, 4);
      out_ << "\n";
      for (const InterfaceEntry& e : s.entries) {
        out_ << ".entry " << Hex(e.key, 4) << ' ' << MethodName(e.method) << "\n";
      }
    }
  }
  for (size_t m = 0; m < image_.methods.size(); ++m)
    Method(m, trailing_zeros[m]);
}

std::string Printer::Target(size_t pos, int64_t offset) const {
  const int64_t target = int64_t(pos) + offset;
  if (target >= 0 && labels_.count(size_t(target))) return "L" + std::to_string(target);
  return std::to_string(offset);
}

void Printer::Method(size_t index, size_t trailing_zeros) {
  const MethodDef& m = image_.methods[index];
  out_ << "\n";
  if (symbols_ && !symbols_->MethodName(uint32_t(index)).empty()) {
    out_ << "; " << symbols_->MethodName(uint32_t(index));
    if (const std::string source = symbols_->SourceOf(uint32_t(index)); !source.empty()) {
      out_ << " (" << source << ")";
    }
    out_ << "\n";
  }
  out_ << ".method " << MethodName(uint32_t(index)) << " class=" << ClassName(m.class_id)
       << " id=" << int(m.id) << " args=" << int(m.args) << " locals=" << int(m.locals);
  if (image_.java && index < image_.java->methods.size()) {
    const vm::CallSignature& signature = image_.java->methods[index];
    out_ << " result=" << ResultName(signature.result) << RefsOf(signature.references);
  }
  if (m.flags == 1) {
    out_ << " clinit";
  } else if (m.flags != 0) {
    out_ << " flags=" << Hex(m.flags, 2);
  }
  if (m.spare != 0) out_ << " spare=" << int(m.spare);
  out_ << "\n";

  // Zero bytes after the code may complete its last instruction; the code ends at the first
  // instruction boundary at or after its read length.
  std::vector<uint8_t> bytes = m.code;
  bytes.resize(bytes.size() + trailing_zeros, 0);
  const std::span<const uint8_t> code(bytes);
  std::vector<Item> items;
  size_t pos = 0;
  while (pos < m.code.size()) {
    const size_t length = InstructionLength(code, pos, numbers_);
    items.push_back(Item{pos, length == 0 ? 1 : length, length == 0});
    pos += items.back().length;
  }
  const size_t end = pos;

  // A branch target gets a label when it is the start of an item or the end of the code.
  std::set<size_t> boundaries{end};
  for (const Item& item : items)
    boundaries.insert(item.pos);
  labels_.clear();
  auto mark = [&](size_t at, int64_t offset) {
    const int64_t target = int64_t(at) + offset;
    if (target >= 0 && boundaries.count(size_t(target))) labels_.insert(size_t(target));
  };
  for (const Item& item : items) {
    if (item.raw) continue;
    const OperandKind kind = table_[code[item.pos]].kind;
    if (kind == OperandKind::Branch) mark(item.pos, int16_t(Big(code, item.pos + 1, 2)));
    if (kind == OperandKind::Switch) {
      const size_t table = item.pos + 1 + (4 - item.pos % 4);
      for (size_t at = table; at < item.pos + item.length; at += at == table ? 12 : 4) {
        const uint32_t word = Big(code, at, 4);
        if (word <= 0xFFFF) mark(item.pos, word);
      }
    }
  }

  int line = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (labels_.count(items[i].pos)) out_ << "L" << items[i].pos << ":\n";
    if (symbols_) {
      const int l = symbols_->LineAt(uint32_t(index), uint32_t(items[i].pos));
      if (l > 0 && l != line) out_ << "    ; line " << l << "\n";
      line = l;
    }
    if (!items[i].raw) {
      Instruction(code, items[i]);
      continue;
    }
    out_ << "    .bytes";
    size_t count = 0;
    for (; i < items.size() && items[i].raw && count < kBytesPerLine; ++i, ++count) {
      if (count > 0 && labels_.count(items[i].pos)) break;
      out_ << ' ' << Hex(code[items[i].pos], 2);
    }
    --i;
    out_ << "\n";
  }
  if (labels_.count(end)) out_ << "L" << end << ":\n";
}

void Printer::Instruction(std::span<const uint8_t> code, const Item& item) {
  const size_t pos = item.pos;
  const vm::OpInfo& info = table_[code[pos]];
  out_ << "    " << info.mnemonic;
  auto u8 = [&](size_t i) { return uint32_t(code[pos + i]); };
  auto u16 = [&] { return Big(code, pos + 1, 2); };
  std::string comment;  // after the operands; the assembler reads past it
  switch (info.kind) {
    case OperandKind::None:
    case OperandKind::Unsupported:
      break;
    case OperandKind::S8:
      out_ << ' ' << int(int8_t(u8(1)));
      break;
    case OperandKind::Local:
      out_ << ' ' << u8(1);
      break;
    case OperandKind::LocalInc:
      out_ << ' ' << u8(1) << ' ' << int(int8_t(u8(2)));
      break;
    case OperandKind::S16:
    case OperandKind::Field:
      out_ << ' ' << int16_t(u16());
      break;
    case OperandKind::Static:
      out_ << ' ' << u16();
      break;
    case OperandKind::Str8:
      out_ << ' ' << StringName(int8_t(u8(1)));
      break;
    case OperandKind::Str16:
      out_ << ' ' << StringName(int32_t(u16()));
      break;
    case OperandKind::Branch:
      out_ << ' ' << Target(pos, int16_t(u16()));
      break;
    case OperandKind::Switch: {
      const size_t table = pos + 1 + (4 - pos % 4);
      out_ << ' ' << int32_t(Big(code, table + 4, 4));
      for (size_t at = table; at < pos + item.length; at += at == table ? 12 : 4) {
        const uint32_t word = Big(code, at, 4);
        out_ << ' ' << (word <= 0xFFFF ? Target(pos, word) : std::to_string(int32_t(word)));
      }
      break;
    }
    case OperandKind::Method: {
      const uint32_t v = u16();
      if (int8_t(v >> 8) >= 16) {
        out_ << " native " << (v >> 8) << ':' << (v & 0xFF);
        comment = NativeComment(uint16_t(v));
      } else {
        out_ << ' ' << (v < image_.methods.size() ? MethodName(v) : Hex(v, 4));
      }
      break;
    }
    case OperandKind::Interface:
      out_ << ' ' << Hex(u16(), 4) << ' ' << u8(3);
      if (u8(4) != 0) out_ << ' ' << u8(4);
      break;
    case OperandKind::Class:
    case OperandKind::ClassWord: {
      const uint32_t v = u16();
      if (extended_ && info.kind == OperandKind::Class && v >= 0x8010 &&
          (v & 0x7FFF) < image_.classes.size()) {
        out_ << ' ' << ClassName(v & 0x7FFF);  // a class past 15, named with the top bit set
      } else if ((v & 0xFF) == 0 && (v >> 8) < std::min<size_t>(image_.classes.size(), 16)) {
        out_ << ' ' << ClassName(v >> 8);
      } else if ((v & 0xFF) == 0 && int8_t(v >> 8) >= 16) {
        out_ << " native " << (v >> 8);
        comment = std::string(natives::NativeClassName(v >> 8));
      } else {
        out_ << ' ' << Hex(v, 4);
      }
      break;
    }
    case OperandKind::TextOrNumber: {
      // A number-table word keeps its index (bit 15 set), its word in the comment; a string is
      // named as with ldc.
      const uint32_t k = u16();
      if (!(k & vm::kNumberConstantBit)) {
        out_ << ' ' << StringName(int32_t(k));
        break;
      }
      out_ << ' ' << k;
      const uint32_t n = k & ~uint32_t{vm::kNumberConstantBit};
      if (image_.java && n < image_.java->numbers.size()) {
        comment = Hex(image_.java->numbers[n], 8);
      }
      break;
    }
    case OperandKind::NumberPair: {
      const uint32_t k = u16();
      out_ << ' ' << k;
      if (image_.java && size_t{k} + 2 <= image_.java->numbers.size()) {
        comment = Hex(image_.java->numbers[k + 1], 8) + Hex(image_.java->numbers[k], 8).substr(2);
      }
      break;
    }
    case OperandKind::TypedStatic:
    case OperandKind::TypedField: {
      out_ << ' ' << (u16() & vm::kFieldIndexMask);
      // Kind 3 names nothing: InstructionLength leaves such bytes to .bytes.
      static constexpr std::array<std::string_view, 3> kKinds = {"", " ref", " wide"};
      out_ << kKinds[(u16() >> vm::kFieldKindShift) % 3];
      break;
    }
    case OperandKind::ArrayType: {
      const std::string_view name = asm_syntax::ArrayTypeName(uint8_t(u8(1)));
      if (name.empty()) {
        out_ << ' ' << u8(1);
      } else {
        out_ << ' ' << name;
      }
      break;
    }
  }
  if (!comment.empty()) out_ << " ; " << comment;
  out_ << "\n";
}

std::string Raw(std::span<const uint8_t> bytes) {
  std::ostringstream out;
  out << "; Zorvik program image, not laid out as the assembler lays out images: its bytes as "
         "they are\n";
  if (bytes.size() >= 15) {
    auto u16 = [&](size_t at) { return uint32_t(bytes[at] | (bytes[at + 1] << 8)); };
    out << "; header: method count " << int(bytes[5]) << ", main method " << u16(6)
        << ", interface table at " << u16(8) << ", string table at " << u16(10)
        << ", method table at " << u16(12) << ", reserved words " << int(bytes[14]) << "\n";
  }
  out << ".raw-image\n";
  for (size_t at = 0; at < bytes.size(); at += kBytesPerLine) {
    out << ".bytes";
    for (size_t i = at; i < bytes.size() && i < at + kBytesPerLine; ++i) {
      out << ' ' << Hex(bytes[i], 2);
    }
    out << "  ; " << Hex(uint32_t(at), 4) << "\n";
  }
  return out.str();
}

}  // namespace

std::string Disassemble(std::span<const uint8_t> bytes, const vm::Symbols* symbols) {
  if (const auto read = ReadImage(bytes)) {
    std::ostringstream out;
    Printer(read->image, out, symbols).Image(read->trailing_zeros);
    try {
      if (Assemble(out.str()) == std::vector<uint8_t>(bytes.begin(), bytes.end())) {
        return out.str();
      }
    } catch (const AsmError&) {
      // Falls through to the raw form, which always assembles.
    }
  }
  return Raw(bytes);
}

}  // namespace tools
