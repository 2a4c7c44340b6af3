// The assembler. It reads the whole source first, so names of classes, methods and strings may be
// used before they are defined; then it lays out each method's code (labels get their positions,
// tableswitch its padding) and encodes it; tools::WriteImage lays out the image.
#include "asm/assembler.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "asm/syntax.h"
#include "image/image_writer.h"
#include "natives/native_table.h"
#include "vm/image.h"
#include "vm/java_section.h"
#include "vm/opcodes.h"

namespace tools {

// Turns assembler source into the bytes of an image. ReadLine files each source line under the
// method, class, string, group or patch it belongs to; once the text is used up, Run resolves the
// names, encodes the methods, derives the Java section where the image has Java's numbers, and
// passes an ImageDef to WriteImage. The order matters: Section reads the encoded code and the
// number table that encoding fills, and patches go onto the finished bytes. Errors in the source
// are thrown as AsmError, whose text leaves out the line prefix when the line is 0 or less.
AsmError::AsmError(int line, const std::string& message)
    : std::runtime_error(line > 0 ? "line " + std::to_string(line) + ": " + message : message),
      line_(line),
      message_(message) {}

namespace {

using asm_syntax::Token;
using vm::OperandKind;

// These two limits hold without .extended; with it, vm::ExtendedLimits takes their place.
constexpr size_t kMaxClasses = 16;
constexpr size_t kMaxMethods = 255;
// The bit that a bare clinit on a .method line adds to whatever flags= gives.
constexpr uint8_t kClassInitialiserFlag = 1;

// One line of a method body: an instruction, raw bytes, or a label.
struct CodeItem {
  enum class Kind : uint8_t { Instruction, Bytes, Label };
  Kind kind;
  int line;
  // Means something for Instruction items alone; labels and .bytes leave it 0.
  uint8_t opcode = 0;
  std::vector<Token> operands;  // of an instruction; the byte values of .bytes
  std::string label;
};

// A .class line kept whole until Run. Token 0 is the directive and token 1 the name, so its
// attributes are read from token 2 on. Keeping the tokens unresolved lets super= name a class that
// is defined further down.
struct PendingClass {
  int line;
  std::vector<Token> attributes;
};

// A .method line, with the same token layout as a .class line, and the code that follows it. New
// items go to the latest method, so a directive such as .string in the middle of a body does not
// end that body.
struct PendingMethod {
  int line;
  std::vector<Token> attributes;
  std::vector<CodeItem> items;
};

// An .entry line. The method may be defined later in the source, so both tokens stay unresolved
// until Run builds the groups.
struct PendingEntry {
  int line;
  Token key;
  Token method;
};

// Bytes to write over the finished image; the offset counts from the image's first byte, not from
// a method.
struct Patch {
  int line;
  int64_t offset;
  std::vector<uint8_t> bytes;
};

// Built once, on first use, by turning vm::kOpTable round. Opcodes without a mnemonic are left
// out, so source can write them only through .bytes. The map gives just the opcode; its operand
// kind and length come from Assembler::Table, which depends on the number model.
const std::unordered_map<std::string_view, uint8_t>& Mnemonics() {
  static const std::unordered_map<std::string_view, uint8_t> map = [] {
    std::unordered_map<std::string_view, uint8_t> m;
    for (size_t op = 0; op < vm::kOpTable.size(); ++op) {
      if (!vm::kOpTable[op].mnemonic.empty()) m[vm::kOpTable[op].mnemonic] = uint8_t(op);
    }
    return m;
  }();
  return map;
}

// Constants take the signed range of their field; numbers that name things (locals, fields,
// offsets, bytes) take both the signed and the unsigned range, so malformed operands can be
// written as well.
enum class Range : uint8_t { Signed, Any };

// Checks the range and returns the value unchanged; cutting it down to the field is left to the
// caller. For 8 bits, Any takes -128 to 255 and Signed -128 to 127, so under Any both -1 and 255
// end up as the byte 0xFF. The shifts need `bits` to be below 63; callers pass 8, 16 or 32.
int64_t Fit(int64_t value, int bits, int line, std::string_view what, Range range = Range::Any) {
  const int64_t low = -(int64_t{1} << (bits - 1));
  const int64_t high = (int64_t{1} << (range == Range::Signed ? bits - 1 : bits)) - 1;
  if (value < low || value > high) {
    throw AsmError(line, std::string(what) + " " + std::to_string(value) + " does not fit in " +
                             std::to_string(bits) + " bits (" + std::to_string(low) + " to " +
                             std::to_string(high) + ")");
  }
  return value;
}

// A quoted token is refused even if its text is all digits.
int64_t Number(const Token& token, int line, std::string_view what) {
  const auto value = token.quoted ? std::nullopt : asm_syntax::ParseNumber(token.text);
  if (!value)
    throw AsmError(line, std::string(what) + " must be a number, not '" + token.text + "'");
  return *value;
}

// A number constant of an image with Java's numbers: `int V`, `float V`, `long V` or `double V`.
// Floats and doubles are written as C writes them (1.5, -0.0, 1e-45, inf, nan, 0x1p-3); ints and
// longs in decimal or 0x hexadecimal, hexadecimal taking the unsigned range too.
std::optional<uint64_t> ParseInteger(std::string_view text, int bits) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // The size test keeps a bare `0x` out of this branch; it is then read as decimal, stops at the x
  // and is refused below.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  // The parse must use up the whole text. from_chars takes no sign for an unsigned type, so a
  // second sign, as in `--5`, is refused here too.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  const uint64_t signed_limit = uint64_t{1} << (bits - 1);
  // Shifting a 64-bit one by 64 is undefined, so the 64-bit limit is written out separately.
  const uint64_t unsigned_limit = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
  // For 32 bits: -2147483648 passes, 2147483648 does not, and 0x80000000 up to 0xFFFFFFFF pass
  // because they are hexadecimal. A negative number has the signed limit in either base.
  if (negative ? magnitude > signed_limit
               : magnitude > (base == 16 ? unsigned_limit : signed_limit - 1)) {
    return std::nullopt;
  }
  // Subtracting from zero wraps to two's complement in 64 bits, and the mask then keeps the low
  // 32: -1 becomes 0xFFFFFFFF.
  const uint64_t value = negative ? 0 - magnitude : magnitude;
  return bits == 64 ? value : value & unsigned_limit;
}

// Parses the whole text or gives nullopt. strtof and strtod skip leading white space by
// themselves, so that is refused first, and `end` shows whether anything was left over. A float
// goes through strtof directly, since going by way of double could round twice.
template <class F>
std::optional<F> ParseFloating(const std::string& text) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
  char* end = nullptr;
  const F value =
      std::is_same_v<F, float> ? std::strtof(text.c_str(), &end) : std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

// The words of a typed constant, low word first; nullopt for a type this instruction does not
// take (words: 1 for ldc_w, 2 for ldc2_w).
std::optional<std::vector<uint32_t>> ConstantWords(const std::string& type, const Token& value,
                                                   int words, int line) {
  // A type that does not match the word count, such as long for ldc_w, gives nullopt, and Encode
  // then reports the accepted forms. A type that does match but has a bad value throws here,
  // naming the value.
  const bool one = type == "int" || type == "float";
  const bool two = type == "long" || type == "double";
  if (!(words == 1 ? one : two)) return std::nullopt;
  const auto bad = [&]() -> AsmError {
    return AsmError(line, "'" + value.text + "' is not " + (type == "int" ? "an " : "a ") + type);
  };
  if (value.quoted) throw bad();
  uint64_t bits = 0;
  if (type == "int" || type == "long") {
    const auto v = ParseInteger(value.text, type == "int" ? 32 : 64);
    if (!v) throw bad();
    bits = *v;
  } else if (type == "float") {
    const auto v = ParseFloating<float>(value.text);
    if (!v) throw bad();
    // The constant is kept as its bit pattern, so -0.0 and 0.0 stay different: 1.5 becomes
    // 0x3FC00000.
    bits = std::bit_cast<uint32_t>(*v);
  } else {
    const auto v = ParseFloating<double>(value.text);
    if (!v) throw bad();
    bits = std::bit_cast<uint64_t>(*v);
  }
  if (words == 1) return std::vector<uint32_t>{uint32_t(bits)};
  // The long 0x100000002 gives the words 2 and 1.
  return std::vector<uint32_t>{uint32_t(bits), uint32_t(bits >> 32)};
}

// The kind a field or static operand names: none (one number word), int or float (the same),
// ref, or long, double or wide (two number words).
std::optional<vm::FieldKind> FieldKindNamed(std::string_view name) {
  if (name == "int" || name == "float") return vm::FieldKind::kNumber;
  if (name == "ref") return vm::FieldKind::kReference;
  if (name == "long" || name == "double" || name == "wide") return vm::FieldKind::kWide;
  return std::nullopt;
}

// `refs=I+J+...`: the word numbers that hold references, below `count`.
vm::BitList References(const Token& token, uint32_t count, int line) {
  // `refs=1+3` with a count of 4 sets bits 1 and 3. An empty list sets none, which is not the same
  // as leaving refs= out: Section then works the references out from the code.
  vm::BitList bits;
  bits.Resize(count);
  std::string_view rest = token.text;
  while (!rest.empty()) {
    const size_t plus = rest.find('+');
    const std::string item(rest.substr(0, plus));
    const auto n = asm_syntax::ParseNumber(item);
    if (!n || *n < 0 || uint64_t(*n) >= count) {
      throw AsmError(line,
                     "refs: '" + item + "' is not a word number below " + std::to_string(count));
    }
    bits.Set(uint32_t(*n));
    // Without a further plus this was the last item, and emptying `rest` ends the loop.
    rest.remove_prefix(plus == std::string_view::npos ? rest.size() : plus + 1);
  }
  return bits;
}

// `result=none|int|float|ref|long|double`.
vm::ResultKind ResultNamed(const Token& token, int line) {
  const std::string& t = token.text;
  if (t == "none") return vm::ResultKind::kNone;
  if (t == "int" || t == "float") return vm::ResultKind::kNumber;
  if (t == "ref") return vm::ResultKind::kReference;
  if (t == "long" || t == "double") return vm::ResultKind::kWide;
  throw AsmError(line, "result is none, int, float, ref, long or double, not '" + t + "'");
}

// Appends the low `bytes` bytes of the value, high byte first: 0x1234 in two bytes gives 12 34,
// and -2 gives FF FE. Higher bits are dropped without an error, so the range check has to come
// before the call.
void PutBig(std::vector<uint8_t>& out, int64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i)
    out.push_back(uint8_t(uint64_t(value) >> (8 * i)));
}

// key=value attributes of a directive; bare words (such as clinit) have an empty value.
class Attributes {
 public:
  // Reads tokens from `first` on, splitting each at its first '=', so a value may hold further
  // ones. A quoted token, a key outside `allowed` and a repeated key all throw; a misspelt
  // attribute is therefore an error rather than being ignored.
  Attributes(const std::vector<Token>& tokens, size_t first, int line,
             std::initializer_list<std::string_view> allowed)
      : line_(line) {
    for (size_t i = first; i < tokens.size(); ++i) {
      const std::string& text = tokens[i].text;
      const size_t eq = text.find('=');
      const std::string key = text.substr(0, eq);
      if (tokens[i].quoted || std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
        throw AsmError(line, "unexpected '" + text + "'");
      }
      if (values_.count(key)) throw AsmError(line, key + " given twice");
      values_[key] = Token{eq == std::string::npos ? "" : text.substr(eq + 1), false};
    }
  }
  bool Has(const std::string& key) const { return values_.count(key) != 0; }
  // Throws when the key is absent, which is what makes an attribute required: Run calls this
  // without asking Has first for a method's class, id, args and locals.
  const Token& Get(const std::string& key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) throw AsmError(line_, "missing " + key + "=");
    return it->second;
  }

 private:
  int line_;
  std::map<std::string, Token> values_;
};

// Holds the state of one assembly. Nothing is cleared between runs, so an object serves for a
// single Run, which is how Assemble uses it.
class Assembler {
 public:
  std::vector<uint8_t> Run(std::string_view source);

 private:
  void ReadLine(int line, std::string_view text);
  void Directive(int line, const std::vector<Token>& tokens);
  void Define(std::map<std::string, size_t>& names, const std::string& name, size_t index, int line,
              std::string_view what);

  int64_t Reference(const std::map<std::string, size_t>& names, const Token& token, int line,
                    std::string_view what) const;
  int64_t ClassRef(const Token& token, int line) const {
    return Reference(classes_by_name_, token, line, "class");
  }
  int64_t MethodRef(const Token& token, int line) const {
    return Reference(methods_by_name_, token, line, "method");
  }
  int64_t StringRef(const Token& token, int line) const {
    return Reference(strings_by_name_, token, line, "string");
  }

  std::vector<uint8_t> Code(const PendingMethod& method);
  void Encode(const CodeItem& item, size_t pos, const std::map<std::string, size_t>& labels,
              std::vector<uint8_t>& out);
  // Code measures and Encode writes with this same table; using different ones would put labels at
  // the wrong positions.
  const std::array<vm::OpInfo, 256>& Table() const { return vm::OpTableFor(numbers_); }
  // The Java section of an image with Java's numbers: what the directives say, and where they
  // say nothing what the code does.
  vm::JavaSection Section(const ImageDef& image) const;
  // The index of these words in the number table, added at its end unless they are there.
  size_t NumberIndex(const std::vector<uint32_t>& words);

  // Set by .raw-image. The output is then raw_bytes_ as it stands, without layout by WriteImage.
  bool raw_image_ = false;
  std::vector<uint8_t> raw_bytes_;
  std::optional<std::array<uint8_t, 5>> magic_;
  bool java_origin_ = false;  // .origin java: the header's first bytes are the converter's mark
  bool extended_ = false;     // .extended: the extended form of images built from Java
  std::optional<std::pair<int, uint32_t>> heap_;        // .heap: line and heap area size
  vm::NumberModel numbers_ = vm::NumberModel::kDevice;  // .numbers java: Java's numbers
  std::vector<uint32_t> number_table_;                  // what ldc_w and ldc2_w constants push
  std::optional<std::pair<int, std::vector<Token>>> statics_;  // .statics
  std::vector<std::pair<int, std::vector<Token>>> natives_;    // .native lines
  std::optional<std::pair<int, Token>> main_;
  std::optional<uint8_t> reserved_;
  std::vector<PendingClass> classes_;
  std::vector<PendingMethod> methods_;
  std::vector<std::string> strings_;
  // From a name to its index in the matching list, that is, the order of definition; the index is
  // the number written into the image. The maps are separate, so a class and a method may share a
  // name.
  std::map<std::string, size_t> classes_by_name_, methods_by_name_, strings_by_name_;
  std::vector<InterfaceGroup> groups_;
  // Kept in step with groups_ and their subgroups, one list for each, so Run can walk both with
  // the same indices.
  std::vector<std::vector<std::vector<PendingEntry>>> entries_;  // [group][subgroup]
  std::vector<Patch> patches_;
  bool seen_directive_ = false;
};

// The index is where the new element is going to be, so callers pass the list's size before they
// append to it. A string without a name skips this call but still takes up a number.
void Assembler::Define(std::map<std::string, size_t>& names, const std::string& name, size_t index,
                       int line, std::string_view what) {
  if (!asm_syntax::IsName(name)) {
    throw AsmError(line, "'" + name + "' is not a valid " + std::string(what) + " name");
  }
  if (!names.emplace(name, index).second) {
    throw AsmError(line, std::string(what) + " " + name + " defined twice");
  }
}

// A number is returned as given, without a check that such a class, method or string exists, so an
// image with dangling references can be written. The caller's Fit limits it to the field's width.
int64_t Assembler::Reference(const std::map<std::string, size_t>& names, const Token& token,
                             int line, std::string_view what) const {
  if (!token.quoted) {
    if (auto number = asm_syntax::ParseNumber(token.text)) return *number;
    const auto it = names.find(token.text);
    if (it != names.end()) return int64_t(it->second);
  }
  throw AsmError(line, "unknown " + std::string(what) + " '" + token.text + "'");
}

// Takes one line apart in a fixed order: comment, label, directive, then code. A label may share
// its line with an instruction or .bytes, or stand alone.
void Assembler::ReadLine(int line, std::string_view text) {
  text = text.substr(0, asm_syntax::CommentStart(text));
  std::vector<Token> tokens;
  try {
    tokens = asm_syntax::Tokenize(text);
  } catch (const std::invalid_argument& e) {
    throw AsmError(line, e.what());
  }
  if (tokens.empty()) return;

  std::string label;
  // A lone colon is too short to be a label and goes on to be reported as an unknown instruction.
  if (!tokens[0].quoted && tokens[0].text.size() > 1 && tokens[0].text.back() == ':') {
    label = tokens[0].text.substr(0, tokens[0].text.size() - 1);
    if (!asm_syntax::IsName(label)) throw AsmError(line, "'" + label + "' is not a valid label");
    tokens.erase(tokens.begin());
    if (methods_.empty()) throw AsmError(line, "label outside a method");
    // The label becomes an item of its own ahead of the line's code, so it gets the position of
    // whatever comes next.
    methods_.back().items.push_back(CodeItem{CodeItem::Kind::Label, line, 0, {}, label});
  }
  if (tokens.empty()) return;

  // .bytes starts with a dot but is part of a method's code, so it may carry a label and skips
  // Directive.
  if (!tokens[0].quoted && tokens[0].text.starts_with('.') && tokens[0].text != ".bytes") {
    if (!label.empty()) throw AsmError(line, "a label marks code, not " + tokens[0].text);
    Directive(line, tokens);
    return;
  }
  const bool bytes = tokens[0].text == ".bytes" && !tokens[0].quoted;
  // This comes before the test for a method, because a raw image has none.
  if (bytes && raw_image_) {
    for (size_t i = 1; i < tokens.size(); ++i) {
      raw_bytes_.push_back(uint8_t(Fit(Number(tokens[i], line, "byte"), 8, line, "byte")));
    }
    return;
  }
  if (methods_.empty()) {
    throw AsmError(line, bytes ? ".bytes outside a method (a raw image starts with .raw-image)"
                               : "instruction outside a method");
  }
  CodeItem item{bytes ? CodeItem::Kind::Bytes : CodeItem::Kind::Instruction, line, 0, {}, {}};
  if (!bytes) {
    const auto it = Mnemonics().find(tokens[0].text);
    if (tokens[0].quoted || it == Mnemonics().end()) {
      throw AsmError(line, "unknown instruction '" + tokens[0].text + "'");
    }
    item.opcode = it->second;
  }
  item.operands.assign(tokens.begin() + 1, tokens.end());
  methods_.back().items.push_back(std::move(item));
}

// Checks one directive and stores it. What depends on names or on the finished image is kept as
// tokens for Run, while clashes between header directives are reported at once.
void Assembler::Directive(int line, const std::vector<Token>& tokens) {
  const std::string& name = tokens[0].text;
  if (raw_image_) throw AsmError(line, "a raw image holds only .bytes lines, not " + name);
  if (name == ".raw-image") {
    if (seen_directive_ || !methods_.empty()) {
      throw AsmError(line, ".raw-image must come before everything else");
    }
    if (tokens.size() != 1) throw AsmError(line, ".raw-image takes no operands");
    raw_image_ = true;
    return;
  }
  seen_directive_ = true;
  // Counts operands without the directive itself, hence the minus one.
  auto need = [&](size_t low, size_t high) {
    if (tokens.size() - 1 < low || tokens.size() - 1 > high) {
      throw AsmError(line, name + " takes " +
                               (low == high ? std::to_string(low)
                                            : std::to_string(low) + " to " + std::to_string(high)) +
                               " operands");
    }
  };
  if (name == ".magic") {
    need(5, 5);
    if (magic_) throw AsmError(line, ".magic given twice");
    magic_.emplace();
    for (size_t i = 0; i < 5; ++i) {
      (*magic_)[i] = uint8_t(Fit(Number(tokens[i + 1], line, "byte"), 8, line, "byte"));
    }
    // The mark is written by .origin java alone, so a device image never carries it by chance.
    if (vm::OriginOf(magic_->data(), magic_->size()) == vm::ImageOrigin::kJava) {
      throw AsmError(line,
                     "the bytes 'Z' 'V' 'J' mark an image built from Java: write .origin java");
    }
    // .magic, .origin java and .numbers java exclude one another, and each tests for the others,
    // so a clash is found whichever comes first. .extended is covered here too, because it sets
    // numbers_.
    if (java_origin_) throw AsmError(line, ".origin java sets the header's first bytes");
    if (numbers_ == vm::NumberModel::kJava) {
      throw AsmError(line, ".numbers java sets the header's first bytes");
    }
  } else if (name == ".origin") {
    need(1, 1);
    if (tokens[1].quoted || (tokens[1].text != "java" && tokens[1].text != "device")) {
      throw AsmError(line, ".origin is java or device");
    }
    // `device` is accepted but changes nothing, here and under .numbers.
    if (tokens[1].text == "java") {
      if (magic_) throw AsmError(line, ".origin java sets the header's first bytes");
      if (numbers_ == vm::NumberModel::kJava) {
        throw AsmError(line, ".numbers java already makes an image built from Java");
      }
      java_origin_ = true;
    }
  } else if (name == ".numbers") {
    need(1, 1);
    if (tokens[1].quoted || (tokens[1].text != "java" && tokens[1].text != "device")) {
      throw AsmError(line, ".numbers is java or device");
    }
    if (!methods_.empty()) throw AsmError(line, ".numbers must come before the first method");
    if (tokens[1].text == "java") {
      if (magic_) throw AsmError(line, ".numbers java sets the header's first bytes");
      if (java_origin_) {
        throw AsmError(line, ".numbers java already makes an image built from Java");
      }
      numbers_ = vm::NumberModel::kJava;
    }
  } else if (name == ".extended") {
    need(0, 0);
    // The limits under .class and .method read extended_ as each line comes in, so it has to be
    // settled before the first of them.
    if (!methods_.empty() || classes_.size() > 0) {
      throw AsmError(line, ".extended must come before the first class and method");
    }
    if (magic_ || java_origin_) throw AsmError(line, ".extended sets the header's first bytes");
    extended_ = true;
    numbers_ = vm::NumberModel::kJava;  // the extended form is only ever made with them
  } else if (name == ".heap") {
    need(1, 1);
    if (heap_) throw AsmError(line, ".heap given twice");
    // Whether the image is extended is tested in Run, so .heap may stand above .extended. The line
    // is kept for that error.
    heap_.emplace(line, uint32_t(Fit(Number(tokens[1], line, "heap size"), 32, line, "heap size")));
  } else if (name == ".number-words") {
    // Tests the model as set so far, so .numbers java or .extended has to come earlier in the
    // source.
    if (numbers_ != vm::NumberModel::kJava) {
      throw AsmError(line, name + " is for an image with Java's numbers (.numbers java)");
    }
    // The number table's words in order, ahead of the constants the code adds.
    for (size_t i = 1; i < tokens.size(); ++i) {
      const auto word = tokens[i].quoted ? std::nullopt : ParseInteger(tokens[i].text, 32);
      if (!word) throw AsmError(line, "'" + tokens[i].text + "' is not a 32-bit word");
      number_table_.push_back(uint32_t(*word));
    }
  } else if (name == ".statics" || name == ".native") {
    if (numbers_ != vm::NumberModel::kJava) {
      throw AsmError(line, name + " is for an image with Java's numbers (.numbers java)");
    }
    // Section reads token 1 without a further test and relies on this one.
    if (tokens.size() < 2) throw AsmError(line, name + " needs a number");
    if (name == ".native") {
      natives_.emplace_back(line, tokens);
    } else {
      if (statics_) throw AsmError(line, ".statics given twice");
      statics_.emplace(line, tokens);
    }
  } else if (name == ".main") {
    need(1, 1);
    if (main_) throw AsmError(line, ".main given twice");
    main_.emplace(line, tokens[1]);
  } else if (name == ".reserved") {
    need(1, 1);
    if (reserved_) throw AsmError(line, ".reserved given twice");
    reserved_ = uint8_t(
        Fit(Number(tokens[1], line, "reserved word count"), 8, line, "reserved word count"));
  } else if (name == ".class") {
    if (tokens.size() < 2) throw AsmError(line, ".class needs a name");
    // Tested before adding, so the list may reach the limit but not pass it.
    if (classes_.size() == (extended_ ? vm::ExtendedLimits::kClasses : kMaxClasses)) {
      throw AsmError(line, extended_ ? "more than 1024 classes" : "more than 16 classes");
    }
    Define(classes_by_name_, tokens[1].text, classes_.size(), line, "class");
    classes_.push_back(PendingClass{line, tokens});
  } else if (name == ".method") {
    if (tokens.size() < 2) throw AsmError(line, ".method needs a name");
    if (methods_.size() == (extended_ ? vm::ExtendedLimits::kMethods : kMaxMethods)) {
      throw AsmError(line, extended_ ? "more than 4096 methods" : "more than 255 methods");
    }
    Define(methods_by_name_, tokens[1].text, methods_.size(), line, "method");
    methods_.push_back(PendingMethod{line, tokens, {}});
  } else if (name == ".string") {
    need(1, 2);
    if (!tokens.back().quoted) throw AsmError(line, ".string needs a text in double quotes");
    // Three tokens mean that a name stands before the text. An unnamed string can still be used by
    // its number.
    if (tokens.size() == 3)
      Define(strings_by_name_, tokens[1].text, strings_.size(), line, "string");
    strings_.push_back(tokens.back().text);
  } else if (name == ".group" || name == ".subgroup") {
    const Attributes attributes(tokens, 1, line, {"tag"});
    const uint16_t tag =
        attributes.Has("tag")
            ? uint16_t(Fit(Number(attributes.Get("tag"), line, "tag"), 16, line, "tag"))
            : 0;
    if (name == ".group") {
      groups_.push_back(InterfaceGroup{tag, {}});
      entries_.emplace_back();
    } else {
      if (groups_.empty()) throw AsmError(line, ".subgroup before any .group");
      groups_.back().subgroups.push_back(InterfaceSubgroup{tag, {}});
      entries_.back().emplace_back();
    }
  } else if (name == ".entry") {
    need(2, 2);
    // A new .group starts with no subgroups, so an .entry between .group and its first .subgroup
    // is refused instead of landing in the previous group.
    if (entries_.empty() || entries_.back().empty()) {
      throw AsmError(line, ".entry before any .subgroup");
    }
    entries_.back().back().push_back(PendingEntry{line, tokens[1], tokens[2]});
  } else if (name == ".patch") {
    if (tokens.size() < 3) throw AsmError(line, ".patch needs an offset and bytes");
    Patch patch{line, Number(tokens[1], line, "offset"), {}};
    // Only the sign can be tested now; the upper bound depends on the image's size, which Run
    // knows after layout.
    if (patch.offset < 0) throw AsmError(line, "negative offset");
    for (size_t i = 2; i < tokens.size(); ++i) {
      patch.bytes.push_back(uint8_t(Fit(Number(tokens[i], line, "byte"), 8, line, "byte")));
    }
    patches_.push_back(std::move(patch));
  } else {
    throw AsmError(line, "unknown directive " + name);
  }
}

// Finds the words as a run anywhere in the table, even inside another constant: after the long 7,
// stored as 7 and 0, the int 0 gets index 1. This is sound because the table has no boundaries
// between constants, and existing words keep their indices since new ones go at the end.
size_t Assembler::NumberIndex(const std::vector<uint32_t>& words) {
  const auto found =
      std::search(number_table_.begin(), number_table_.end(), words.begin(), words.end());
  if (found != number_table_.end()) return size_t(found - number_table_.begin());
  number_table_.insert(number_table_.end(), words.begin(), words.end());
  return number_table_.size() - words.size();
}

// Measures all items first, then encodes them. Encode is told each position and does not take it
// from the output, so the lengths counted here must equal the bytes it writes, or jumps would miss
// their labels. Positions count from the method's first byte.
std::vector<uint8_t> Assembler::Code(const PendingMethod& method) {
  // Labels first: every item's position follows from the lengths before it.
  std::map<std::string, size_t> labels;
  std::vector<size_t> positions;
  size_t pos = 0;
  for (const CodeItem& item : method.items) {
    positions.push_back(pos);
    switch (item.kind) {
      case CodeItem::Kind::Label:
        // A label takes no room, so several names may share a position. The map is local to this
        // call, so other methods can use the same label names.
        if (!labels.emplace(item.label, pos).second) {
          throw AsmError(item.line, "label " + item.label + " defined twice");
        }
        break;
      case CodeItem::Kind::Bytes:
        pos += item.operands.size();
        break;
      case CodeItem::Kind::Instruction: {
        const vm::OpInfo& info = Table()[item.opcode];
        if (info.kind == OperandKind::Switch) {
          // Padding: 4 - (position mod 4) bytes, 1 to 4; the default, low and high words; the
          // jump offsets (all operands after the first two).
          const size_t targets = item.operands.size() < 2 ? 0 : item.operands.size() - 2;
          // At position 5 with three targets: 1 opcode byte, 3 of padding, 12 for the three words
          // and 12 for the offsets make 28. The words then start at 9, one past a multiple of 4.
          pos += 1 + (4 - pos % 4) + 12 + 4 * targets;
        } else {
          pos += info.length;
        }
        break;
      }
    }
  }
  std::vector<uint8_t> code;
  // Encoding also adds number constants to number_table_, so their order follows the order of the
  // methods and of the code in them.
  for (size_t i = 0; i < method.items.size(); ++i)
    Encode(method.items[i], positions[i], labels, code);
  return code;
}

// Appends one item's bytes to `out`. `pos` is the item's start within the method; jump distances
// and the padding of tableswitch are worked out from it.
void Assembler::Encode(const CodeItem& item, size_t pos,
                       const std::map<std::string, size_t>& labels, std::vector<uint8_t>& out) {
  const int line = item.line;
  if (item.kind == CodeItem::Kind::Label) return;
  if (item.kind == CodeItem::Kind::Bytes) {
    for (const Token& t : item.operands)
      out.push_back(uint8_t(Fit(Number(t, line, "byte"), 8, line, "byte")));
    return;
  }
  const vm::OpInfo& info = Table()[item.opcode];
  const std::vector<Token>& ops = item.operands;
  const std::string mnemonic(info.mnemonic);
  auto need = [&](size_t count, std::string_view form) {
    if (ops.size() != count) throw AsmError(line, mnemonic + " takes " + std::string(form));
  };
  // A label's distance from this instruction, or a number given as the offset itself.
  auto target = [&](const Token& t) -> int64_t {
    // The distance runs from the opcode byte, not from the end of the instruction: a branch at 10
    // to a label at 4 gives -6.
    if (!t.quoted && asm_syntax::IsName(t.text)) {
      const auto it = labels.find(t.text);
      if (it == labels.end()) throw AsmError(line, "unknown label '" + t.text + "'");
      return int64_t(it->second) - int64_t(pos);
    }
    return Number(t, line, "branch target");
  };
  // `native C:M`, `native C`, a name or a number.
  auto native_or = [&](auto resolve, bool with_method) -> int64_t {
    // The unquoted word `native` is always taken as this keyword, so a class or method of that
    // name can be reached only by its number.
    if (!ops.empty() && ops[0].text == "native" && !ops[0].quoted) {
      need(2, with_method ? "native CLASS:METHOD" : "native CLASS");
      const std::string& text = ops[1].text;
      const size_t colon = text.find(':');
      // The colon must be there for a method and absent for a class, so one form cannot pass for
      // the other.
      if (with_method != (colon != std::string::npos)) {
        throw AsmError(line, "expected " + std::string(with_method ? "CLASS:METHOD" : "CLASS") +
                                 " after native, not '" + text + "'");
      }
      const int64_t cls =
          Fit(Number(Token{text.substr(0, colon)}, line, "native class"), 8, line, "native class");
      const int64_t method = with_method
                                 ? Fit(Number(Token{text.substr(colon + 1)}, line, "native method"),
                                       8, line, "native method")
                                 : 0;
      // The class goes in the high byte and the method in the low one: `native 16:3` gives 0x1003.
      // The masks turn an accepted -1 into 0xFF, and a class alone leaves the low byte 0.
      return ((cls & 0xFF) << 8) | (method & 0xFF);
    }
    need(1, "one operand");
    return resolve(ops[0]);
  };

  // Except for tableswitch, Code has counted info.length bytes for this instruction, so its case
  // below must append exactly the rest of them.
  out.push_back(item.opcode);
  switch (info.kind) {
    case OperandKind::None:
    case OperandKind::Unsupported:
      need(0, "no operands");
      break;
    case OperandKind::S8:
    case OperandKind::S16:
    case OperandKind::Local:
    case OperandKind::Static:
    case OperandKind::Field: {
      need(1, "one operand");
      // A constant is held to the signed range, while numbers of locals, statics and fields take
      // either: as an S8 constant 200 is refused, as a local it is accepted.
      const bool constant = info.kind == OperandKind::S8 || info.kind == OperandKind::S16;
      const int bits = info.kind == OperandKind::S8 || info.kind == OperandKind::Local ? 8 : 16;
      PutBig(out,
             Fit(Number(ops[0], line, constant ? "constant" : "operand"), bits, line,
                 constant ? "constant" : "operand", constant ? Range::Signed : Range::Any),
             bits / 8);
      break;
    }
    case OperandKind::Str8:
    case OperandKind::Str16: {
      need(1, "one string");
      // The short form reaches strings 0 to 255; a later one needs the Str16 instruction.
      const int bits = info.kind == OperandKind::Str8 ? 8 : 16;
      PutBig(out, Fit(StringRef(ops[0], line), bits, line, "string number"), bits / 8);
      break;
    }
    case OperandKind::TextOrNumber:
    case OperandKind::NumberPair: {
      // `int V` / `float V` (ldc_w), `long V` / `double V` (ldc2_w): a number-table constant;
      // otherwise a string (ldc_w) or a number-table index (ldc2_w).
      const int words = info.kind == OperandKind::TextOrNumber ? 1 : 2;
      const std::string form = words == 1 ? "a string, or int or float and a number"
                                          : "long or double and a number, or a table index";
      // Two operands mean a typed constant, which may add words to the number table. A single
      // operand leaves the table alone.
      if (ops.size() == 2) {
        const auto constant =
            ops[0].quoted ? std::nullopt : ConstantWords(ops[0].text, ops[1], words, line);
        if (!constant) throw AsmError(line, mnemonic + " takes " + form);
        const size_t index = NumberIndex(*constant);
        // With one word the index must stay below 0x8000, which leaves room for the marking bit
        // added below. With two words the second must still have an index of at most 0xFFFF, so
        // the first can be 0xFFFE at the highest.
        if (index + words > (words == 1 ? 0x8000u : 0x10000u)) {
          throw AsmError(line, "more number constants than " + mnemonic + " can reach");
        }
        PutBig(out, int64_t(index) | (words == 1 ? vm::kNumberConstantBit : 0), 2);
      } else {
        need(1, form);
        PutBig(out,
               words == 1 ? Fit(StringRef(ops[0], line), 16, line, "string number")
                          : Fit(Number(ops[0], line, "table index"), 16, line, "table index"),
               2);
      }
      break;
    }
    case OperandKind::TypedStatic:
    case OperandKind::TypedField: {
      // The word's number, then what it holds: ref, long/double/wide, or int/float (the default).
      if (ops.size() != 1 && ops.size() != 2) {
        throw AsmError(line, mnemonic + " takes a word number and int, float, ref, long or double");
      }
      const auto kind = ops.size() == 1 ? std::optional(vm::FieldKind::kNumber)
                        : ops[1].quoted ? std::nullopt
                                        : FieldKindNamed(ops[1].text);
      if (!kind) {
        throw AsmError(line, "'" + ops[1].text + "' is not int, float, ref, long or double");
      }
      const int64_t n = Number(ops[0], line, "operand");
      // Negative numbers are refused here, unlike for plain operands, because their high bits
      // would run into the kind stored above the index.
      if (n < 0 || n > vm::kFieldIndexMask) {
        throw AsmError(line, "word number " + std::to_string(n) + " does not fit in 14 bits");
      }
      // The shift binds tighter than the or, so the kind sits above the 14-bit index. Section
      // takes the two apart again with the same mask and shift.
      PutBig(out, n | int64_t(*kind) << vm::kFieldKindShift, 2);
      break;
    }
    case OperandKind::LocalInc:
      need(2, "a local and an increment");
      PutBig(out, Fit(Number(ops[0], line, "local"), 8, line, "local"), 1);
      PutBig(out, Fit(Number(ops[1], line, "increment"), 8, line, "increment", Range::Signed), 1);
      break;
    case OperandKind::Branch:
      need(1, "one label");
      PutBig(out, Fit(target(ops[0]), 16, line, "branch offset"), 2);
      break;
    case OperandKind::Switch: {
      if (ops.size() < 2) throw AsmError(line, "tableswitch takes LOW DEFAULT TARGET...");
      // The same padding formula as in Code, and the one Section uses to step over the table.
      out.insert(out.end(), 4 - pos % 4, 0);
      auto offset = [&](const Token& t) {
        const int64_t d = target(t);
        // The forward rule covers labels; an offset written as a number may be negative.
        if (asm_syntax::IsName(t.text) && d < 0) {
          throw AsmError(line, "tableswitch jumps only forwards, not back to " + t.text);
        }
        return Fit(d, 32, line, "tableswitch offset");
      };
      const int64_t low = Fit(Number(ops[0], line, "low"), 32, line, "low");
      PutBig(out, offset(ops[1]), 4);
      PutBig(out, low, 4);
      // The high value is not written in the source but follows from the number of targets: low 5
      // with three targets makes five operands, so 5 + 5 - 3 = 7. Without targets it is low - 1.
      PutBig(out, Fit(low + int64_t(ops.size()) - 3, 32, line, "high"), 4);
      for (size_t i = 2; i < ops.size(); ++i)
        PutBig(out, offset(ops[i]), 4);
      break;
    }
    case OperandKind::Method:
      PutBig(out,
             Fit(native_or([&](const Token& t) { return MethodRef(t, line); }, true), 16, line,
                 "method"),
             2);
      break;
    case OperandKind::Interface:
      if (ops.size() != 2 && ops.size() != 3) {
        throw AsmError(line, "invokeinterface takes KEY ARGUMENT-WORDS [SPARE]");
      }
      PutBig(out, Fit(Number(ops[0], line, "key"), 16, line, "key"), 2);
      PutBig(out, Fit(Number(ops[1], line, "argument words"), 8, line, "argument words"), 1);
      PutBig(out,
             ops.size() == 3 ? Fit(Number(ops[2], line, "spare byte"), 8, line, "spare byte") : 0,
             1);
      break;
    case OperandKind::Class:
    case OperandKind::ClassWord: {
      auto class_word = [&](const Token& t) {
        // A name puts the class number in the high byte, so class 3 gives 0x0300. A plain number
        // is the whole word as it is, not a class number to be shifted.
        if (!t.quoted && asm_syntax::IsName(t.text)) {
          const int64_t id = ClassRef(t, line);
          // An extended image's new names a class past 15 with the top bit set.
          if (extended_ && info.kind == OperandKind::Class && id >= 16) return id | 0x8000;
          // For a class number of 256 or more the shifted value no longer fits in 16 bits, and the
          // Fit below refuses it.
          return id << 8;
        }
        return Number(t, line, "class word");
      };
      PutBig(out, Fit(native_or(class_word, false), 16, line, "class word"), 2);
      break;
    }
    case OperandKind::ArrayType: {
      need(1, "one type");
      const auto named = ops[0].quoted ? std::nullopt : asm_syntax::ArrayTypeCode(ops[0].text);
      PutBig(out, named ? *named : Fit(Number(ops[0], line, "type code"), 8, line, "type code"), 1);
      break;
    }
  }
}

// Walks the encoded bytes of each method to infer kinds, then lets the directives replace what was
// inferred. It needs the methods already encoded, and image.classes and image.methods in the same
// order as classes_ and methods_. Bytes written with .bytes are read as instructions too.
vm::JavaSection Assembler::Section(const ImageDef& image) const {
  vm::JavaSection section;
  section.numbers = number_table_;
  // What the code does: the static words it reaches and their kinds, the field words it reaches
  // as references, the natives it calls, each method's returns and its arguments loaded as
  // references.
  uint32_t static_words = 0;
  vm::BitList static_refs;
  std::set<uint32_t> field_refs;
  std::map<uint16_t, int> natives_called;  // reference -> a line that calls it
  std::vector<vm::CallSignature> methods(image.methods.size());
  for (size_t m = 0; m < image.methods.size(); ++m) {
    const std::vector<uint8_t>& code = image.methods[m].code;
    // A count can be negative, since the image's counts are signed; it is treated as no arguments.
    const int args = std::max(0, int(image.methods[m].args));
    methods[m].references.Resize(uint32_t(args));
    bool returns = false;
    for (size_t pos = 0; pos < code.size();) {
      const vm::OpInfo& info = vm::kJavaOpTable[code[pos]];
      const auto op = vm::Op(code[pos]);
      // Read for each opcode but used only for kinds with a two-byte operand; near the end of the
      // code it is 0 so that nothing past the end is read.
      const uint32_t operand =
          pos + 2 < code.size() ? uint32_t(code[pos + 1] << 8 | code[pos + 2]) : 0;
      const uint32_t index = operand & vm::kFieldIndexMask;
      const auto kind = vm::FieldKind(operand >> vm::kFieldKindShift);
      if (info.kind == OperandKind::TypedStatic) {
        // A wide value takes two words: at index 4 it needs 6 static words, a single one needs 5.
        static_words = std::max(static_words, index + (kind == vm::FieldKind::kWide ? 2 : 1));
        if (kind == vm::FieldKind::kReference) static_refs.Set(index);
      } else if (info.kind == OperandKind::TypedField && kind == vm::FieldKind::kReference) {
        // The instruction gives a word number but no class, so the numbers are gathered for the
        // whole image.
        field_refs.insert(index);
      } else if (info.kind == OperandKind::Method && int8_t(operand >> 8) >= 16) {
        natives_called.emplace(uint16_t(operand), 0);
      }
      int loaded = -1;
      if (op == vm::Op::aload && pos + 1 < code.size()) loaded = code[pos + 1];
      if (op >= vm::Op::aload_0 && op <= vm::Op::aload_3) loaded = int(op) - int(vm::Op::aload_0);
      // Arguments fill the first local slots, so an aload of a slot below `args` marks that
      // argument as a reference. One such load anywhere in the method is enough.
      if (loaded >= 0 && loaded < args) methods[m].references.Set(uint32_t(loaded));
      // The first return instruction in code order settles the result, and later ones are not
      // looked at. A plain return ends the search too and leaves the default result; other
      // instructions set the flag back.
      if (!returns) {
        returns = true;
        if (op == vm::Op::ireturn || op == vm::Op::freturn) {
          methods[m].result = vm::ResultKind::kNumber;
        } else if (op == vm::Op::areturn) {
          methods[m].result = vm::ResultKind::kReference;
        } else if (op == vm::Op::lreturn || op == vm::Op::dreturn) {
          methods[m].result = vm::ResultKind::kWide;
        } else if (op != vm::Op::return_) {
          returns = false;
        }
      }
      if (info.kind == OperandKind::Switch) {
        const size_t table = pos + 1 + (4 - pos % 4);
        // The table's header is cut off by the end of the code, so the walk of this method stops
        // here.
        if (table + 12 > code.size()) break;
        auto word = [&](size_t at) {
          return int32_t(code[at] << 24 | code[at + 1] << 16 | code[at + 2] << 8 | code[at + 3]);
        };
        // Low is the second word of the table and high the third, as Encode writes them. There are
        // high - low + 1 offsets to step over; the max keeps a high below low from moving
        // backwards.
        pos = table + 12 + 4 * size_t(std::max(0, word(table + 8) - word(table + 4) + 1));
      } else {
        pos += info.length;
      }
    }
  }

  // What the directives say instead.
  if (statics_) {
    // .statics replaces both results of the walk: without refs= no static word counts as a
    // reference, even if the code uses one as such.
    const auto& [line, tokens] = *statics_;
    static_words = uint32_t(Fit(Number(tokens[1], line, "static word count"), 16, line,
                                "static word count", Range::Any));
    const Attributes attributes(tokens, 2, line, {"refs"});
    static_refs = attributes.Has("refs") ? References(attributes.Get("refs"), static_words, line)
                                         : vm::BitList{};
  }
  static_refs.Resize(static_words);
  section.static_references = static_refs;

  for (size_t c = 0; c < image.classes.size(); ++c) {
    const uint32_t fields = image.classes[c].field_count;
    const Attributes attributes(classes_[c].attributes, 2, classes_[c].line,
                                {"super", "fields", "refs"});
    vm::BitList bits;
    if (attributes.Has("refs")) {
      bits = References(attributes.Get("refs"), fields, classes_[c].line);
    } else {
      // Without refs=, a word used as a reference anywhere is marked in each class long enough to
      // have it: word 2 is marked in a class of three fields, not in one of two.
      for (const uint32_t f : field_refs) {
        if (f < fields) bits.Set(f);
      }
    }
    bits.Resize(fields);
    section.field_references.push_back(std::move(bits));
  }

  for (size_t m = 0; m < methods_.size(); ++m) {
    const PendingMethod& pending = methods_[m];
    const Attributes attributes(
        pending.attributes, 2, pending.line,
        {"class", "id", "args", "locals", "flags", "clinit", "spare", "result", "refs"});
    // result= and refs= replace the inferred values independently, so giving one keeps the other
    // as inferred. Word numbers in refs= must be below the method's argument count.
    if (attributes.Has("result"))
      methods[m].result = ResultNamed(attributes.Get("result"), pending.line);
    if (attributes.Has("refs")) {
      methods[m].references =
          References(attributes.Get("refs"), methods[m].references.count, pending.line);
    }
  }
  section.methods = std::move(methods);

  // Natives: each one called gets its row's words, the receiver and any text a reference and
  // no result beyond what the row pushes (a number); .native says otherwise.
  for (const auto& [reference, unused] : natives_called) {
    vm::CallSignature signature;
    // A native without a row still gets an entry, with an empty signature that a .native line can
    // fill in.
    if (const natives::NativeMethod* row = natives::FindNative(reference)) {
      signature.references.Resize(row->arg_words);
      if (row->arg_words > 0) signature.references.Set(0);
      std::string_view params = row->params;
      // Word 0 is the receiver, so parameters start at word 1, one word for each. With params
      // `text` and two argument words, both words are references. The loop ends when either the
      // list or the words run out.
      for (uint32_t word = 1; !params.empty() && word < row->arg_words; ++word) {
        const size_t comma = params.find(", ");
        if (params.substr(0, comma) == "text") signature.references.Set(word);
        params.remove_prefix(comma == std::string_view::npos ? params.size() : comma + 2);
      }
      signature.result = row->result_words ? vm::ResultKind::kNumber : vm::ResultKind::kNone;
    }
    section.natives[reference] = signature;
  }
  for (const auto& [line, tokens] : natives_) {
    const std::string& text = tokens[1].text;
    const size_t colon = text.find(':');
    if (colon == std::string::npos) throw AsmError(line, ".native takes CLASS:METHOD first");
    const int64_t cls =
        Fit(Number(Token{text.substr(0, colon)}, line, "native class"), 8, line, "native class");
    const int64_t method =
        Fit(Number(Token{text.substr(colon + 1)}, line, "native method"), 8, line, "native method");
    const uint16_t reference = uint16_t((cls & 0xFF) << 8 | (method & 0xFF));
    const Attributes attributes(tokens, 2, line, {"args", "refs", "result"});
    // Starts from the inferred signature if the code calls this native, or else from an empty one.
    // Attributes left out keep their value, and several .native lines for one native add up in
    // source order.
    vm::CallSignature& signature = section.natives[reference];
    // args= has to be applied first, because refs= is checked against the count it sets.
    if (attributes.Has("args")) {
      signature.references.Resize(uint32_t(
          Fit(Number(attributes.Get("args"), line, "argument words"), 8, line, "argument words")));
    }
    if (attributes.Has("refs")) {
      signature.references = References(attributes.Get("refs"), signature.references.count, line);
    }
    if (attributes.Has("result")) signature.result = ResultNamed(attributes.Get("result"), line);
  }
  return section;
}

// Reads all lines before it resolves anything, then builds the ImageDef part by part, lays it out
// and patches it.
std::vector<uint8_t> Assembler::Run(std::string_view source) {
  int line = 0;
  while (!source.empty()) {
    ++line;
    const size_t end = source.find('\n');
    std::string_view text = source.substr(0, end);
    // Drops the carriage return of CRLF line ends, so it does not become part of the last token.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    ReadLine(line, text);
    source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
  }
  // No directive is accepted after .raw-image, so there is nothing else to build or patch.
  if (raw_image_) return raw_bytes_;

  ImageDef image;
  // Later assignments win, so the order counts: .extended sets numbers_ as well, and its header
  // must come last to replace that of .numbers java.
  if (magic_) image.magic = *magic_;
  if (java_origin_) image.magic = kJavaImageHeader;
  if (numbers_ == vm::NumberModel::kJava) image.magic = kJavaNumbersImageHeader;
  if (extended_) image.magic = kJavaExtendedImageHeader;
  if (heap_) {
    if (!extended_) throw AsmError(heap_->first, ".heap is for an extended image (.extended)");
    image.heap_bytes = heap_->second;
  }
  image.reserved_words = reserved_.value_or(0);
  if (main_) {
    image.main_method =
        uint16_t(Fit(MethodRef(main_->second, main_->first), 16, main_->first, "main method"));
  } else if (const auto it = methods_by_name_.find("main"); it != methods_by_name_.end()) {
    // Reached only without .main. With neither .main nor a method called main, the ImageDef keeps
    // its default main method.
    image.main_method = uint16_t(it->second);
  }
  for (const PendingClass& c : classes_) {
    const Attributes attributes(c.attributes, 2, c.line, {"super", "fields", "refs"});
    // Tested here and not at the .class line, because .numbers java may still follow a class.
    if (attributes.Has("refs") && numbers_ != vm::NumberModel::kJava) {
      throw AsmError(c.line, "refs= is for an image with Java's numbers (.numbers java)");
    }
    ClassDef def;
    if (attributes.Has("super")) {
      // By now every class is known, so the superclass may be one defined further down.
      def.superclass = uint16_t(
          Fit(ClassRef(attributes.Get("super"), c.line), extended_ ? 16 : 8, c.line, "superclass"));
    }
    if (attributes.Has("fields")) {
      def.field_count = uint16_t(Fit(Number(attributes.Get("fields"), c.line, "field count"),
                                     extended_ ? 16 : 8, c.line, "field count"));
    }
    image.classes.push_back(def);
  }
  for (const PendingMethod& m : methods_) {
    const Attributes attributes(
        m.attributes, 2, m.line,
        {"class", "id", "args", "locals", "flags", "clinit", "spare", "result", "refs"});
    if ((attributes.Has("result") || attributes.Has("refs")) &&
        numbers_ != vm::NumberModel::kJava) {
      throw AsmError(m.line, "result= and refs= are for an image with Java's numbers");
    }
    auto byte = [&](const char* key, std::string_view what) {
      return uint8_t(Fit(Number(attributes.Get(key), m.line, what), 8, m.line, what));
    };
    MethodDef def;
    // The extended form's fields are 16-bit and its counts unsigned; the device's are bytes,
    // its counts signed.
    auto field = [&](const char* key, std::string_view what) {
      return uint16_t(
          Fit(Number(attributes.Get(key), m.line, what), extended_ ? 16 : 8, m.line, what));
    };
    def.class_id = uint16_t(
        Fit(ClassRef(attributes.Get("class"), m.line), extended_ ? 16 : 8, m.line, "class"));
    def.id = field("id", "method id");
    def.args = extended_ ? int16_t(field("args", "argument count"))
                         : int8_t(byte("args", "argument count"));
    def.locals =
        extended_ ? int16_t(field("locals", "local count")) : int8_t(byte("locals", "local count"));
    if (attributes.Has("flags")) def.flags = byte("flags", "flags");
    // Added to the bits of flags=, so both may be given on the same line.
    if (attributes.Has("clinit")) def.flags |= kClassInitialiserFlag;
    if (attributes.Has("spare")) def.spare = byte("spare", "spare byte");
    // Must happen before Section is called, which reads this code and the number constants that
    // encoding it adds.
    def.code = Code(m);
    image.methods.push_back(std::move(def));
  }
  image.strings = strings_;
  image.groups = groups_;
  for (size_t g = 0; g < groups_.size(); ++g) {
    for (size_t s = 0; s < groups_[g].subgroups.size(); ++s) {
      for (const PendingEntry& e : entries_[g][s]) {
        // The groups were copied with empty subgroups; the entries are filled in now that method
        // names can be resolved.
        image.groups[g].subgroups[s].entries.push_back(
            InterfaceEntry{uint16_t(Fit(Number(e.key, e.line, "key"), 16, e.line, "key")),
                           uint16_t(Fit(MethodRef(e.method, e.line), 16, e.line, "method"))});
      }
    }
  }

  // Runs after the last method is encoded, when the number table is complete.
  if (numbers_ == vm::NumberModel::kJava) image.java = Section(image);

  std::vector<uint8_t> bytes;
  try {
    bytes = WriteImage(image);
  } catch (const ImageError& e) {
    throw AsmError(0, std::string("the image cannot be laid out: ") + e.what());
  }
  for (const Patch& p : patches_) {
    // An offset equal to the size is allowed and appends to the image.
    if (size_t(p.offset) > bytes.size()) {
      throw AsmError(p.line, ".patch at " + std::to_string(p.offset) +
                                 " is beyond the end of the image (" +
                                 std::to_string(bytes.size()) + " bytes)");
    }
    // A patch may run past the end: four bytes at 98 of a 100-byte image make it 102 bytes long.
    // Patches apply in source order, so a later one can overwrite an earlier one or start where it
    // ended.
    if (p.offset + p.bytes.size() > bytes.size()) bytes.resize(p.offset + p.bytes.size());
    std::copy(p.bytes.begin(), p.bytes.end(), bytes.begin() + p.offset);
  }
  return bytes;
}

}  // namespace

// Uses a fresh Assembler for each call, so nothing carries over from one source to the next.
std::vector<uint8_t> Assemble(std::string_view source) {
  return Assembler().Run(source);
}

}  // namespace tools
