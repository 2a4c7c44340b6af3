// Method translation. The Java code is decoded into instructions, the reachable ones are found
// (handlers of InterruptedException are never reached: the runtime throws nothing), and each
// reachable instruction is rewritten into the code buffer, whose labels take care of every
// branch and switch offset that the rewriting moves.
#include "java/method_converter.h"

#include <algorithm>
#include <bit>
#include <map>
#include <set>
#include <string_view>

#include "java/code_buffer.h"
#include "java/constants.h"
#include "java/converter.h"
#include "java/jvm_opcodes.h"
#include "java/library.h"
#include "natives/java_regex.h"
#include "natives/native_table.h"

namespace tools::java {
namespace {

using vm::Op;

constexpr int kMaxLocals = 127;

// The natives that string buffers and failed casts are translated into: each append takes the
// text and the appended word and pushes the new text, charAt takes the text and the index and
// pushes the character, length takes the text and pushes its length, println takes the stream
// and the text.
constexpr uint16_t kTextAppendText = natives::NativeReference("ZvStringBuffer", "append(text)"),
                   kTextAppendInt = natives::NativeReference("ZvStringBuffer", "append(int)"),
                   kTextAppendChar = natives::NativeReference("ZvStringBuffer", "append(char)"),
                   kTextAppendFloat = natives::NativeReference("ZvStringBuffer", "append(float)"),
                   kTextCharAt = natives::NativeReference("ZvStringBuffer", "charAt(index)"),
                   kTextLength = natives::NativeReference("ZvStringBuffer", "length()"),
                   kTextAppendLong = natives::NativeReference("JavaNumbers", "append(long)"),
                   kTextAppendDouble = natives::NativeReference("JavaNumbers", "append(double)"),
                   kPrintLine = natives::NativeReference("ZvPrintStream", "println(text)");
// True when the reference's row takes and pushes these words.
constexpr bool Takes(uint16_t reference, int args, int results) {
  const int row = natives::NativeRow(reference);
  return row >= 0 && natives::kNativeMethods[row].arg_words == args &&
         natives::kNativeMethods[row].result_words == results;
}
// The natives behind the runtime library's intrinsics (JIntrinsics): what an object is, boxes,
// and String.format.
constexpr uint16_t kObjectKind = natives::NativeReference("JavaObjects", "kind()"),
                   kObjectIdentity = natives::NativeReference("JavaObjects", "identity()"),
                   kBox = natives::NativeReference("JavaObjects", "box(value)"),
                   kBoxWide = natives::NativeReference("JavaObjects", "box(long)"),
                   kFormat = natives::NativeReference("JavaObjects", "format(format, arguments)"),
                   kTextHash = natives::NativeReference("JavaObjects", "hash()"),
                   kTextEqual = natives::NativeReference("JavaObjects", "equal(text)"),
                   kTextCompare = natives::NativeReference("JavaObjects", "compare(text)");
static_assert(Takes(kObjectKind, 1, 1) && Takes(kObjectIdentity, 1, 1) && Takes(kBox, 2, 1) &&
              Takes(kBoxWide, 3, 1) && Takes(kFormat, 3, 1) && Takes(kTextHash, 1, 1) &&
              Takes(kTextEqual, 2, 1) && Takes(kTextCompare, 2, 1));
static_assert(Takes(kTextAppendText, 2, 1) && Takes(kTextAppendInt, 2, 1) &&
              Takes(kTextAppendChar, 2, 1) && Takes(kTextAppendFloat, 2, 1) &&
              Takes(kTextCharAt, 2, 1) && Takes(kTextLength, 1, 1) && Takes(kPrintLine, 2, 0) &&
              Takes(kThreadSleep, 2, 0) && Takes(kTextAppendLong, 3, 1) &&
              Takes(kTextAppendDouble, 3, 1));

// The argument words of a native the translation calls, 'r' a reference and 'n' a number word,
// deepest first, and its result.
vm::CallSignature Signature(std::string_view args, vm::ResultKind result) {
  vm::CallSignature s;
  for (size_t k = 0; k < args.size(); ++k) {
    if (args[k] == 'r') s.references.Set(static_cast<uint32_t>(k));
  }
  s.references.Resize(static_cast<uint32_t>(args.size()));
  s.result = result;
  return s;
}

struct Instruction {
  size_t offset = 0;
  size_t length = 0;
  JvmOp op = JvmOp::nop;
  std::vector<size_t> targets;  // branch or switch targets (Java offsets)
  bool falls_through = true;
};

class Decoder {
 public:
  explicit Decoder(const std::vector<uint8_t>& code) : code_(code) {}

  uint8_t U1(size_t at) const { return at < code_.size() ? code_[at] : Bad(); }
  uint16_t U2(size_t at) const { return static_cast<uint16_t>(U1(at) << 8 | U1(at + 1)); }
  int16_t S2(size_t at) const { return static_cast<int16_t>(U2(at)); }
  int32_t S4(size_t at) const {
    return static_cast<int32_t>(static_cast<uint32_t>(U2(at)) << 16 | U2(at + 2));
  }

  std::vector<Instruction> DecodeAll() const {
    std::vector<Instruction> out;
    for (size_t pc = 0; pc < code_.size();) {
      Instruction insn = DecodeAt(pc);
      pc += insn.length;
      out.push_back(std::move(insn));
    }
    return out;
  }

  // First word of a switch's table: opcode, padding to a multiple of 4.
  static size_t SwitchTable(size_t pc) { return (pc + 4) & ~size_t{3}; }

 private:
  [[noreturn]] static uint8_t Bad() { throw ClassFileError("code runs past its end"); }

  Instruction DecodeAt(size_t pc) const {
    Instruction insn;
    insn.offset = pc;
    const uint8_t byte = U1(pc);
    const JvmOpInfo& info = kJvmOpTable[byte];
    if (info.name.empty()) throw ClassFileError("unknown opcode " + std::to_string(byte));
    insn.op = static_cast<JvmOp>(byte);
    insn.falls_through = info.flow == JvmFlow::Next;
    const auto target = [&](long delta) {
      const long t = static_cast<long>(pc) + delta;
      if (t < 0 || t >= static_cast<long>(code_.size()))
        throw ClassFileError("branch outside the code");
      return static_cast<size_t>(t);
    };
    switch (info.operands) {
      case JvmOperands::Branch2:
        insn.targets.push_back(target(S2(pc + 1)));
        break;
      case JvmOperands::Branch4:
        insn.targets.push_back(target(S4(pc + 1)));
        break;
      case JvmOperands::TableSwitch: {
        const size_t t = SwitchTable(pc);
        const int64_t low = S4(t + 4), high = S4(t + 8);
        if (high < low || high - low > 65535) throw ClassFileError("bad tableswitch");
        insn.targets.push_back(target(S4(t)));
        for (int64_t k = 0; k <= high - low; ++k)
          insn.targets.push_back(target(S4(t + 12 + 4 * k)));
        insn.length = t + 12 + 4 * static_cast<size_t>(high - low + 1) - pc;
        break;
      }
      case JvmOperands::LookupSwitch: {
        const size_t t = SwitchTable(pc);
        const int32_t n = S4(t + 4);
        if (n < 0 || n > 65535) throw ClassFileError("bad lookupswitch");
        insn.targets.push_back(target(S4(t)));
        for (int32_t k = 0; k < n; ++k)
          insn.targets.push_back(target(S4(t + 12 + 8 * k)));
        insn.length = t + 8 + 8 * static_cast<size_t>(n) - pc;
        break;
      }
      case JvmOperands::Wide:
        // wide iinc widens the index and the increment; any other, the index.
        insn.length = U1(pc + 1) == static_cast<uint8_t>(JvmOp::iinc) ? 6 : 4;
        break;
      default:
        break;
    }
    if (insn.length == 0) insn.length = OperandLength(info.operands);
    if (pc + insn.length > code_.size()) Bad();
    return insn;
  }

  const std::vector<uint8_t>& code_;
};

// The runtime method a call of a library method becomes, if any: library rows (natives) come
// first; string buffers have their own translation.
std::optional<RuntimeTarget> RuntimeCallFor(const Program& program, const MemberRef& ref,
                                            JvmOp op) {
  if (program.FindClass(ref.owner) || IsBuilderClass(ref.owner) || HasLibraryRow(ref)) {
    return std::nullopt;
  }
  if (op == JvmOp::invokespecial && ref.owner == "java/lang/Object" && ref.name == "toString") {
    // super.toString() of a class whose superclass is Object: Java's default text.
    return program.Runtime("zorvik/rt/JObjects",
                           {ref.owner, "defaultText", "(Ljava/lang/Object;)Ljava/lang/String;"},
                           false);
  }
  if (!ref.owner.empty() && ref.owner[0] == '[') {
    // clone() of an array: a new array of its type with the elements copied.
    if (ref.name != "clone" || ref.owner.size() < 2) return std::nullopt;
    static constexpr std::pair<char, const char*> kClones[] = {
        {'L', "cloneReferences"}, {'[', "cloneReferences"}, {'I', "cloneInts"},
        {'J', "cloneLongs"},      {'D', "cloneDoubles"},    {'F', "cloneFloats"},
        {'C', "cloneChars"},      {'S', "cloneShorts"},     {'B', "cloneBytes"},
        {'Z', "cloneBooleans"}};
    const char* name = nullptr;
    for (const auto& [element, method] : kClones) {
      if (element == ref.owner[1]) name = method;
    }
    if (!name) return std::nullopt;
    return program.Runtime("zorvik/rt/JArrays", {ref.owner, name, "()Ljava/lang/Object;"}, true);
  }
  return program.Runtime(Program::RuntimeClassOf(ref.owner), ref, op != JvmOp::invokestatic);
}

// Boolean.TRUE and Boolean.FALSE: the runtime library's boxes, made by Boolean.valueOf.
std::optional<RuntimeTarget> BooleanConstant(const Program& program, const MemberRef& ref,
                                             JvmOp op) {
  if (op != JvmOp::getstatic || ref.owner != "java/lang/Boolean" ||
      (ref.name != "TRUE" && ref.name != "FALSE")) {
    return std::nullopt;
  }
  return program.Runtime("zorvik/rt/JBoolean", {ref.owner, "valueOf", "(Z)Ljava/lang/Boolean;"},
                         false);
}

// The string buffer operations translated inline, without the runtime library.
bool BuilderInline(const MemberRef& ref) {
  if (ref.name == "append") {
    // Appends of texts, numbers, chars and booleans; those of objects, buffers and character
    // arrays are the runtime library's.
    const size_t close = ref.descriptor.find(')');
    const std::string type = close == std::string::npos ? "" : ref.descriptor.substr(1, close - 1);
    return type == "Ljava/lang/String;" ||
           (type.size() == 1 && std::string_view("ICFZJD").find(type[0]) != std::string::npos);
  }
  return ref.name == "<init>" || ref.name == "toString" || ref.name == "length" ||
         ref.name == "charAt";
}

// `new` of a library class the runtime library makes (java.util.Random): its make() method.
std::optional<RuntimeTarget> RuntimeMakeFor(const Program& program, const std::string& name) {
  if (IsBuilderClass(name)) return std::nullopt;
  return program.Runtime(Program::RuntimeClassOf(name), {name, "make", "()Ljava/lang/Object;"},
                         false);
}

// The words a method's parameters take and the words its result takes, as the Java stack counts
// them; nothing for a malformed descriptor.
std::optional<std::pair<int, int>> DescriptorWords(const std::string& d) {
  if (d.empty() || d[0] != '(') return std::nullopt;
  int words = 0;
  size_t i = 1;
  while (i < d.size() && d[i] != ')') {
    const size_t start = i;
    while (i < d.size() && d[i] == '[')
      ++i;
    if (i < d.size() && d[i] == 'L') i = d.find(';', i);
    if (i == std::string::npos || i >= d.size()) return std::nullopt;
    words += i == start ? TypeWords(d[i]) : 1;
    ++i;
  }
  if (i + 1 >= d.size()) return std::nullopt;
  return std::pair{words, TypeWords(d[i + 1])};
}

// How many Java stack words an instruction takes and then leaves, for the instructions that may
// compute an operand of a string concatenation; nothing for any other (branches among them).
std::optional<std::pair<int, int>> StackEffect(const Decoder& decoder, const ClassFile& file,
                                               const Instruction& insn) {
  using Effect = std::pair<int, int>;
  const JvmOp op = insn.op;
  switch (op) {
    case JvmOp::getstatic:
    case JvmOp::getfield: {
      const MemberRef ref = file.Member(decoder.U2(insn.offset + 1));
      if (ref.descriptor.empty()) return std::nullopt;
      return Effect{op == JvmOp::getfield ? 1 : 0, TypeWords(ref.descriptor[0])};
    }
    case JvmOp::invokevirtual:
    case JvmOp::invokespecial:
    case JvmOp::invokestatic:
    case JvmOp::invokeinterface: {
      const MemberRef ref = file.Member(decoder.U2(insn.offset + 1));
      const auto words = DescriptorWords(ref.descriptor);
      if (!words) return std::nullopt;
      return Effect{words->first + (op == JvmOp::invokestatic ? 0 : 1), words->second};
    }
    default:
      break;
  }
  const JvmOpInfo& info = InfoOf(op);
  if (info.pops < 0 || info.pushes < 0) return std::nullopt;
  return Effect{info.pops, info.pushes};
}

class Translator : public LibraryContext {
 public:
  Translator(Program& program, const ProgramMethod& method)
      : program_(program),
        method_(method),
        file_(*(method.code_owner ? method.code_owner : method.owner)->file),
        java_(*method.info->code),
        decoder_(java_.code) {}

  TranslatedMethod Run() {
    insns_ = decoder_.DecodeAll();
    for (size_t k = 0; k < insns_.size(); ++k)
      index_[insns_[k].offset] = k;
    if (method_.arg_words > kMaxLocals) Stop("more than 127 argument words");
    CheckHandlers();
    FindAssertions();
    MarkReachable();
    FindConcatenations();
    labels_.resize(insns_.size());
    for (auto& l : labels_)
      l = code_.NewLabel();
    locals_ = java_.max_locals;
    const MethodInfo& info = *method_.info;
    if (info.name == "main" && info.descriptor == "([Ljava/lang/String;)V") {
      // No command line reaches a program: args is null rather than whatever word the stack
      // held there.
      code_.Emit(Op::aconst_null);
      code_.Emit(Op::astore_0);
    }
    TranslatedMethod out;
    int line = -1;
    for (current_ = 0; current_ < insns_.size(); ++current_) {
      if (!reachable_[current_]) continue;
      code_.Bind(labels_[current_]);
      if (const int l = ClassFile::LineAt(java_, insns_[current_].offset); l > 0 && l != line) {
        out.lines.emplace_back(static_cast<uint32_t>(code_.Size()), l);
        line = l;
      }
      if (!Step()) break;
    }
    if (!refusals_.empty()) throw RefusedConstruct(std::move(refusals_));
    if (abandoned_) throw AbandonedMethod{};
    if (locals_ > kMaxLocals) Stop("more than 127 local words");
    try {
      out.code = code_.Finish();
    } catch (const CodeError& e) {
      current_ = 0;
      Stop(e.what());
    }
    out.locals = std::max(locals_, method_.arg_words);
    return out;
  }

  CodeBuffer& Code() override { return code_; }
  int StringNumber(const std::u32string& text) override {
    return program_.StringNumber(Here(), text);
  }
  bool NextIsPop() override { return FollowingOp() == JvmOp::pop; }
  void UseNative(uint16_t reference, const vm::CallSignature& signature) override {
    program_.UseNative(Here(), reference, signature);
  }
  void SkipNext() override { reachable_[current_ + 1] = false; }
  [[noreturn]] void Fail(const std::string& what) override { Stop(what); }

 private:
  [[noreturn]] void Stop(const std::string& what) const { Refuse(Here(), what); }

  // Calls one of the natives the translation itself uses (texts, printing, sleeping).
  void CallNative(uint16_t reference) {
    using vm::ResultKind;
    vm::CallSignature s;
    if (reference == kTextAppendText) {
      s = Signature("rr", ResultKind::kReference);
    } else if (reference == kTextAppendInt || reference == kTextAppendChar ||
               reference == kTextAppendFloat) {
      s = Signature("rn", ResultKind::kReference);
    } else if (reference == kTextAppendLong || reference == kTextAppendDouble) {
      s = Signature("rnn", ResultKind::kReference);
    } else if (reference == kTextCharAt) {
      s = Signature("rn", ResultKind::kNumber);
    } else if (reference == kTextLength) {
      s = Signature("r", ResultKind::kNumber);
    } else if (reference == kPrintLine) {
      s = Signature("rr", ResultKind::kNone);
    } else if (reference == kThreadSleep) {
      s = Signature("nn", ResultKind::kNone);  // the first word is not read
    } else if (reference == kObjectKind || reference == kObjectIdentity || reference == kTextHash) {
      s = Signature("r", ResultKind::kNumber);
    } else if (reference == kTextEqual || reference == kTextCompare) {
      s = Signature("rr", ResultKind::kNumber);
    } else if (reference == kBox) {
      s = Signature("nn", ResultKind::kReference);
    } else if (reference == kBoxWide) {
      s = Signature("nnn", ResultKind::kReference);
    } else if (reference == kFormat) {
      s = Signature("rrr", ResultKind::kReference);
    } else {
      Stop("no signature for a native of the translation");
    }
    UseNative(reference, s);
    code_.EmitU16(Op::invokevirtual, reference);
  }

  Place Here() const {
    const size_t offset = current_ < insns_.size() ? insns_[current_].offset : 0;
    return Place{&file_, method_.info, ClassFile::LineAt(java_, offset)};
  }

  size_t IndexOf(size_t offset) const {
    auto it = index_.find(offset);
    if (it == index_.end()) throw ClassFileError("branch into the middle of an instruction");
    return it->second;
  }

  // Handlers are refused where their try starts, and the method is then checked from its first
  // instruction; each refused handler's code is checked too, from its entry, where the caught
  // exception is the one word on the stack (and what uses it follows from the refusal).
  void CheckHandlers() {
    for (const ExceptionHandler& h : java_.handlers) {
      // Nothing interrupts a thread, and an enum switch map's fields are always there.
      if (h.catch_type == "java/lang/InterruptedException" ||
          h.catch_type == "java/lang/NoSuchFieldError") {
        continue;
      }
      const size_t entry = IndexOf(h.handler);
      // A synchronized block brings a catch-all handler of its own; the block is refused at its
      // monitorenter, not at the handler.
      if (h.catch_type.empty() && ReleasesMonitor(entry)) continue;
      current_ = index_.count(h.start) ? index_[h.start] : 0;
      Record([&] {
        Stop(h.catch_type.empty() ? "try/finally is not supported"
                                  : "exceptions (try/catch) are not supported");
      });
      handler_entries_.push_back(entry);
      entry_stacks_[entry] = {true};
    }
    checking_ = !refusals_.empty();
  }

  // javac's handler that gives back a synchronized block's monitor: astore, aload, monitorexit.
  bool ReleasesMonitor(size_t entry) const {
    for (size_t k = entry; k < insns_.size() && k < entry + 3; ++k) {
      if (insns_[k].op == JvmOp::monitorexit) return true;
    }
    return false;
  }

  // Runs a step that may refuse, keeping its refusal; false when it refused.
  template <typename F>
  bool Record(F step) {
    try {
      step();
      return true;
    } catch (const RefusedConstruct& r) {
      refusals_.insert(refusals_.end(), r.refusals().begin(), r.refusals().end());
    }
    return false;
  }

  // Translates the current instruction. After a refusal the rest of the method is still read, as
  // a compiler reads on after an error, to list its other refused constructs; the code made from
  // then on is never kept. Each Java stack word and local tells whether it comes from a refused
  // construct: an instruction that takes one says nothing of its own, since it follows from that
  // refusal (calls on a refused class's object, uses of a refused call's result). False when the
  // rest of the method cannot be followed.
  bool Step() {
    const size_t k = current_;
    const Instruction& insn = insns_[k];
    if (checking_) {
      // The words on the stack where the instruction is reached by a branch or not at all from
      // the one before: those recorded by the branches seen so far, none refused otherwise.
      if (flows_to_ != k) stack_.clear();
      if (auto it = entry_stacks_.find(k); it != entry_stacks_.end()) Merge(stack_, it->second);
    }
    // Only a method being checked follows its words.
    std::optional<std::pair<int, int>> words;
    if (checking_) words = Words(insn);
    bool from_refused = false;
    if (words) {
      for (int w = 0; w < words->first && w < static_cast<int>(stack_.size()); ++w)
        from_refused = from_refused || stack_[stack_.size() - 1 - static_cast<size_t>(w)];
    }
    const bool next_reachable = k + 1 < insns_.size() && reachable_[k + 1];
    bool refused = true;
    try {
      try {
        Translate(insn);
        refused = false;
      } catch (const CodeError& e) {
        Stop(e.what());
      }
    } catch (const RefusedConstruct& r) {
      if (!from_refused)
        refusals_.insert(refusals_.end(), r.refusals().begin(), r.refusals().end());
    } catch (const AbandonedMethod&) {
      abandoned_ = true;  // a member of a refused class: that class's refusal says it
    }
    if (!refused && !checking_) return true;
    if (!checking_) {
      checking_ = true;
      stack_.clear();
      words = Words(insn);
    }
    if (!Follow(insn, words, refused)) return false;
    flows_to_ = insn.falls_through ? k + 1 : insns_.size();
    if (next_reachable && !reachable_[k + 1]) {
      // The next instruction was translated with this one (Thread.sleep after its time, a pop
      // after an append): its words move too.
      const Instruction& next = insns_[k + 1];
      if (!Follow(next, Words(next), false)) return false;
      flows_to_ = next.falls_through ? k + 2 : insns_.size();
    }
    return true;
  }

  // Two records of the stack at one place: a word is refused when it is on either path.
  static void Merge(std::vector<bool>& into, const std::vector<bool>& from) {
    if (into.size() < from.size()) into.insert(into.begin(), from.size() - into.size(), false);
    for (size_t w = 0; w < from.size(); ++w) {
      if (from[from.size() - 1 - w]) into[into.size() - 1 - w] = true;
    }
  }

  // The Java stack words an instruction takes and leaves (stack shuffles apart); nothing for one
  // whose words are not known.
  std::optional<std::pair<int, int>> Words(const Instruction& insn) const {
    using Effect = std::pair<int, int>;
    const JvmOp op = insn.op;
    const int n = static_cast<int>(op);
    if (auto local = LocalAccessOf(insn)) {
      return local->load ? Effect{0, local->words} : Effect{local->words, 0};
    }
    if ((op >= JvmOp::ifeq && op <= JvmOp::ifle) || op == JvmOp::ifnull || op == JvmOp::ifnonnull ||
        op == JvmOp::tableswitch || op == JvmOp::lookupswitch || op == JvmOp::athrow ||
        op == JvmOp::monitorenter || op == JvmOp::monitorexit) {
      return Effect{1, 0};
    }
    if (op >= JvmOp::if_icmpeq && op <= JvmOp::if_acmpne) return Effect{2, 0};
    if (op == JvmOp::goto_ || op == JvmOp::goto_w) return Effect{0, 0};
    if (op >= JvmOp::ireturn && op <= JvmOp::return_) {
      return Effect{op == JvmOp::return_                           ? 0
                    : op == JvmOp::lreturn || op == JvmOp::dreturn ? 2
                                                                   : 1,
                    0};
    }
    if (op >= JvmOp::iastore && op <= JvmOp::sastore) {
      return Effect{op == JvmOp::lastore || op == JvmOp::dastore ? 4 : 3, 0};
    }
    if (n >= static_cast<int>(JvmOp::pop) && n <= static_cast<int>(JvmOp::swap)) {
      return Effect{0, 0};  // shuffles: Follow moves the words
    }
    switch (op) {
      case JvmOp::putstatic:
      case JvmOp::putfield: {
        const MemberRef ref = file_.Member(decoder_.U2(insn.offset + 1));
        if (ref.descriptor.empty()) return std::nullopt;
        return Effect{TypeWords(ref.descriptor[0]) + (op == JvmOp::putfield ? 1 : 0), 0};
      }
      case JvmOp::invokedynamic: {
        const uint16_t index = decoder_.U2(insn.offset + 1);
        if (index == 0 || index >= file_.pool.size() ||
            file_.pool[index].tag != PoolTag::kInvokeDynamic) {
          return std::nullopt;
        }
        const PoolEntry& call = file_.Entry(file_.pool[index].b, PoolTag::kNameAndType);
        return DescriptorWords(file_.Utf8(call.b));
      }
      case JvmOp::multianewarray:
        return Effect{decoder_.U1(insn.offset + 3), 1};
      case JvmOp::wide:
        if (decoder_.U1(insn.offset + 1) == static_cast<uint8_t>(JvmOp::iinc)) return Effect{0, 0};
        return std::nullopt;
      default:
        return StackEffect(decoder_, file_, insn);
    }
  }

  // A load or store of a local: its index, its words, and which.
  struct LocalAccess {
    unsigned index = 0;
    int words = 1;
    bool load = true;
  };
  std::optional<LocalAccess> LocalAccessOf(const Instruction& insn) const {
    // The five forms of each come in the order int, long, float, double, reference.
    const auto words = [](int form) { return form == 1 || form == 3 ? 2 : 1; };
    const int n = static_cast<int>(insn.op);
    const auto in = [n](JvmOp first, int count) {
      return n >= static_cast<int>(first) && n < static_cast<int>(first) + count;
    };
    const auto from = [n](JvmOp first) { return n - static_cast<int>(first); };
    if (in(JvmOp::iload, 5))
      return LocalAccess{decoder_.U1(insn.offset + 1), words(from(JvmOp::iload)), true};
    if (in(JvmOp::iload_0, 20)) {
      const int k = from(JvmOp::iload_0);
      return LocalAccess{static_cast<unsigned>(k % 4), words(k / 4), true};
    }
    if (in(JvmOp::istore, 5))
      return LocalAccess{decoder_.U1(insn.offset + 1), words(from(JvmOp::istore)), false};
    if (in(JvmOp::istore_0, 20)) {
      const int k = from(JvmOp::istore_0);
      return LocalAccess{static_cast<unsigned>(k % 4), words(k / 4), false};
    }
    return std::nullopt;
  }

  // Moves the stack's words past an instruction: loads and stores carry a local's mark, casts
  // and shuffles keep their words', and what a refused instruction leaves is marked.
  bool Follow(const Instruction& insn, const std::optional<std::pair<int, int>>& words,
              bool refused) {
    if (!words) return false;
    const auto pad = [&](size_t needed) {
      if (stack_.size() < needed) stack_.insert(stack_.begin(), needed - stack_.size(), false);
    };
    const auto pop = [&](int count) {
      pad(static_cast<size_t>(count));
      stack_.resize(stack_.size() - static_cast<size_t>(count));
    };
    // The top `count` words copied below the `under` words beneath them.
    const auto dup = [&](size_t count, size_t under) {
      pad(count + under);
      const std::vector<bool> top(stack_.end() - static_cast<std::ptrdiff_t>(count), stack_.end());
      stack_.insert(stack_.end() - static_cast<std::ptrdiff_t>(count + under), top.begin(),
                    top.end());
    };
    if (auto local = LocalAccessOf(insn)) {
      for (unsigned w = 0; w < static_cast<unsigned>(local->words); ++w) {
        if (local->load) {
          stack_.push_back(refused_locals_.count(local->index + w) > 0);
        } else {
          pad(1);
          if (stack_.back()) {
            refused_locals_.insert(local->index + w);
          } else {
            refused_locals_.erase(local->index + w);
          }
          stack_.pop_back();
        }
      }
      return true;
    }
    switch (insn.op) {
      case JvmOp::pop:
        pop(1);
        break;
      case JvmOp::pop2:
        pop(2);
        break;
      case JvmOp::dup:
        dup(1, 0);
        break;
      case JvmOp::dup_x1:
        dup(1, 1);
        break;
      case JvmOp::dup_x2:
        dup(1, 2);
        break;
      case JvmOp::dup2:
        dup(2, 0);
        break;
      case JvmOp::dup2_x1:
        dup(2, 1);
        break;
      case JvmOp::dup2_x2:
        dup(2, 2);
        break;
      case JvmOp::swap:
        pad(2);
        stack_.swap(stack_[stack_.size() - 1], stack_[stack_.size() - 2]);
        break;
      case JvmOp::checkcast:
        pad(1);
        stack_.back() = stack_.back() || refused;
        break;
      default:
        pop(words->first);
        stack_.insert(stack_.end(), static_cast<size_t>(words->second), refused);
        break;
    }
    for (size_t target : insn.targets) {
      const size_t k = IndexOf(target);
      if (k > current_) Merge(entry_stacks_[k], stack_);
    }
    return true;
  }

  // Assertions are disabled, as the JVM runs programs by default: javac guards each with
  // `getstatic $assertionsDisabled; ifne past`, and that branch is always taken, so the check
  // and its AssertionError are never reached (and never converted).
  void FindAssertions() {
    for (size_t k = 0; k + 1 < insns_.size(); ++k) {
      if (insns_[k].op != JvmOp::getstatic || insns_[k + 1].op != JvmOp::ifne) continue;
      const MemberRef ref = file_.Member(decoder_.U2(insns_[k].offset + 1));
      if (ref.name != "$assertionsDisabled" || ref.descriptor != "Z") continue;
      insns_[k + 1].falls_through = false;
      assertion_skips_.insert(k + 1);
    }
  }

  // javac's `Main.class.desiredAssertionStatus()`, which sets $assertionsDisabled: false.
  bool AssertionStatus(uint16_t index) {
    if (index == 0 || index >= file_.pool.size() || file_.pool[index].tag != PoolTag::kClass) {
      return false;
    }
    const size_t next = current_ + 1;
    if (next >= insns_.size() || insns_[next].op != JvmOp::invokevirtual) return false;
    const MemberRef ref = file_.Member(decoder_.U2(insns_[next].offset + 1));
    if (ref.owner != "java/lang/Class" || ref.name != "desiredAssertionStatus") return false;
    code_.Emit(Op::iconst_0);
    SkipNext();
    return true;
  }

  void MarkReachable() {
    reachable_.assign(insns_.size(), false);
    is_target_.assign(insns_.size(), false);
    std::vector<size_t> work{0};
    for (size_t entry : handler_entries_) {
      is_target_[entry] = true;
      work.push_back(entry);
    }
    while (!work.empty()) {
      const size_t k = work.back();
      work.pop_back();
      if (reachable_[k]) continue;
      reachable_[k] = true;
      for (size_t t : insns_[k].targets) {
        const size_t i = IndexOf(t);
        is_target_[i] = true;
        work.push_back(i);
      }
      if (insns_[k].falls_through) {
        if (k + 1 >= insns_.size()) {
          current_ = k;
          Stop("code runs past its end");
        }
        work.push_back(k + 1);
      }
    }
  }

  CodeBuffer::Label LabelAt(size_t java_offset) { return labels_[IndexOf(java_offset)]; }

  // What an instruction of a string concatenation that is built without a buffer becomes.
  enum class Piece : uint8_t {
    kNone,       // not part of one: translated as usual
    kDrop,       // new, dup, toString: nothing (the text itself stands for the buffer)
    kEmpty,      // <init>(): the empty text
    kAppend,     // append: the native, straight on the text
    kFirst,      // the first append of a text onto the empty text, more appends to come: the
                 // appended text itself, once it is known not to be null
    kFirstSeen,  // the empty text and the first append of a string constant: nothing, the
                 // constant is the text
  };

  // javac makes `a + b + c` into new StringBuilder / dup / <init>() / append(a) / append(b) /
  // append(c) / toString(). When nothing between those instructions branches or touches the
  // buffer but the appends, the buffer needs no array: the text it holds can sit on the stack in
  // its place, each append replacing it with the new text. The scan follows how many Java stack
  // words lie above the buffer; an instruction that would reach it, a branch, a branch target or
  // an instruction it does not know ends the scan, and the buffer is made as an array.
  void FindConcatenations() {
    pieces_.assign(insns_.size(), Piece::kNone);
    for (size_t k = 0; k + 3 < insns_.size(); ++k) {
      if (insns_[k].op != JvmOp::new_ || !reachable_[k] ||
          !IsBuilderClass(file_.ClassName(decoder_.U2(insns_[k].offset + 1)))) {
        continue;
      }
      if (insns_[k + 1].op != JvmOp::dup || is_target_[k + 1] ||
          insns_[k + 2].op != JvmOp::invokespecial || is_target_[k + 2]) {
        continue;
      }
      const MemberRef init = file_.Member(decoder_.U2(insns_[k + 2].offset + 1));
      if (!IsBuilderClass(init.owner) || init.name != "<init>" || init.descriptor != "()V")
        continue;
      std::vector<size_t> appends;
      size_t end = 0;
      int above = 0;  // Java stack words above the buffer
      for (size_t j = k + 3; j < insns_.size() && end == 0; ++j) {
        const Instruction& insn = insns_[j];
        if (is_target_[j] || !reachable_[j] || !insn.targets.empty() || !insn.falls_through) break;
        if (insn.op == JvmOp::invokevirtual) {
          const MemberRef ref = file_.Member(decoder_.U2(insn.offset + 1));
          if (IsBuilderClass(ref.owner) && above == 0 && ref.name == "toString" &&
              ref.descriptor == "()Ljava/lang/String;") {
            end = j;
            break;
          }
          if (IsBuilderClass(ref.owner) && ref.name == "append" && ref.descriptor.size() > 2 &&
              ref.descriptor.back() == ';') {
            const std::string type = AppendedType(ref);
            if (InlineAppend(type) && above == TypeWords(type[0])) {
              appends.push_back(j);
              above = 0;
              continue;
            }
          }
        }
        const auto effect = StackEffect(decoder_, file_, insn);
        if (!effect || effect->first > above) break;
        above += effect->second - effect->first;
      }
      if (end == 0) continue;
      pieces_[k] = pieces_[k + 1] = pieces_[end] = Piece::kDrop;
      pieces_[k + 2] = Piece::kEmpty;
      for (size_t j : appends)
        pieces_[j] = Piece::kAppend;
      // The empty text and the first appended text make that text: a constant as it is, any
      // other text once tested for null. A lone append still makes a copy, since Java's
      // toString gives a new string.
      if (appends.size() < 2) continue;
      const MemberRef first = file_.Member(decoder_.U2(insns_[appends[0]].offset + 1));
      if (AppendedType(first) != "Ljava/lang/String;") continue;
      if (appends[0] == k + 4 && IsStringConstant(insns_[k + 3])) {
        pieces_[k + 2] = pieces_[appends[0]] = Piece::kFirstSeen;
      } else {
        pieces_[k + 2] = Piece::kDrop;
        pieces_[appends[0]] = Piece::kFirst;
      }
    }
  }

  // An ldc of a string.
  bool IsStringConstant(const Instruction& ldc) const {
    if (ldc.op != JvmOp::ldc && ldc.op != JvmOp::ldc_w) return false;
    const uint16_t index =
        ldc.op == JvmOp::ldc ? decoder_.U1(ldc.offset + 1) : decoder_.U2(ldc.offset + 1);
    return index != 0 && index < file_.pool.size() && file_.pool[index].tag == PoolTag::kString;
  }

  // The translation of a piece of a concatenation built without a buffer; false for any other
  // instruction.
  bool ConcatenationPiece(const Instruction& insn) {
    switch (pieces_[static_cast<size_t>(&insn - insns_.data())]) {
      case Piece::kNone:
        return false;
      case Piece::kDrop:
      case Piece::kFirstSeen:
        return true;
      case Piece::kEmpty:
        EmitStringConstant(code_, StringNumber(U""));
        return true;
      case Piece::kFirst: {
        // A null text is appended to the empty text as before, which fails as before.
        const CodeBuffer::Label known = code_.NewLabel();
        code_.Emit(Op::dup);
        code_.EmitBranch(Op::ifnonnull, known);
        EmitStringConstant(code_, StringNumber(U""));
        code_.Emit(Op::swap);
        CallNative(kTextAppendText);
        code_.Bind(known);
        return true;
      }
      case Piece::kAppend:
        CallNative(AppendNative(file_.Member(decoder_.U2(insn.offset + 1))));
        return true;
    }
    return false;
  }

  // javac tests a loop's condition at the top and jumps back to it from the bottom. When the test
  // is one or two plain loads and a compare that leaves the loop for the instruction after the
  // jump, the jump becomes a copy of the test, reversed, that goes straight back into the body:
  // one instruction less every round, as a hand-written loop has it.
  bool RepeatLoopTest(const Instruction& jump) {
    const size_t top = IndexOf(jump.targets[0]);
    if (top > current_) return false;
    size_t test = top;
    while (test < current_ && test - top < 3 && IsPlainLoad(insns_[test].op))
      ++test;
    const JvmOp op = insns_[test].op;
    const bool compare = op >= JvmOp::ifeq && op <= JvmOp::if_acmpne,
               null_test = op == JvmOp::ifnull || op == JvmOp::ifnonnull;
    if (test == top || !(compare || null_test)) return false;
    if (IndexOf(insns_[test].targets[0]) != current_ + 1) return false;
    for (size_t k = top; k < test; ++k)
      Translate(insns_[k]);
    // The tests come in pairs of opposites: ifeq/ifne, iflt/ifge, ... if_acmpeq/if_acmpne, and
    // ifnull/ifnonnull.
    const int number = static_cast<int>(op);
    const int first = static_cast<int>(compare ? JvmOp::ifeq : JvmOp::ifnull);
    const auto reversed = static_cast<JvmOp>((number - first) % 2 == 0 ? number + 1 : number - 1);
    code_.EmitBranch(SameVmOp(reversed), labels_[test + 1]);
    return true;
  }

  // Loads that read a local, a constant or an array's length: free to run twice.
  static bool IsPlainLoad(JvmOp op) {
    return (op >= JvmOp::iconst_m1 && op <= JvmOp::iconst_5) || op == JvmOp::bipush ||
           op == JvmOp::sipush || op == JvmOp::iload || op == JvmOp::aload ||
           (op >= JvmOp::iload_0 && op <= JvmOp::iload_3) ||
           (op >= JvmOp::aload_0 && op <= JvmOp::aload_3) || op == JvmOp::arraylength;
  }

  // The Java opcode of the instruction after the current one when it runs only after it (it is
  // reachable and no branch lands on it); nop otherwise, which no caller looks for.
  JvmOp FollowingOp() const {
    const size_t next = current_ + 1;
    if (next >= insns_.size() || is_target_[next] || !reachable_[next]) return JvmOp::nop;
    return insns_[next].op;
  }

  // A narrowed value stored at once into elements of that width loses the same bits again.
  bool StoredAtWidth(int bits) const {
    const JvmOp next = FollowingOp();
    return bits == 8 ? next == JvmOp::bastore : next == JvmOp::castore || next == JvmOp::sastore;
  }

  // A local instruction; a long or double one reaches the local after the index too.
  void Local(Op op, unsigned index) {
    const bool wide = op == Op::lload || op == Op::dload || op == Op::lstore || op == Op::dstore;
    if (index + (wide ? 1 : 0) > kMaxLocals) Stop("more than 127 local words");
    if (index <= 3 && (op == Op::iload || op == Op::istore)) {
      code_.Emit(
          static_cast<Op>(static_cast<int>(op == Op::iload ? Op::iload_0 : Op::istore_0) + index));
    } else {
      code_.EmitU8(op, static_cast<uint8_t>(index));
    }
  }

  void Constant(uint16_t index) {
    if (!AssertionStatus(index)) PushConstantOf(file_, index);
  }

  // A constant of a class's pool: an ldc, ldc_w or ldc2_w, or a static final that javac did not
  // fold.
  void PushConstantOf(const ClassFile& owner, uint16_t index) {
    if (index == 0 || index >= owner.pool.size()) throw ClassFileError("bad constant index");
    const PoolEntry& e = owner.pool[index];
    NumberTable& numbers = program_.numbers;
    switch (e.tag) {
      case PoolTag::kInteger:
        return EmitIntConstant(code_, numbers, static_cast<int32_t>(e.bits));
      case PoolTag::kFloat:
        return EmitFloatConstant(code_, numbers, std::bit_cast<float>(e.bits));
      case PoolTag::kLong:
        return EmitLongConstant(code_, numbers,
                                static_cast<int64_t>(uint64_t{e.bits} << 32 | e.low));
      case PoolTag::kDouble:
        return EmitDoubleConstant(code_, numbers,
                                  std::bit_cast<double>(uint64_t{e.bits} << 32 | e.low));
      case PoolTag::kString:
        return EmitStringConstant(
            code_, program_.StringNumber(Here(), owner.Entry(e.a, PoolTag::kUtf8).chars));
      default:
        Stop("class literals and method handles are not supported");
    }
  }

  // True when the next instruction, reached only from this one, calls Thread.sleep(long).
  bool SleepFollows() const {
    const size_t next = current_ + 1;
    if (next >= insns_.size() || is_target_[next] || !reachable_[next] ||
        insns_[next].op != JvmOp::invokestatic) {
      return false;
    }
    const MemberRef ref = file_.Member(decoder_.U2(insns_[next].offset + 1));
    return ref.owner == "java/lang/Thread" && ref.name == "sleep" && ref.descriptor == "(J)V";
  }

  // Thread.sleep's native takes an int below which lies one word it does not read. A time made
  // as a long right before the call (a constant, or an int widened) is made as that int.
  bool SleepOnInt(std::optional<int64_t> constant) {
    if (!SleepFollows()) return false;
    if (constant) {
      if (*constant < 0 || *constant > INT32_MAX) return false;
      EmitIntConstant(code_, program_.numbers, static_cast<int32_t>(*constant));
    }
    code_.Emit(Op::dup);
    CallNative(kThreadSleep);
    SkipNext();
    return true;
  }

  void Sleep() {
    code_.Emit(Op::l2i);
    code_.Emit(Op::dup);
    CallNative(kThreadSleep);
  }

  void Switch(const Instruction& insn) {
    const size_t t = Decoder::SwitchTable(insn.offset);
    const CodeBuffer::Label fallback = LabelAt(insn.targets[0]);
    std::map<int64_t, CodeBuffer::Label> cases;
    const auto add = [&](int64_t key, size_t target) {
      if (!cases.emplace(key, LabelAt(insn.targets[target])).second) {
        Stop("two case keys of a switch are the same number");
      }
    };
    if (insn.op == JvmOp::tableswitch) {
      const int64_t low = decoder_.S4(t + 4);
      for (size_t k = 1; k < insn.targets.size(); ++k)
        add(low + static_cast<int64_t>(k) - 1, k);
    } else {
      const int32_t n = decoder_.S4(t + 4);
      for (int32_t k = 0; k < n; ++k)
        add(decoder_.S4(t + 8 + 8 * k), static_cast<size_t>(k) + 1);
    }
    if (cases.empty()) {
      code_.Emit(Op::pop);
      code_.EmitBranch(Op::goto_, fallback);
      return;
    }
    const int64_t low = cases.begin()->first, high = cases.rbegin()->first;
    const int64_t span = high - low + 1;
    const bool dense = span <= 65536 && span <= 2 * static_cast<int64_t>(cases.size()) + 8;
    if (dense || (insn.op == JvmOp::tableswitch && span <= 65536)) {
      std::vector<CodeBuffer::Label> table(static_cast<size_t>(span), fallback);
      for (const auto& [key, label] : cases)
        table[static_cast<size_t>(key - low)] = label;
      // The runtime reads a table's bounds as unsigned 16-bit numbers: other keys are shifted.
      int32_t table_low = static_cast<int32_t>(low);
      if (low < 0 || high > 0xFFFF) {
        EmitIntConstant(code_, program_.numbers, static_cast<int32_t>(low));
        code_.Emit(Op::isub);
        table_low = 0;
      }
      code_.EmitTableSwitch(fallback, table_low, table);
      return;
    }
    // A sparse lookupswitch becomes a chain of compares against a scratch local.
    const int scratch = java_.max_locals;
    locals_ = std::max(locals_, scratch + 1);
    Local(Op::istore, static_cast<unsigned>(scratch));
    for (const auto& [key, label] : cases) {
      Local(Op::iload, static_cast<unsigned>(scratch));
      EmitIntConstant(code_, program_.numbers, static_cast<int32_t>(key));
      code_.EmitBranch(Op::if_icmpeq, label);
    }
    code_.EmitBranch(Op::goto_, fallback);
  }

  static std::string Dotted(std::string name) {
    std::replace(name.begin(), name.end(), '/', '.');
    return name;
  }

  // "the library method String.split(String) is not supported; use indexOf and substring"
  [[noreturn]] void UnsupportedMember(const MemberRef& ref, const char* kind) {
    std::string what;
    if (std::string_view(kind) == "field") {
      what = "the library field " + JavaClassName(ref.owner) + "." + ref.name;
    } else {
      what = std::string("the library ") + (ref.name == "<init>" ? "constructor " : "method ") +
             JavaMethodName(ref.owner, ref.name, ref.descriptor);
    }
    const std::string instead = AlternativeTo(ref);
    Stop(what + " is not supported" + (instead.empty() ? "" : "; " + instead));
  }

  // The operand: the field's first word in bits 0..13, its kind in bits 14 and 15.
  void EmitField(JvmOp op, int word, const std::string& descriptor) {
    const auto kind = static_cast<uint16_t>(FieldKindOf(descriptor));
    code_.EmitU16(SameVmOp(op), static_cast<uint16_t>(kind << 14 | word));
  }

  void Field(const Instruction& insn) {
    const MemberRef ref = file_.Member(decoder_.U2(insn.offset + 1));
    const bool is_static = insn.op == JvmOp::getstatic || insn.op == JvmOp::putstatic;
    if (!program_.FindClass(ref.owner)) {
      if (insn.op == JvmOp::getstatic && ref.owner == "java/lang/System" && ref.name == "out") {
        code_.Emit(Op::aconst_null);  // the print stream's natives print a null one's texts
        return;
      }
      if (auto boxed = BooleanConstant(program_, ref, insn.op)) {
        code_.Emit(ref.name == "TRUE" ? Op::iconst_1 : Op::iconst_0);
        code_.EmitU16(Op::invokestatic, static_cast<uint16_t>(RuntimeIndex(*boxed)));
        return;
      }
      if (insn.op == JvmOp::getstatic && ref.owner == "java/lang/System" && ref.name == "err") {
        // An image text as the receiver sends the print stream's texts to standard error.
        EmitStringConstant(code_, StringNumber(U"System.err"));
        return;
      }
      UnsupportedMember(ref, "field");
    }
    if (is_static) {
      const ClassFile* owner_file = nullptr;
      if (insn.op == JvmOp::getstatic) {
        if (const FieldInfo* f = program_.ConstantField(ref.owner, ref.name, &owner_file)) {
          // A constant that javac did not fold: pushed like an ldc of the owner's pool.
          PushConstantOf(*owner_file, *f->constant_value);
          return;
        }
      }
      const auto n = program_.StaticNumber(ref.owner, ref.name);
      if (!n) Stop("unknown static field " + JavaClassName(ref.owner) + "." + ref.name);
      EmitField(insn.op, *n, ref.descriptor);
    } else {
      const auto i = program_.FieldIndex(ref.owner, ref.name);
      if (!i) Stop("unknown field " + JavaClassName(ref.owner) + "." + ref.name);
      EmitField(insn.op, *i, ref.descriptor);
    }
  }

  void Invoke(const Instruction& insn) {
    const MemberRef ref = file_.Member(decoder_.U2(insn.offset + 1));
    if (ref.owner == kIntrinsics) return Intrinsic(ref);
    const ProgramClass* owner = program_.FindClass(ref.owner);
    if (ref.owner == "java/lang/Enum" || (owner && !owner->is_runtime && owner->is_enum) ||
        (owner && program_.IsEnum(ref.owner))) {
      if (EnumCall(ref)) return;
    }
    if (!owner) {
      if (IsBuilderClass(ref.owner)) {
        BuilderCall(ref);
        return;
      }
      if (auto target = RuntimeCallFor(program_, ref, insn.op)) {
        code_.EmitU16(Op::invokestatic, static_cast<uint16_t>(RuntimeIndex(*target)));
        const std::string& d = target->info->descriptor;
        if (ref.name == "<init>" && d.substr(d.find(')') + 1) != "V") {
          // A constructor that makes its value (new String(char[])): the value takes the place
          // of the object that new left.
          code_.Emit(Op::swap);
          code_.Emit(Op::pop);
        }
        return;
      }
    }
    if (insn.op == JvmOp::invokeinterface) {
      const auto key = program_.InterfaceKey(ref.name, ref.descriptor);
      if (!key || (!owner && ref.owner != "java/lang/Runnable")) UnsupportedMember(ref, "method");
      const int words = ParameterWords(Here(), ref.descriptor);
      code_.EmitInterfaceCall(*key, static_cast<uint8_t>(words));
      return;
    }
    if (owner) {
      const ProgramMethod* m = ref.name == "<init>"
                                   ? program_.FindMethod(ref.owner, ref.name, ref.descriptor)
                                   : program_.ResolveMethod(ref.owner, ref.name, ref.descriptor);
      if (m) {
        code_.EmitU16(SameVmOp(insn.op), static_cast<uint16_t>(m->index));
        return;
      }
      if (program_.TouchesRefused(ref.owner)) throw AbandonedMethod{};
      if (owner->is_library) UnsupportedMember(ref, "method");
      if (owner->is_interface)
        Stop("calling " + JavaMethodName(ref.owner, ref.name, ref.descriptor) +
             " through an interface class is not supported");
      UnsupportedMember({"java/lang/Object", ref.name, ref.descriptor, false}, "method");
    }
    if (ref.owner == "java/lang/Thread" && ref.name == "sleep" && ref.descriptor == "(J)V") {
      return Sleep();
    }
    CheckConstantPattern(ref);
    if (!EmitLibraryCall(ref, *this)) UnsupportedMember(ref, "method");
  }

  // A regular expression given as a constant is checked here, so that a pattern the runtime's
  // matcher leaves out is refused now rather than when the program runs. Patterns Java itself
  // refuses are left to fail at run time with Java's message, as they would on the JVM.
  void CheckConstantPattern(const MemberRef& ref) {
    if (ref.owner != "java/lang/String") return;
    int depth = 0;  // the pattern's depth among the arguments
    if (ref.name == "split" || ref.name == "matches") {
      depth = ref.descriptor == "(Ljava/lang/String;I)[Ljava/lang/String;" ? 1 : 0;
    } else if (ref.name == "replaceAll" || ref.name == "replaceFirst") {
      depth = 1;
    } else {
      return;
    }
    const std::optional<std::u32string> pattern = ConstantPushedAt(depth);
    if (!pattern) return;
    std::string latin1;
    for (const char32_t c : *pattern) {
      if (c > 0xFF) return;  // such a literal never matches 8-bit text; nothing to refuse
      latin1 += static_cast<char>(c);
    }
    const natives::RegexProblem problem = natives::JavaRegexProblem(latin1);
    if (problem.kind != natives::RegexProblem::Kind::kUnsupported) return;
    std::string shown;
    for (const char c : latin1)
      shown += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    Stop("the regular expression \"" + shown + "\" of " +
         JavaMethodName(ref.owner, ref.name, ref.descriptor) + ": " + problem.description);
  }

  // The string constant that the instructions just before the current one leave at `depth`
  // words below the top of the stack, when a short walk back finds it without a shuffle.
  std::optional<std::u32string> ConstantPushedAt(int depth) const {
    for (size_t k = current_; k-- > 0 && current_ - k <= 32;) {
      const Instruction& insn = insns_[k];
      if (insn.op >= JvmOp::pop && insn.op <= JvmOp::swap) return std::nullopt;
      const std::optional<std::pair<int, int>> words = Words(insn);
      if (!words || !insn.falls_through) return std::nullopt;
      if (words->second > depth) {
        if (words->second != 1 || !IsStringConstant(insn)) return std::nullopt;
        const uint16_t index =
            insn.op == JvmOp::ldc ? decoder_.U1(insn.offset + 1) : decoder_.U2(insn.offset + 1);
        return file_.Entry(file_.pool[index].a, PoolTag::kUtf8).chars;
      }
      depth += words->first - words->second;
    }
    return std::nullopt;
  }

  // The runtime library's calls that are not Java: natives that tell what an object is, make
  // boxes and format, and virtual calls of the program's toString() and of the class name.
  void Intrinsic(const MemberRef& ref) {
    if (ref.name == "toText" || ref.name == "className" || ref.name == "equalsOf" ||
        ref.name == "hashOf") {
      const int row = ref.name == "toText"     ? program_.to_text_method
                      : ref.name == "equalsOf" ? program_.equals_method
                      : ref.name == "hashOf"   ? program_.hash_method
                                               : program_.class_name_method;
      if (row < 0) Stop("the runtime's " + ref.name + " was not linked");
      code_.EmitU16(Op::invokevirtual, static_cast<uint16_t>(row));
    } else if (ref.name == "kind") {
      CallNative(kObjectKind);
    } else if (ref.name == "identity") {
      CallNative(kObjectIdentity);
    } else if (ref.name == "textHash") {
      CallNative(kTextHash);
    } else if (ref.name == "textEqual") {
      CallNative(kTextEqual);
    } else if (ref.name == "textCompare") {
      CallNative(kTextCompare);
    } else if (ref.name == "box") {
      CallNative(ParameterWords(Here(), ref.descriptor) == 2 ? kBox : kBoxWide);
    } else if (ref.name == "format") {
      // format, arguments -> "", format, arguments
      EmitStringConstant(code_, StringNumber(U""));
      code_.Emit(Op::dup_x2);
      code_.Emit(Op::pop);
      CallNative(kFormat);
    } else {
      Stop("unknown runtime intrinsic " + ref.name);
    }
  }

  // What java.lang.Enum gives an enum: the constructor's name and ordinal go into the two fields
  // every enum has first; name, toString, ordinal, compareTo and equals read them. False when the
  // call is to a method of the program (an override) or not one of these.
  bool EnumCall(const MemberRef& ref) {
    if (ref.name == "valueOf" && ref.descriptor == "(Ljava/lang/String;)L" + ref.owner + ";") {
      Stop("an enum's valueOf(String) is not supported; compare name() over values()");
    }
    if (ref.owner != "java/lang/Enum" &&
        program_.ResolveMethod(ref.owner, ref.name, ref.descriptor)) {
      return false;
    }
    const std::string& d = ref.descriptor;
    if (ref.name == "<init>" && d == "(Ljava/lang/String;I)V") {
      const unsigned scratch = Scratch(2);
      Local(Op::istore, scratch + 1);
      Local(Op::astore, scratch);
      code_.Emit(Op::dup);
      Local(Op::aload, scratch);
      EmitField(JvmOp::putfield, 0, "Ljava/lang/String;");
      Local(Op::iload, scratch + 1);
      EmitField(JvmOp::putfield, 1, "I");
      return true;
    }
    if ((ref.name == "name" || ref.name == "toString") && d == "()Ljava/lang/String;") {
      EmitField(JvmOp::getfield, 0, "Ljava/lang/String;");
      return true;
    }
    if (ref.name == "ordinal" && d == "()I") {
      EmitField(JvmOp::getfield, 1, "I");
      return true;
    }
    if (ref.name == "compareTo" && d == "(Ljava/lang/Enum;)I") {
      EmitField(JvmOp::getfield, 1, "I");
      code_.Emit(Op::swap);
      EmitField(JvmOp::getfield, 1, "I");
      code_.Emit(Op::swap);
      code_.Emit(Op::isub);
      return true;
    }
    if (ref.name == "equals" && d == "(Ljava/lang/Object;)Z") {
      const CodeBuffer::Label same = code_.NewLabel(), done = code_.NewLabel();
      code_.EmitBranch(Op::if_acmpeq, same);
      code_.Emit(Op::iconst_0);
      code_.EmitBranch(Op::goto_, done);
      code_.Bind(same);
      code_.Emit(Op::iconst_1);
      code_.Bind(done);
      return true;
    }
    return false;
  }

  int RuntimeIndex(const RuntimeTarget& target) {
    const ProgramMethod* m =
        program_.FindMethod(target.owner->file->name, target.info->name, target.info->descriptor);
    if (!m)
      Stop("the runtime method " + JavaClassName(target.owner->file->name) + "." +
           target.info->name + " was not linked");
    return m->index;
  }

  unsigned Scratch(int words) override {
    const int base = java_.max_locals;
    locals_ = std::max(locals_, base + words);
    return static_cast<unsigned>(base);
  }

  // The native an inline append calls, 0 for an append the runtime library makes. A boolean is
  // turned into its text here, so it is appended as one.
  uint16_t AppendNative(const MemberRef& ref) {
    const std::string type = AppendedType(ref);
    if (type == "Ljava/lang/String;") return kTextAppendText;
    if (type == "I") return kTextAppendInt;
    if (type == "C") return kTextAppendChar;
    if (type == "F") return kTextAppendFloat;
    if (type == "J") return kTextAppendLong;
    if (type == "D") return kTextAppendDouble;
    if (type != "Z") return 0;
    const CodeBuffer::Label is_false = code_.NewLabel(), done = code_.NewLabel();
    code_.EmitBranch(Op::ifeq, is_false);
    EmitStringConstant(code_, StringNumber(U"true"));
    code_.EmitBranch(Op::goto_, done);
    code_.Bind(is_false);
    EmitStringConstant(code_, StringNumber(U"false"));
    code_.Bind(done);
    return kTextAppendText;
  }

  // The types an append translates inline, each with a native of its own.
  static bool InlineAppend(const std::string& type) {
    return type == "Ljava/lang/String;" || type == "I" || type == "C" || type == "F" ||
           type == "Z" || type == "J" || type == "D";
  }

  static std::string AppendedType(const MemberRef& ref) {
    const size_t close = ref.descriptor.find(')');
    return close == std::string::npos ? "" : ref.descriptor.substr(1, close - 1);
  }

  // A string buffer is an array of one text, so that every name for it sees append's change.
  // append, toString, length and charAt work on that text inline; other operations call the
  // runtime's JStringBuilder (changes: the text it returns goes back into the array) or JString
  // (questions about the text).
  void BuilderCall(const MemberRef& ref) {
    const std::string& d = ref.descriptor;
    if (ref.name == "<init>") {
      if (d == "()V" || d == "(I)V") {
        if (d == "(I)V") code_.Emit(Op::pop);  // the capacity
        code_.Emit(Op::iconst_0);
        EmitStringConstant(code_, StringNumber(U""));
        code_.Emit(Op::aastore);
        return;
      }
      if (d == "(Ljava/lang/String;)V") {
        code_.Emit(Op::iconst_0);
        code_.Emit(Op::swap);
        code_.Emit(Op::aastore);
        return;
      }
    } else if (ref.name == "toString" && d == "()Ljava/lang/String;") {
      code_.Emit(Op::iconst_0);
      code_.Emit(Op::aaload);
      return;
    } else if (ref.name == "length" && d == "()I") {
      code_.Emit(Op::iconst_0);
      code_.Emit(Op::aaload);
      CallNative(kTextLength);
      return;
    } else if (ref.name == "charAt" && d == "(I)C") {
      code_.Emit(Op::swap);
      code_.Emit(Op::iconst_0);
      code_.Emit(Op::aaload);
      code_.Emit(Op::swap);
      CallNative(kTextCharAt);
      code_.EmitU16(Op::sipush, 0xFF);
      code_.Emit(Op::iand);
      return;
    } else if (ref.name == "append") {
      if (const uint16_t native = AppendNative(ref)) {
        const std::string type = AppendedType(ref);
        if (TypeWords(type[0]) == 2) {
          // The same with a long or double x of two words: they move as one with dup2_x1 and
          // pop2, and the text goes below them with dup_x2 and pop.
          code_.Emit(Op::dup2_x1);
          code_.Emit(Op::pop2);
          code_.Emit(Op::dup_x2);
          if (NextIsPop()) {
            SkipNext();
          } else {
            code_.Emit(Op::dup_x2);
          }
          code_.Emit(Op::iconst_0);
          code_.Emit(Op::aaload);
          code_.Emit(Op::dup_x2);
          code_.Emit(Op::pop);
          CallNative(native);
          code_.Emit(Op::iconst_0);
          code_.Emit(Op::swap);
          code_.Emit(Op::aastore);
          return;
        }
        // buffer, x -> x, buffer -> buffer, x, buffer [-> buffer, buffer, x, buffer]
        code_.Emit(Op::swap);
        code_.Emit(Op::dup_x1);
        if (NextIsPop()) {
          SkipNext();
        } else {
          code_.Emit(Op::dup_x1);
        }
        // -> ..., x, text -> ..., text, x -> ..., new text -> buffer[0] := new text
        code_.Emit(Op::iconst_0);
        code_.Emit(Op::aaload);
        code_.Emit(Op::swap);
        CallNative(native);
        code_.Emit(Op::iconst_0);
        code_.Emit(Op::swap);
        code_.Emit(Op::aastore);
        return;
      }
    }
    bool changes = true;
    auto target = program_.Runtime("zorvik/rt/JStringBuilder", ref, true);
    if (!target) {
      changes = false;
      target = program_.Runtime("zorvik/rt/JString", ref, true);
    }
    if (!target) UnsupportedMember(ref, "method");
    const int words = ParameterWords(Here(), target->info->descriptor) - 1;
    const unsigned scratch = Scratch(words);
    for (int k = words - 1; k >= 0; --k)
      Local(Op::astore, scratch + static_cast<unsigned>(k));
    const bool returns_buffer = !d.empty() && d.back() != 'V';
    bool keep = false;
    if (changes) {
      keep = returns_buffer;
      if (keep && NextIsPop()) {
        SkipNext();
        keep = false;
      }
      if (keep) code_.Emit(Op::dup);
      code_.Emit(Op::dup);
    }
    code_.Emit(Op::iconst_0);
    code_.Emit(Op::aaload);
    for (int k = 0; k < words; ++k)
      Local(Op::aload, scratch + static_cast<unsigned>(k));
    code_.EmitU16(Op::invokestatic, static_cast<uint16_t>(RuntimeIndex(*target)));
    if (changes) {
      code_.Emit(Op::iconst_0);
      code_.Emit(Op::swap);
      code_.Emit(Op::aastore);
    }
  }

  // Whether `obj` is an instance of a class: its class id (from the method every class gets when
  // a program tests or casts) picks a bit of the mask of the classes that qualify. Past 32
  // classes the mask has a word per 32 class ids, and id / 32 picks the word first.
  void EmitClassTest(const std::vector<uint32_t>& mask) {
    code_.EmitU16(Op::invokevirtual, static_cast<uint16_t>(program_.class_id_method));
    if (mask.size() <= 1) {
      EmitIntConstant(code_, program_.numbers, mask.empty() ? 0 : static_cast<int32_t>(mask[0]));
    } else {
      // id -> id, mask word: compare id / 32 with each word that has a bit set.
      const CodeBuffer::Label found = code_.NewLabel();
      code_.Emit(Op::dup);
      EmitIntConstant(code_, program_.numbers, 5);
      code_.Emit(Op::ishr);
      for (size_t w = 0; w < mask.size(); ++w) {
        if (mask[w] == 0) continue;
        const CodeBuffer::Label other = code_.NewLabel();
        code_.Emit(Op::dup);
        EmitIntConstant(code_, program_.numbers, static_cast<int32_t>(w));
        code_.EmitBranch(Op::if_icmpne, other);
        code_.Emit(Op::pop);
        EmitIntConstant(code_, program_.numbers, static_cast<int32_t>(mask[w]));
        code_.EmitBranch(Op::goto_, found);
        code_.Bind(other);
      }
      code_.Emit(Op::pop);
      code_.Emit(Op::iconst_0);
      code_.Bind(found);
    }
    // id, mask word: bit id % 32 (the shift takes the count's low 5 bits).
    code_.Emit(Op::swap);
    code_.Emit(Op::ishr);
    code_.Emit(Op::iconst_1);
    code_.Emit(Op::iand);
  }

  void InstanceOf(const std::string& target) {
    const ProgramClass* c = program_.FindClass(target);
    if (!c || c->is_runtime || program_.class_id_method < 0) {
      Stop("instanceof " + JavaClassName(target) +
           " is not supported; it tests the program's own classes and interfaces");
    }
    const CodeBuffer::Label is_null = code_.NewLabel(), done = code_.NewLabel();
    code_.Emit(Op::dup);
    code_.EmitBranch(Op::ifnull, is_null);
    if (c->is_library) {
      // A library type's test may meet a text or a box (an element of a collection), which has
      // no class id to ask: only objects are tested, anything else is not an instance.
      code_.Emit(Op::dup);
      CallNative(kObjectKind);
      code_.Emit(Op::iconst_2);  // JObjects.OBJECT
      code_.EmitBranch(Op::if_icmpne, is_null);
    }
    EmitClassTest(program_.InstanceMask(target));
    code_.EmitBranch(Op::goto_, done);
    code_.Bind(is_null);
    code_.Emit(Op::pop);
    code_.Emit(Op::iconst_0);
    code_.Bind(done);
  }

  // A cast to one of the program's classes is checked; a wrong one prints Java's message and
  // ends the program. Casts to library types check nothing.
  void CheckCast(const std::string& target) {
    const ProgramClass* c = program_.FindClass(target);
    // A library type may name texts and boxes too (Comparable), which have no class id.
    if (!c || c->is_runtime || c->is_library || program_.class_id_method < 0) return;
    const CodeBuffer::Label ok = code_.NewLabel();
    code_.Emit(Op::dup);
    code_.EmitBranch(Op::ifnull, ok);
    code_.Emit(Op::dup);
    EmitClassTest(program_.InstanceMask(target));
    code_.EmitBranch(Op::ifne, ok);
    code_.Emit(Op::dup);
    code_.EmitU16(Op::invokevirtual, static_cast<uint16_t>(program_.class_name_method));
    EmitStringConstant(code_, StringNumber(U"ClassCastException: class "));
    code_.Emit(Op::swap);
    CallNative(kTextAppendText);
    std::u32string tail = U" cannot be cast to class ";
    for (char ch : Dotted(target))
      tail.push_back(static_cast<unsigned char>(ch));
    EmitStringConstant(code_, StringNumber(tail));
    CallNative(kTextAppendText);
    code_.Emit(Op::aconst_null);
    code_.Emit(Op::swap);
    CallNative(kPrintLine);
    code_.Emit(Op::aconst_null);  // ends the program as an illegal reference
    code_.Emit(Op::arraylength);
    code_.Emit(Op::pop);  // never runs; the stack meets the other paths' at `ok` as it must
    code_.Bind(ok);
  }

  uint16_t ClassWord(const std::string& name, bool for_new) {
    if (const ProgramClass* c = program_.FindClass(name)) {
      if (c->is_interface) {
        if (for_new) Stop("cannot make an instance of interface " + JavaClassName(name));
        return 0;
      }
      // Class ids from 16 up are the native classes' in a class word: a new names a program
      // class past 15 with the top bit set (docs/java-images.md), and an array of one has no
      // class word, as an array of arrays has none.
      if (c->class_id >= 16 || c->class_id < 0) {
        // (An unlinked library class, only ever named by an array type, has no class id.)
        return for_new ? static_cast<uint16_t>(0x8000 | c->class_id) : 0;
      }
      return static_cast<uint16_t>(c->class_id << 8);
    }
    if (auto word = LibraryClassWord(name)) return *word;
    if (for_new) {
      const std::string instead = AlternativeToClass(name);
      Stop("the library class " + JavaClassName(name) + " is not supported" +
           (instead.empty() ? "" : "; " + instead));
    }
    return 0;  // arrays of arrays, and of library types without a native class
  }

  // The JVM's element type codes are the runtime's: 4 boolean and 8 byte take a byte, 5 char
  // and 9 short two, 6 float and 10 int four, 7 double and 11 long eight.
  void NewArray(uint8_t type) {
    if (type < 4 || type > 11) Stop("bad array type");
    code_.EmitU8(Op::newarray, type);
  }

  // new T[a][b] becomes a loop that fills an array of a references with arrays of b elements,
  // in four scratch locals: the two sizes, the outer array and the index.
  void MultiNewArray(const Instruction& insn) {
    const std::string type = file_.ClassName(decoder_.U2(insn.offset + 1));
    if (decoder_.U1(insn.offset + 3) != 2 || type.size() < 3 || type[0] != '[' || type[1] != '[') {
      Stop("arrays of more than two dimensions are not supported; make the rows in a loop");
    }
    const std::string row = type.substr(1);
    const unsigned rows = static_cast<unsigned>(java_.max_locals), columns = rows + 1,
                   outer = rows + 2, index = rows + 3;
    locals_ = std::max(locals_, static_cast<int>(index) + 1);
    Local(Op::istore, columns);
    Local(Op::istore, rows);
    Local(Op::iload, rows);
    code_.EmitU16(Op::anewarray, 0);
    code_.EmitU8(Op::astore, static_cast<uint8_t>(outer));
    code_.Emit(Op::iconst_0);
    Local(Op::istore, index);
    const CodeBuffer::Label loop = code_.NewLabel(), done = code_.NewLabel();
    code_.Bind(loop);
    Local(Op::iload, index);
    Local(Op::iload, rows);
    code_.EmitBranch(Op::if_icmpge, done);
    code_.EmitU8(Op::aload, static_cast<uint8_t>(outer));
    Local(Op::iload, index);
    Local(Op::iload, columns);
    static constexpr std::pair<char, uint8_t> kElement[] = {
        {'Z', 4}, {'C', 5}, {'F', 6}, {'D', 7}, {'B', 8}, {'S', 9}, {'I', 10}, {'J', 11}};
    if (row.size() == 2) {
      uint8_t code = 0;
      for (const auto& [c, t] : kElement) {
        if (c == row[1]) code = t;
      }
      NewArray(code);
    } else {
      const std::string element =
          row[1] == 'L' ? row.substr(2, row.size() - 3) : std::string(row.substr(1));
      code_.EmitU16(Op::anewarray, ClassWord(element, false));
    }
    code_.Emit(Op::aastore);
    code_.EmitU16(Op::iinc, static_cast<uint16_t>(index << 8 | 1));
    code_.EmitBranch(Op::goto_, loop);
    code_.Bind(done);
    code_.EmitU8(Op::aload, static_cast<uint8_t>(outer));
  }

  // Each instruction is translated by its family; an instruction a family does not take is one
  // on long or double values, which the runtime does not have.
  void Translate(const Instruction& insn) {
    if (ConcatenationPiece(insn)) return;
    switch (InfoOf(insn.op).family) {
      case JvmFamily::Constant:
        return TranslateConstant(insn);
      case JvmFamily::Local:
        return TranslateLocal(insn);
      case JvmFamily::Stack:
        return TranslateStack(insn);
      case JvmFamily::Arithmetic:
        return TranslateArithmetic(insn);
      case JvmFamily::Conversion:
        return TranslateConversion(insn);
      case JvmFamily::Compare:
        return TranslateCompare(insn);
      case JvmFamily::Array:
        return TranslateArray(insn);
      case JvmFamily::Branch:
        return TranslateBranch(insn);
      case JvmFamily::Switch:
        return Switch(insn);
      case JvmFamily::Return:
        return TranslateReturn(insn);
      case JvmFamily::Field:
        return Field(insn);
      case JvmFamily::Invoke:
        return TranslateInvoke(insn);
      case JvmFamily::Object:
        return TranslateObject(insn);
      case JvmFamily::Monitor:
        // A block's monitorexit goes with its monitorenter, which says it.
        if (insn.op == JvmOp::monitorexit && checking_) return;
        Stop("synchronized is not supported");
    }
  }

  // The same instruction in the runtime.
  void Same(const Instruction& insn) { code_.Emit(SameVmOp(insn.op)); }

  void TranslateConstant(const Instruction& insn) {
    const size_t pc = insn.offset;
    switch (insn.op) {
      case JvmOp::bipush:
        return code_.EmitU8(Op::bipush, decoder_.U1(pc + 1));
      case JvmOp::sipush:
        return code_.EmitU16(Op::sipush, decoder_.U2(pc + 1));
      case JvmOp::ldc:
        return Constant(decoder_.U1(pc + 1));
      case JvmOp::ldc_w:
        return Constant(decoder_.U2(pc + 1));
      case JvmOp::ldc2_w: {
        const uint16_t index = decoder_.U2(pc + 1);
        if (index != 0 && index < file_.pool.size() && file_.pool[index].tag == PoolTag::kLong) {
          const PoolEntry& e = file_.pool[index];
          if (SleepOnInt(static_cast<int64_t>(uint64_t{e.bits} << 32 | e.low))) return;
        }
        return Constant(index);
      }
      case JvmOp::lconst_0:
      case JvmOp::lconst_1:
        if (SleepOnInt(insn.op == JvmOp::lconst_0 ? 0 : 1)) return;
        return Same(insn);
      default:  // aconst_null, iconst_*, fconst_*, dconst_*
        return Same(insn);
    }
  }

  void TranslateLocal(const Instruction& insn) {
    const size_t pc = insn.offset;
    switch (insn.op) {
      case JvmOp::iload:
      case JvmOp::lload:
      case JvmOp::fload:
      case JvmOp::dload:
      case JvmOp::aload:
      case JvmOp::istore:
      case JvmOp::lstore:
      case JvmOp::fstore:
      case JvmOp::dstore:
      case JvmOp::astore:
        return Local(SameVmOp(insn.op), decoder_.U1(pc + 1));
      case JvmOp::iinc:
        if (decoder_.U1(pc + 1) > kMaxLocals) Stop("more than 127 local words");
        return code_.EmitU16(Op::iinc, decoder_.U2(pc + 1));
      case JvmOp::wide:
        // javac writes `x += c` as a wide iinc when c does not fit a byte.
        if (decoder_.U1(pc + 1) != static_cast<uint8_t>(JvmOp::iinc))
          Stop("more than 127 local words");
        Local(Op::iload, decoder_.U2(pc + 2));
        EmitIntConstant(code_, program_.numbers, decoder_.S2(pc + 4));
        code_.Emit(Op::iadd);
        Local(Op::istore, decoder_.U2(pc + 2));
        return;
      default:  // the forms with the local in the opcode: <t>load_<n>, <t>store_<n>
        return Same(insn);
    }
  }

  void TranslateStack(const Instruction& insn) {
    if (insn.op == JvmOp::nop) return;
    Same(insn);  // pop, pop2, dup and its forms, swap: words moved as the JVM moves them
  }

  // Every arithmetic instruction is the runtime's, with Java's meaning: ints wrap at 32 bits and
  // shifts take the count's low 5 (or 6) bits.
  void TranslateArithmetic(const Instruction& insn) { Same(insn); }

  void TranslateConversion(const Instruction& insn) {
    switch (insn.op) {
      case JvmOp::i2b:
        if (!StoredAtWidth(8)) Same(insn);
        return;
      case JvmOp::i2s:
      case JvmOp::i2c:
        if (!StoredAtWidth(16)) Same(insn);
        return;
      case JvmOp::i2l:
        if (SleepOnInt(std::nullopt)) return;
        return Same(insn);
      default:
        return Same(insn);
    }
  }

  void TranslateCompare(const Instruction& insn) { Same(insn); }

  void TranslateArray(const Instruction& insn) {
    const size_t pc = insn.offset;
    switch (insn.op) {
      case JvmOp::newarray:
        return NewArray(decoder_.U1(pc + 1));
      case JvmOp::anewarray:
        return code_.EmitU16(Op::anewarray, ClassWord(file_.ClassName(decoder_.U2(pc + 1)), false));
      case JvmOp::multianewarray:
        return MultiNewArray(insn);
      default:  // the loads and stores of every element type, and arraylength
        return Same(insn);
    }
  }

  void TranslateBranch(const Instruction& insn) {
    switch (insn.op) {
      case JvmOp::goto_:
        if (RepeatLoopTest(insn)) return;
        return code_.EmitBranch(Op::goto_, LabelAt(insn.targets[0]));
      case JvmOp::goto_w:
        return code_.EmitBranch(Op::goto_, LabelAt(insn.targets[0]));
      case JvmOp::jsr:
      case JvmOp::ret:
      case JvmOp::jsr_w:
        Stop("subroutines (jsr/ret) are not supported; compile with javac --release 8");
      default:  // the conditional branches, each the runtime's own
        if (assertion_skips_.count(current_)) {
          code_.Emit(Op::pop);
          return code_.EmitBranch(Op::goto_, LabelAt(insn.targets[0]));
        }
        return code_.EmitBranch(SameVmOp(insn.op), LabelAt(insn.targets[0]));
    }
  }

  void TranslateReturn(const Instruction& insn) { Same(insn); }

  void TranslateInvoke(const Instruction& insn) {
    if (insn.op == JvmOp::invokedynamic)
      Stop("lambdas, method references and invokedynamic are not supported");
    Invoke(insn);
  }

  void TranslateObject(const Instruction& insn) {
    if (insn.op == JvmOp::athrow) Stop("exceptions (throw) are not supported");
    const std::string& name = file_.ClassName(decoder_.U2(insn.offset + 1));
    switch (insn.op) {
      case JvmOp::new_:
        if (IsBuilderClass(name)) {
          // Its own class word tells a buffer from other arrays when it is printed.
          code_.Emit(Op::iconst_1);
          code_.EmitU16(Op::anewarray, natives::NativeClassWord("JavaStringBuilder"));
          return;
        }
        if (!program_.FindClass(name)) {
          if (auto make = RuntimeMakeFor(program_, name)) {
            code_.EmitU16(Op::invokestatic, static_cast<uint16_t>(RuntimeIndex(*make)));
            return;
          }
        }
        return code_.EmitU16(Op::new_, ClassWord(name, true));
      case JvmOp:: instanceof:
        return InstanceOf(name);
      case JvmOp::checkcast:
        return CheckCast(name);
      default:
        throw ClassFileError("no translation for " + std::string(NameOf(insn.op)));
    }
  }

  Program& program_;
  const ProgramMethod& method_;
  const ClassFile& file_;
  const CodeAttribute& java_;
  Decoder decoder_;
  std::vector<Instruction> insns_;
  std::map<size_t, size_t> index_;
  std::vector<bool> reachable_, is_target_;
  std::set<size_t> assertion_skips_;  // the ifne of each assertion's guard
  std::vector<Piece> pieces_;
  std::vector<CodeBuffer::Label> labels_;
  CodeBuffer code_;
  size_t current_ = 0;
  int locals_ = 0;
  // What the reading on after a refusal keeps: the refusals, whether a member of a refused class
  // was met, the entries of refused handlers, and which stack words (the top last) and locals
  // come from a refused construct, with the stacks branches leave at their later targets.
  std::vector<Refusal> refusals_;
  bool abandoned_ = false;
  bool checking_ = false;
  std::vector<size_t> handler_entries_;
  std::vector<bool> stack_;
  std::set<unsigned> refused_locals_;
  std::map<size_t, std::vector<bool>> entry_stacks_;
  size_t flows_to_ = 0;  // the instruction the stack flows on to from the one just followed
};

}  // namespace

TranslatedMethod TranslateMethod(Program& program, const ProgramMethod& method) {
  return Translator(program, method).Run();
}

RuntimeUse RuntimeUsedBy(const Program& program, const ClassFile& file, const CodeAttribute& code) {
  RuntimeUse out;
  const Decoder decoder(code.code);
  const auto add = [&](const RuntimeTarget& t) { out.methods.push_back(t); };
  for (const Instruction& insn : decoder.DecodeAll()) {
    if (insn.op >= JvmOp::invokevirtual && insn.op <= JvmOp::invokeinterface) {
      const MemberRef ref = file.Member(decoder.U2(insn.offset + 1));
      const ProgramClass* c = program.FindClass(ref.owner);
      if (c && c->is_library) out.classes.push_back(ref.owner);
      if (ref.owner == kIntrinsics) {
        // Code of the converter's own: toText calls the program's toString(), equalsOf its
        // equals(Object), hashOf its hashCode().
        out.texts = out.texts || ref.name == "toText";
        out.equals = out.equals || ref.name == "equalsOf";
        out.hashes = out.hashes || ref.name == "hashOf";
      } else if (c && !c->is_runtime && ref.name == "toString" &&
                 ref.descriptor == "()Ljava/lang/String;") {
        out.texts = true;  // a class without its own toString() gets Java's default
      } else if (c && !c->is_runtime && ref.name == "equals" &&
                 ref.descriptor == "(Ljava/lang/Object;)Z") {
        out.equals = true;
      } else if (c && !c->is_runtime && ref.name == "hashCode" && ref.descriptor == "()I") {
        out.hashes = true;
      } else if (c && c->is_library && insn.op == JvmOp::invokestatic) {
        // A library class's static method, found up its superclasses.
        for (const ProgramClass* k = c; k; k = k->super) {
          const auto m = std::find_if(k->file->methods.begin(), k->file->methods.end(),
                                      [&](const MethodInfo& m) {
                                        return m.name == ref.name && m.descriptor == ref.descriptor;
                                      });
          if (m != k->file->methods.end()) {
            if (m->access & kAccStatic) add({k, &*m});
            break;
          }
        }
      } else if (c && c->is_runtime) {
        for (const MethodInfo& m : c->file->methods) {
          if (m.name == ref.name && m.descriptor == ref.descriptor) add({c, &m});
        }
      } else if (IsBuilderClass(ref.owner)) {
        if (BuilderInline(ref)) continue;
        for (const char* k : {"zorvik/rt/JStringBuilder", "zorvik/rt/JString"}) {
          if (auto t = program.Runtime(k, ref, true)) {
            add(*t);
            break;
          }
        }
      } else if (auto t = RuntimeCallFor(program, ref, insn.op)) {
        add(*t);
      }
    } else if (insn.op >= JvmOp::getstatic && insn.op <= JvmOp::putfield) {
      const MemberRef ref = file.Member(decoder.U2(insn.offset + 1));
      if (const ProgramClass* c = program.FindClass(ref.owner); c && c->is_library) {
        out.classes.push_back(ref.owner);
      }
      if (auto t = BooleanConstant(program, ref, insn.op)) add(*t);
    } else if (insn.op == JvmOp::new_) {
      const std::string& name = file.ClassName(decoder.U2(insn.offset + 1));
      if (const ProgramClass* c = program.FindClass(name); c && c->is_library) {
        out.classes.push_back(name);
      }
      if (auto t = RuntimeMakeFor(program, name)) add(*t);
    } else if (insn.op == JvmOp::checkcast || insn.op == JvmOp:: instanceof) {
      const ProgramClass* c = program.FindClass(file.ClassName(decoder.U2(insn.offset + 1)));
      if (c && !c->is_runtime && (!c->is_library || insn.op == JvmOp:: instanceof)) {
        out.casts = true;
      }
    }
  }
  return out;
}

std::vector<std::string> ClassesInitialisedBy(const ClassFile& file, const CodeAttribute& code) {
  std::vector<std::string> out;
  const Decoder decoder(code.code);
  for (const Instruction& insn : decoder.DecodeAll()) {
    if (insn.op == JvmOp::new_) {
      out.push_back(file.ClassName(decoder.U2(insn.offset + 1)));
    } else if (insn.op == JvmOp::getstatic || insn.op == JvmOp::putstatic ||
               insn.op == JvmOp::invokestatic) {
      out.push_back(file.Member(decoder.U2(insn.offset + 1)).owner);
    }
  }
  return out;
}

}  // namespace tools::java
