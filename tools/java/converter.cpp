// Building the program model and the image description from the class files.
#include "java/converter.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "java/code_buffer.h"
#include "java/constants.h"
#include "java/method_converter.h"
#include "java/program.h"
#include "vm/opcodes.h"

namespace tools::java {
namespace {

// The extended image form's limits (docs/java-images.md).
constexpr size_t kMaxClasses = vm::ExtendedLimits::kClasses;
constexpr size_t kMaxMethods = vm::ExtendedLimits::kMethods;
constexpr size_t kMaxListed = 100;  // refusals listed; a count says how many more there are
constexpr uint16_t kRunnableRunKey = 0x1801;

std::string InternalName(std::string name) {
  std::replace(name.begin(), name.end(), '.', '/');
  return name;
}

std::string DottedName(std::string name) {
  std::replace(name.begin(), name.end(), '/', '.');
  return name;
}

bool IsApiClass(const std::string& name) {
  // Also the runtime library (zorvik/rt), which comes separately.
  return name.rfind("zorvik/", 0) == 0;
}

// A name as the symbols file holds it: dotted, one word.
std::string Symbol(std::string name) {
  std::replace(name.begin(), name.end(), '/', '.');
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

// A class that only holds javac's $SwitchMap$ arrays (a switch on an enum makes one).
bool IsSwitchMapHolder(const ClassFile& f) {
  if (f.fields.empty() || (f.access & kAccInterface)) return false;
  for (const FieldInfo& field : f.fields) {
    if (!(field.access & kAccStatic) || field.name.rfind("$SwitchMap$", 0) != 0) return false;
  }
  for (const MethodInfo& m : f.methods) {
    if (m.name != "<clinit>" && m.name != "<init>") return false;
  }
  return true;
}

bool IsRuntimeClass(const std::string& name) {
  return name.rfind("zorvik/rt/", 0) == 0;
}

// The library's own copies of the class files, with the JDK's names of the classes the library
// has renamed to the library's (java/util/ArrayList -> zorvik/rt/util/ArrayList).
std::vector<ClassFile> Renamed(std::vector<ClassFile> files, const std::set<std::string>& library) {
  const ClassRename rename = [&](const std::string& name) -> std::optional<std::string> {
    std::string l = LibraryNameOf(name);
    if (l.empty() || !library.count(l)) return std::nullopt;
    return l;
  };
  for (ClassFile& f : files)
    RenameClasses(f, rename);
  return files;
}

std::set<std::string> LibraryClasses(const std::vector<ClassFile>& runtime) {
  std::set<std::string> out;
  for (const ClassFile& f : runtime) {
    if (IsLibraryClassName(f.name)) out.insert(f.name);
  }
  return out;
}

class Builder {
 public:
  Builder(const std::vector<ClassFile>& files, std::string main_class,
          const std::vector<ClassFile>& runtime, vm::Symbols* symbols)
      : files_(Renamed(files, LibraryClasses(runtime))),
        runtime_(Renamed(runtime, LibraryClasses(runtime))),
        symbols_(symbols),
        main_class_(InternalName(std::move(main_class))) {}

  ImageDef Build() {
    CollectClasses();
    FindRuntimeUse();
    AssignClassIds();
    LayOutFields();
    AssignInterfaceKeys();
    OrderMethods();
    ImageDef image;
    // The converter's format 0 3: Java's numbers, with the Java section below, in the extended
    // tables (docs/java-images.md) whatever the program's size, so every Java program takes one
    // path through the writer and the loader.
    image.magic = kJavaExtendedImageHeader;
    vm::JavaSection java;
    if (const ProgramMethod* main = MainMethod()) {
      image.main_method = static_cast<uint16_t>(main->index);
    }
    for (const ProgramClass* c : by_id_) {
      ClassDef def;
      def.superclass = static_cast<uint16_t>(c->super ? c->super->class_id : c->class_id);
      if (symbols_) {
        symbols_->AddClass(static_cast<uint32_t>(c->class_id), Symbol(JdkNameOf(c->file->name)));
      }
      def.field_count = static_cast<uint16_t>(c->field_count);
      image.classes.push_back(def);
      java.field_references.push_back(c->field_references);
    }
    for (const ProgramMethod& m : program_.methods) {
      MethodDef def;
      def.id = m.id;
      // An interface's own rows (static and default methods, its initialiser) are named only
      // by index, never found by virtual dispatch: class 0 stands as their owner.
      def.class_id = static_cast<uint16_t>(std::max(0, m.owner->class_id));
      def.flags = m.info->name == "<clinit>" ? 1 : 0;
      def.args = static_cast<int16_t>(m.arg_words);
      java.methods.push_back(SignatureOf(m.info->descriptor, !(m.info->access & kAccStatic)));
      if (symbols_) {
        symbols_->AddMethod(static_cast<uint32_t>(m.index),
                            Symbol(JdkNameOf(m.owner->file->name)) + "." + m.info->name,
                            Symbol(m.owner->file->source_file));
      }
      std::optional<TranslatedMethod> t;
      if (m.synthetic == Synthetic::kNone && m.info->code && !refused_methods_.count(m.info)) {
        // A refused method gives every refused construct of its own, and not what follows
        // from them; the next method is translated all the same.
        Collect([&] { t = TranslateMethod(program_, m); });
      }
      if (m.synthetic != Synthetic::kNone) {
        Collect([&] { def.code = SyntheticCode(m); });
        def.locals = static_cast<int16_t>(std::max(1, m.arg_words));
      } else if (t) {
        def.code = std::move(t->code);
        if (symbols_) {
          for (const auto& [offset, line] : t->lines)
            symbols_->AddLine(static_cast<uint32_t>(m.index), offset, line);
        }
        def.locals = static_cast<int16_t>(t->locals);
      } else {
        // An abstract method's row is only a call target whose receiver always selects an
        // override; it never runs. A refused method's row only stands in until the build fails.
        def.code = {static_cast<uint8_t>(vm::Op::return_)};
        def.locals = static_cast<int16_t>(m.arg_words);
      }
      image.methods.push_back(std::move(def));
    }
    image.groups = InterfaceGroups();
    image.strings = program_.strings;
    java.numbers = program_.numbers.Words();
    java.static_references = static_references_;
    java.natives.insert(program_.natives.begin(), program_.natives.end());
    image.java = std::move(java);
    FailOnRefusals();
    return image;
  }

 private:
  // Runs a step, keeping the refusal it ends with, if any, instead of stopping the conversion.
  template <typename F>
  void Collect(F step) {
    try {
      step();
    } catch (const RefusedConstruct& r) {
      refusals_.insert(refusals_.end(), r.refusals().begin(), r.refusals().end());
    } catch (const AbandonedMethod&) {
      // A member of a refused class that code could not find: that class's refusal says it.
    }
  }

  // The line of a method's first instruction, 0 when it has no code.
  static int FirstLine(const MethodInfo& m) { return m.code ? ClassFile::LineAt(*m.code, 0) : 0; }

  // A refusal of a whole class names the line where its code starts.
  static Place ClassPlace(const ClassFile& f) {
    int line = 0;
    for (const MethodInfo& m : f.methods) {
      const int l = FirstLine(m);
      if (l > 0 && (line == 0 || l < line)) line = l;
    }
    return Place{&f, nullptr, line};
  }

  // Every refused construct in source order (file, then line), each once, and then the limits of
  // the whole program; a count closes the list, as a compiler's list of errors.
  void FailOnRefusals() {
    if (program_.methods.size() > kMaxMethods ||
        static_cast<uint32_t>(next_id_) > vm::ExtendedLimits::kMethodIds) {
      limits_.push_back("the program has more than " + std::to_string(kMaxMethods) + " methods");
    }
    if (program_.too_many_strings) limits_.push_back("the program has more than 32767 strings");
    if (refusals_.empty() && limits_.empty()) return;
    std::stable_sort(refusals_.begin(), refusals_.end(), [](const Refusal& a, const Refusal& b) {
      return a.source != b.source ? a.source < b.source : a.line < b.line;
    });
    std::vector<std::string> lines;
    std::set<std::string> seen;
    for (const Refusal& r : refusals_) {
      if (seen.insert(r.text).second) lines.push_back(r.text);
    }
    std::string text;
    for (size_t k = 0; k < lines.size() && k < kMaxListed; ++k)
      text += lines[k] + "\n";
    if (lines.size() > kMaxListed) {
      text += "and " + std::to_string(lines.size() - kMaxListed) + " more\n";
    }
    for (const std::string& limit : limits_)
      text += limit + "\n";
    if (!lines.empty()) {
      text += lines.size() == 1 ? "1 construct is not supported"
                                : std::to_string(lines.size()) + " constructs are not supported";
    } else {
      text.pop_back();
    }
    throw ConvertError(text);
  }

  void CollectClasses() {
    for (const ClassFile& f : files_) {
      if (IsApiClass(f.name)) continue;
      if (program_.class_by_name.count(f.name)) {
        throw ConvertError("class " + DottedName(f.name) + " is given twice");
      }
      ProgramClass c;
      c.file = &f;
      c.is_interface = (f.access & kAccInterface) != 0;
      c.is_enum = f.super_name == "java/lang/Enum";
      if (IsSwitchMapHolder(f)) {
        // javac's holder of enum switch maps costs no class id: its fields are statics like any
        // other and its initialiser runs with the others.
        c.is_runtime = true;
        c.is_switch_map = true;
        c.class_id = 0;
      }
      program_.class_by_name[f.name] = program_.classes.size();
      program_.classes.push_back(c);
    }
    // The runtime library's classes: static methods only, copied into the image when used; and
    // the library classes, each linked as a class of the program when the program uses it.
    for (const ClassFile& f : runtime_) {
      if (!IsRuntimeClass(f.name) || program_.class_by_name.count(f.name)) continue;
      ProgramClass c;
      c.file = &f;
      if (IsLibraryClassName(f.name)) {
        c.is_library = true;
        c.is_interface = (f.access & kAccInterface) != 0;
      } else {
        c.is_runtime = true;
        c.class_id = 0;
      }
      program_.class_by_name[f.name] = program_.classes.size();
      program_.classes.push_back(c);
    }
    for (ProgramClass& c : program_.classes) {
      if (c.is_runtime) continue;
      if (c.is_interface) continue;  // its static, default and initialiser code is linked
      if (c.file->super_name != "java/lang/Object" && !c.is_enum) {
        const ProgramClass* s = program_.FindClass(c.file->super_name);
        if (!s || s->is_interface) {
          // The class stands as a root class until the build fails; its code, which calls the
          // library class's constructor, is not translated.
          refusals_.push_back(RefusalAt(
              ClassPlace(*c.file), "extending the library class " +
                                       JavaClassName(c.file->super_name) + " is not supported" +
                                       (c.file->super_name == "java/lang/Thread"
                                            ? "; implement Runnable and start it with new Thread(r)"
                                            : "")));
          c.refused = true;
          s = nullptr;
        }
        c.super = s;
      }
    }
  }

  // Superclasses before their subclasses, otherwise in name order.
  void AssignClassIds() {
    std::set<const ProgramClass*> placed, chain;
    // A chain that comes back to a class on it is a cycle, named by the class it started from.
    std::function<void(const ProgramClass*, const ProgramClass*)> place =
        [&](const ProgramClass* c, const ProgramClass* start) {
          if (placed.count(c)) return;
          if (!chain.insert(c).second) {
            Refuse({start->file, nullptr, 0}, "the superclass chain is a cycle");
          }
          if (c->super) place(c->super, start);
          chain.erase(c);
          placed.insert(c);
          by_id_.push_back(const_cast<ProgramClass*>(c));
        };
    for (const ProgramClass& c : program_.classes) {
      if (!c.is_interface && !c.is_runtime && (!c.is_library || c.linked)) place(&c, &c);
    }
    if (by_id_.size() > kMaxClasses) {
      limits_.push_back("the program has " + std::to_string(by_id_.size()) + " classes; at most " +
                        std::to_string(kMaxClasses) + " are supported (interfaces do not count)");
    }
    for (size_t i = 0; i < by_id_.size(); ++i)
      by_id_[i]->class_id = static_cast<int>(i);
  }

  // Field and static words in declaration order; a long or double takes two consecutive words.
  // The Java section records which words hold references.
  void LayOutFields() {
    int next_static = 0;
    auto statics = [&](ProgramClass& c) {
      for (const FieldInfo& f : c.file->fields) {
        if (!(f.access & kAccStatic)) continue;
        c.own_statics[f.name] = next_static;
        if (FieldKindOf(f.descriptor) == FieldKind::kReference)
          static_references_.Set(static_cast<uint32_t>(next_static));
        next_static += TypeWords(f.descriptor.empty() ? 'I' : f.descriptor[0]);
      }
    };
    for (ProgramClass* c : by_id_) {
      c->field_count = c->super ? c->super->field_count : 0;
      if (c->super) c->field_references = c->super->field_references;
      if (c->is_enum) {
        // java.lang.Enum's own fields: the constant's name and ordinal.
        c->field_references.Set(static_cast<uint32_t>(c->field_count));
        c->own_fields["<name>"] = c->field_count++;
        c->own_fields["<ordinal>"] = c->field_count++;
      }
      for (const FieldInfo& f : c->file->fields) {
        if (f.access & kAccStatic) continue;
        c->own_fields[f.name] = c->field_count;
        if (FieldKindOf(f.descriptor) == FieldKind::kReference)
          c->field_references.Set(static_cast<uint32_t>(c->field_count));
        c->field_count += TypeWords(f.descriptor.empty() ? 'I' : f.descriptor[0]);
      }
      if (c->field_count > static_cast<int>(vm::ExtendedLimits::kFieldWords)) {
        refusals_.push_back(RefusalAt(
            ClassPlace(*c->file), "more than " + std::to_string(vm::ExtendedLimits::kFieldWords) +
                                      " instance field words"));
      }
      c->field_references.Resize(static_cast<uint32_t>(c->field_count));
      statics(*c);
    }
    for (ProgramClass& c : program_.classes) {
      if (c.is_interface || c.is_runtime) statics(c);
    }
    // Field and static operands keep bits 14 and 15 for the kind.
    if (next_static > 0x3FFF)
      limits_.push_back("the program has more than 16383 static field words");
    static_references_.Resize(static_cast<uint32_t>(next_static));
  }

  void AssignInterfaceKeys() {
    program_.interface_keys["run()V"] = kRunnableRunKey;
    uint16_t next = 1;
    for (const ProgramClass& c : program_.classes) {
      if (!c.is_interface || c.is_runtime) continue;
      for (const MethodInfo& m : c.file->methods) {
        if (m.access & kAccStatic) continue;
        const std::string sig = m.name + m.descriptor;
        if (!program_.interface_keys.count(sig)) program_.interface_keys[sig] = next++;
      }
    }
  }

  void AddMethod(const ProgramClass* c, const MethodInfo& m,
                 const ProgramClass* code_owner = nullptr) {
    const Place place{code_owner ? code_owner->file : c->file, &m, FirstLine(m)};
    if (m.access & kAccNative) {
      refusals_.push_back(RefusalAt(place, "native methods are not supported"));
      refused_methods_.insert(&m);
    } else if (m.access & kAccSynchronized) {
      refusals_.push_back(RefusalAt(place, "synchronized is not supported"));
      refused_methods_.insert(&m);
    } else if (c->refused) {
      refused_methods_.insert(&m);
    }
    ProgramMethod pm;
    pm.owner = c;
    pm.code_owner = code_owner;
    pm.info = &m;
    pm.index = static_cast<int>(program_.methods.size());
    pm.arg_words = ParameterWords(place, m.descriptor) + ((m.access & kAccStatic) ? 0 : 1);
    // Methods that can override or be overridden share an id per name and descriptor; every
    // other method gets an id of its own so that virtual dispatch can never select it.
    const bool is_virtual = !(m.access & (kAccStatic | kAccPrivate)) && m.name != "<init>" &&
                            m.name != "<clinit>" && !c->is_interface;
    if (is_virtual) {
      auto [it, added] = virtual_ids_.try_emplace(m.name + m.descriptor, next_id_);
      if (added) ++next_id_;
      pm.id = static_cast<uint16_t>(it->second);
    } else {
      pm.id = static_cast<uint16_t>(next_id_++);
    }
    program_.method_by_key[c->file->name + "." + m.name + m.descriptor] = program_.methods.size();
    program_.methods.push_back(pm);
  }

  // Class initialisers first, each after the initialisers of the classes it uses, so that
  // their index order is their run order; then every other method, class by class.
  void OrderMethods() {
    std::set<const ProgramClass*> done, active;
    std::function<void(const ProgramClass*)> init = [&](const ProgramClass* c) {
      if (done.count(c) || active.count(c)) return;  // a cycle runs in name order
      active.insert(c);
      if (c->super) init(c->super);
      for (const MethodInfo& m : c->file->methods) {
        if (m.name != "<clinit>" || !m.code) continue;
        for (const std::string& used : ClassesInitialisedBy(*c->file, *m.code)) {
          const ProgramClass* u = program_.FindClass(used);
          if (u && !u->is_runtime && (!u->is_library || u->linked)) init(u);
        }
      }
      active.erase(c);
      done.insert(c);
      for (const MethodInfo& m : c->file->methods) {
        if (m.name == "<clinit>" && m.code) AddMethod(c, m);
      }
    };
    for (const ProgramClass* c : by_id_)
      init(c);
    for (const ProgramClass& c : program_.classes) {
      if (c.is_switch_map || (c.is_interface && !c.is_runtime && !c.is_library)) init(&c);
    }
    for (const ProgramClass* c : by_id_) {
      for (const MethodInfo& m : c->file->methods) {
        // A library class's static methods come only when called: Arrays and Collections are
        // nothing else.
        if (c->is_library && (m.access & kAccStatic) && !runtime_used_.count(&m)) continue;
        if (m.name != "<clinit>") AddMethod(c, m);
        if (c->is_enum && m.name == "valueOf" && (m.access & kAccStatic) &&
            m.descriptor == "(Ljava/lang/String;)L" + c->file->name + ";") {
          program_.methods.back().synthetic = Synthetic::kNull;
        }
      }
      AddInheritedDefaultMethods(c);
      if (c->file->access & kAccAbstract) AddInheritedInterfaceMethods(c);
    }
    // An interface's static methods, and its default methods for Interface.super.m() calls.
    for (const ProgramClass& c : program_.classes) {
      if (!c.is_interface || c.is_runtime) continue;
      for (const MethodInfo& m : c.file->methods) {
        if (m.code && m.name != "<clinit>") AddMethod(&c, m);
      }
    }
    if (casts_ && !by_id_.empty()) {
      // Every class answers its class id and name; one id per name, so dispatch picks the
      // receiver's.
      for (const ProgramClass* c : by_id_) {
        AddSynthetic(c, kClassIdMethod, "()I", Synthetic::kClassId);
        AddSynthetic(c, kClassNameMethod, "()Ljava/lang/String;", Synthetic::kClassName);
      }
      program_.class_id_method =
          program_.FindMethod(by_id_[0]->file->name, kClassIdMethod, "()I")->index;
      program_.class_name_method =
          program_.FindMethod(by_id_[0]->file->name, kClassNameMethod, "()Ljava/lang/String;")
              ->index;
    }
    if (texts_ && !by_id_.empty()) {
      // toString() is virtual from the root classes down: a root class without one gets Java's
      // default (an enum its name).
      for (const ProgramClass* c : by_id_) {
        if (c->super || program_.ResolveMethod(c->file->name, "toString", kToString)) continue;
        AddSynthetic(c, "toString", kToString,
                     c->is_enum ? Synthetic::kEnumText : Synthetic::kDefaultText);
      }
      program_.to_text_method =
          program_.ResolveMethod(by_id_[0]->file->name, "toString", kToString)->index;
    }
    // equals(Object) and hashCode() likewise, for the library's hash tables and lists: a root
    // class without them compares and hashes as the same object.
    if (equals_ && !by_id_.empty()) {
      for (const ProgramClass* c : by_id_) {
        if (c->super || program_.ResolveMethod(c->file->name, "equals", kEquals)) continue;
        AddSynthetic(c, "equals", kEquals, Synthetic::kIdentityEquals);
      }
      program_.equals_method =
          program_.ResolveMethod(by_id_[0]->file->name, "equals", kEquals)->index;
    }
    // An enum is Comparable through java.lang.Enum, which has no class here: when the library
    // compares objects (sorting, a TreeMap), each enum answers Comparable.compareTo itself.
    if (EnumsCompared()) {
      for (const ProgramClass* c : by_id_) {
        if (c->is_enum && !program_.ResolveMethod(c->file->name, "compareTo", kCompareTo))
          AddSynthetic(c, "compareTo", kCompareTo, Synthetic::kEnumCompare);
      }
    }
    if (hashes_ && !by_id_.empty()) {
      for (const ProgramClass* c : by_id_) {
        if (c->super || program_.ResolveMethod(c->file->name, "hashCode", "()I")) continue;
        AddSynthetic(c, "hashCode", "()I", Synthetic::kIdentityHash);
      }
      program_.hash_method =
          program_.ResolveMethod(by_id_[0]->file->name, "hashCode", "()I")->index;
    }
    for (const ProgramClass& c : program_.classes) {
      if (!c.is_runtime || c.is_switch_map) continue;
      for (const MethodInfo& m : c.file->methods) {
        if (runtime_used_.count(&m)) AddMethod(&c, m);
      }
    }
  }

  static constexpr const char* kToString = "()Ljava/lang/String;";
  static constexpr const char* kEquals = "(Ljava/lang/Object;)Z";
  static constexpr const char* kCompareTo = "(Ljava/lang/Object;)I";
  static constexpr const char* kComparable = "zorvik/rt/lang/Comparable";

  // True when the runtime library's generic comparison comes into the image, and so may meet an
  // enum.
  bool EnumsCompared() const {
    const ProgramClass* objects = program_.FindClass("zorvik/rt/JObjects");
    if (!objects || !program_.FindClass(kComparable)) return false;
    for (const MethodInfo& m : objects->file->methods) {
      if (m.name == "compare" && runtime_used_.count(&m)) return true;
    }
    return false;
  }

  void AddSynthetic(const ProgramClass* c, const char* name, const char* descriptor,
                    Synthetic kind) {
    MethodInfo& info = synthetic_infos_.emplace_back();
    info.access = kAccPublic;
    info.name = name;
    info.descriptor = descriptor;
    AddMethod(c, info);
    program_.methods.back().synthetic = kind;
  }

  std::vector<uint8_t> SyntheticCode(const ProgramMethod& m) {
    CodeBuffer code;
    if (m.synthetic == Synthetic::kClassId) {
      if (m.owner->class_id < 128) {
        code.EmitU8(vm::Op::bipush, static_cast<uint8_t>(m.owner->class_id));
      } else {
        code.EmitU16(vm::Op::sipush, static_cast<uint16_t>(m.owner->class_id));
      }
      code.Emit(vm::Op::ireturn);
    } else if (m.synthetic == Synthetic::kNull) {
      code.Emit(vm::Op::aconst_null);
      code.Emit(vm::Op::areturn);
    } else if (m.synthetic == Synthetic::kEnumText) {
      code.Emit(vm::Op::aload_0);
      code.EmitU16(vm::Op::getfield, 1 << 14 | 0);  // the name: field 0, a reference
      code.Emit(vm::Op::areturn);
    } else if (m.synthetic == Synthetic::kDefaultText) {
      const ProgramMethod* text = program_.FindMethod("zorvik/rt/JObjects", "defaultText",
                                                      "(Ljava/lang/Object;)Ljava/lang/String;");
      if (!text) throw ConvertError("the runtime library has no JObjects.defaultText");
      code.Emit(vm::Op::aload_0);
      code.EmitU16(vm::Op::invokestatic, static_cast<uint16_t>(text->index));
      code.Emit(vm::Op::areturn);
    } else if (m.synthetic == Synthetic::kIdentityHash) {
      const ProgramMethod* hash =
          program_.FindMethod("zorvik/rt/JObjects", "identityHash", "(Ljava/lang/Object;)I");
      if (!hash) throw ConvertError("the runtime library has no JObjects.identityHash");
      code.Emit(vm::Op::aload_0);
      code.EmitU16(vm::Op::invokestatic, static_cast<uint16_t>(hash->index));
      code.Emit(vm::Op::ireturn);
    } else if (m.synthetic == Synthetic::kEnumCompare) {
      code.Emit(vm::Op::aload_0);
      code.EmitU16(vm::Op::getfield, 1);  // the ordinal: field 1, a number
      code.Emit(vm::Op::aload_1);
      code.EmitU16(vm::Op::getfield, 1);
      code.Emit(vm::Op::isub);
      code.Emit(vm::Op::ireturn);
    } else if (m.synthetic == Synthetic::kIdentityEquals) {
      const CodeBuffer::Label same = code.NewLabel();
      code.Emit(vm::Op::aload_0);
      code.Emit(vm::Op::aload_1);
      code.EmitBranch(vm::Op::if_acmpeq, same);
      code.Emit(vm::Op::iconst_0);
      code.Emit(vm::Op::ireturn);
      code.Bind(same);
      code.Emit(vm::Op::iconst_1);
      code.Emit(vm::Op::ireturn);
    } else {
      const Place place{m.owner->file, nullptr, 0};
      EmitStringConstant(code,
                         program_.StringNumber(place, Utf32(DottedName(m.owner->file->name))));
      code.Emit(vm::Op::areturn);
    }
    return code.Finish();
  }

  static std::u32string Utf32(const std::string& ascii) {
    std::u32string out;
    for (char c : ascii)
      out.push_back(static_cast<unsigned char>(c));
    return out;
  }

  // The runtime methods the program's code calls, and those they call in turn; the library
  // classes that code uses (with their superclasses), whose code is then scanned too; and whether
  // any code tests or casts to the program's classes.
  void FindRuntimeUse() {
    std::vector<RuntimeTarget> work;
    std::function<void(const ClassFile&, const MethodInfo&)> scan;
    // A used library class comes whole but for its static methods, which come when called: each
    // virtual method may be reached through dispatch, whoever calls it.
    const auto link = [&](const std::string& name) {
      for (ProgramClass* c = const_cast<ProgramClass*>(program_.FindClass(name));
           c && c->is_library && !c->is_interface && !c->linked;
           c = const_cast<ProgramClass*>(c->super)) {
        c->linked = true;
        for (const MethodInfo& m : c->file->methods) {
          if (!(m.access & kAccStatic) || m.name == "<clinit>") scan(*c->file, m);
        }
      }
    };
    const auto add_runtime = [&](const char* name, const char* descriptor,
                                 std::vector<RuntimeTarget>& into) {
      if (const ProgramClass* objects = program_.FindClass("zorvik/rt/JObjects")) {
        for (const MethodInfo& d : objects->file->methods) {
          if (d.name == name && d.descriptor == descriptor) into.push_back({objects, &d});
        }
      }
    };
    scan = [&](const ClassFile& file, const MethodInfo& m) {
      if (!m.code) return;
      RuntimeUse use = RuntimeUsedBy(program_, file, *m.code);
      casts_ = casts_ || use.casts;
      equals_ = equals_ || use.equals;
      if (use.hashes && !hashes_) {
        hashes_ = true;
        add_runtime("identityHash", "(Ljava/lang/Object;)I", use.methods);
      }
      for (const std::string& c : use.classes)
        link(c);
      if (use.texts && !texts_) {
        // Java's default text of an object names its class: every class answers its name, and
        // the default's code comes along.
        texts_ = true;
        casts_ = true;
        add_runtime("defaultText", "(Ljava/lang/Object;)Ljava/lang/String;", use.methods);
      }
      work.insert(work.end(), use.methods.begin(), use.methods.end());
    };
    for (const ProgramClass& c : program_.classes) {
      if ((c.is_runtime && !c.is_switch_map) || c.is_library) continue;
      for (const MethodInfo& m : c.file->methods)
        scan(*c.file, m);
      // A class of the program extending a library class.
      if (!c.is_interface) link(c.file->super_name);
    }
    while (!work.empty()) {
      const RuntimeTarget t = work.back();
      work.pop_back();
      if (runtime_used_.insert(t.info).second) scan(*t.owner->file, *t.info);
    }
  }

  // An abstract class may leave an interface method to its subclasses and still call it; such a
  // call needs a row of the abstract class to name (it never runs: the receiver's class always
  // selects an implementation).
  void AddInheritedInterfaceMethods(const ProgramClass* c) {
    for (const auto& [sig, method] : InterfaceMethodsOf(c)) {
      const MethodInfo* info = method.info;
      if (info && !program_.ResolveMethod(c->file->name, info->name, info->descriptor)) {
        AddMethod(c, *info);
      }
    }
  }

  // A default method that neither the class nor a superclass has becomes a row of the class:
  // the interface's code under the class's virtual id, so invokevirtual and the interface table
  // find it as they find any method of the class (and its subclasses inherit it).
  void AddInheritedDefaultMethods(const ProgramClass* c) {
    for (const auto& [sig, method] : InterfaceMethodsOf(c)) {
      const MethodInfo* info = method.info;
      if (!info || !info->code || (info->access & kAccStatic)) continue;
      if (program_.ResolveMethod(c->file->name, info->name, info->descriptor)) continue;
      AddMethod(c, *info, method.owner);
    }
  }

  // An interface method as a class sees it: the declaration and the interface that has it.
  struct InterfaceMethod {
    const MethodInfo* info;
    const ProgramClass* owner;
  };

  // Every interface method a class offers through the interfaces it or its superclasses
  // implement: name and descriptor, with the interface's declaration (none for Runnable.run).
  // Where several interfaces declare one, the first met wins (a subinterface before its own
  // superinterfaces), so a default overridden lower down is the lower one.
  std::map<std::string, InterfaceMethod> InterfaceMethodsOf(const ProgramClass* c) {
    std::map<std::string, InterfaceMethod> out;
    std::set<std::string> seen;
    for (const ProgramClass* k = c; k; k = k->super) {
      for (const std::string& i : k->file->interfaces)
        CollectInterfaceMethods(i, out, seen);
      if (k->is_enum && EnumsCompared()) CollectInterfaceMethods(kComparable, out, seen);
    }
    return out;
  }

  void CollectInterfaceMethods(const std::string& interface_name,
                               std::map<std::string, InterfaceMethod>& out,
                               std::set<std::string>& seen) {
    if (!seen.insert(interface_name).second) return;  // also ends a (malformed) cycle
    if (interface_name == "java/lang/Runnable") out.emplace("run()V", InterfaceMethod{});
    const ProgramClass* i = program_.FindClass(interface_name);
    if (!i || !i->is_interface) return;  // a library interface has no entries of ours
    for (const MethodInfo& m : i->file->methods) {
      if (!(m.access & kAccStatic) && m.name != "<clinit>") {
        out.emplace(m.name + m.descriptor, InterfaceMethod{&m, i});
      }
    }
    for (const std::string& super : i->file->interfaces)
      CollectInterfaceMethods(super, out, seen);
  }

  // The main method; none (and a limit of the program noted) when the class or method is missing.
  const ProgramMethod* MainMethod() {
    const ProgramClass* c = program_.FindClass(main_class_);
    if (!c) {
      limits_.push_back("main class " + DottedName(main_class_) + " is not among the classes");
      return nullptr;
    }
    const ProgramMethod* m = program_.FindMethod(main_class_, "main", "([Ljava/lang/String;)V");
    if (!m || !(m->info->access & kAccStatic)) {
      limits_.push_back("class " + DottedName(main_class_) +
                        " has no method public static void main(String[])");
      return nullptr;
    }
    return m;
  }

  // One group per class id, at the position of the class id; empty when nothing implements an
  // interface.
  std::vector<InterfaceGroup> InterfaceGroups() {
    std::vector<InterfaceGroup> groups;
    bool any = false;
    for (const ProgramClass* c : by_id_) {
      InterfaceGroup group;
      group.tag = static_cast<uint16_t>(c->class_id);
      InterfaceSubgroup sub;
      for (const auto& [sig, method] : InterfaceMethodsOf(c)) {
        const size_t paren = sig.find('(');
        const ProgramMethod* m =
            program_.ResolveMethod(c->file->name, sig.substr(0, paren), sig.substr(paren));
        if (!m || (m->info->access & kAccAbstract)) continue;
        sub.entries.push_back({program_.interface_keys.at(sig), static_cast<uint16_t>(m->index)});
      }
      std::sort(sub.entries.begin(), sub.entries.end(),
                [](const InterfaceEntry& a, const InterfaceEntry& b) { return a.key < b.key; });
      any = any || !sub.entries.empty();
      group.subgroups.push_back(std::move(sub));
      groups.push_back(std::move(group));
    }
    if (!any) groups.clear();
    return groups;
  }

  const std::vector<ClassFile> files_;    // the program's, with the library's names
  const std::vector<ClassFile> runtime_;  // the runtime library's, likewise
  vm::Symbols* symbols_;
  std::set<const MethodInfo*> runtime_used_;
  std::set<const MethodInfo*> refused_methods_;  // not translated: refused as a whole
  std::vector<Refusal> refusals_;
  std::vector<std::string> limits_;  // limits of the whole program the program is beyond
  std::deque<MethodInfo> synthetic_infos_;
  bool casts_ = false;
  bool texts_ = false;   // the program's toString() is called: every root class has one
  bool equals_ = false;  // and equals(Object)
  bool hashes_ = false;  // and hashCode()
  std::string main_class_;
  Program program_;
  std::vector<ProgramClass*> by_id_;
  vm::BitList static_references_;
  std::map<std::string, int> virtual_ids_;
  int next_id_ = 0;
};

}  // namespace

ImageDef Convert(const std::vector<ClassFile>& classes, const std::string& main_class,
                 const std::vector<ClassFile>& runtime, vm::Symbols* symbols) {
  try {
    return Builder(classes, main_class, runtime, symbols).Build();
  } catch (const ClassFileError& e) {
    throw ConvertError(e.what());
  }
}

std::vector<std::string> MainClasses(const std::vector<ClassFile>& classes) {
  std::vector<std::string> out;
  for (const ClassFile& c : classes) {
    if (IsApiClass(c.name)) continue;
    for (const MethodInfo& m : c.methods) {
      if (m.name == "main" && m.descriptor == "([Ljava/lang/String;)V" && (m.access & kAccStatic)) {
        out.push_back(DottedName(c.name));
      }
    }
  }
  return out;
}

std::vector<ClassFile> ReadClassFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw ConvertError(folder + ": not a folder");
  std::vector<fs::path> paths;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_regular_file() && it->path().extension() == ".class") paths.push_back(it->path());
  }
  if (ec) throw ConvertError(folder + ": " + ec.message());
  std::sort(paths.begin(), paths.end());
  std::vector<ClassFile> out;
  for (const fs::path& p : paths) {
    std::ifstream in(p, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) throw ConvertError(p.string() + ": cannot be read");
    try {
      out.push_back(ReadClassFile(bytes));
    } catch (const ClassFileError& e) {
      throw ConvertError(p.string() + ": " + e.what());
    }
  }
  if (out.empty()) throw ConvertError(folder + ": no class files");
  return out;
}

std::vector<ClassFile> ReadRuntimeLibrary(const std::string& sdk_folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path rt = fs::path(sdk_folder) / "zorvik" / "rt";
  if (sdk_folder.empty() || !fs::is_directory(rt, ec)) return {};
  return ReadClassFolder(rt.string());
}

void ConvertFolder(const std::string& folder, const std::string& main_class,
                   const std::string& output, const std::string& sdk_folder, uint32_t heap_bytes) {
  const std::vector<ClassFile> classes = ReadClassFolder(folder);
  const std::vector<ClassFile> runtime = ReadRuntimeLibrary(sdk_folder);
  std::vector<uint8_t> bytes;
  vm::Symbols symbols;
  try {
    ImageDef image = Convert(classes, main_class, runtime, &symbols);
    image.heap_bytes = heap_bytes;
    bytes = WriteImage(image);
  } catch (const ImageError& e) {
    throw ConvertError(std::string("the program does not fit a program image: ") + e.what());
  }
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw ConvertError(output + ": cannot be written");
  symbols.SetImage(bytes.data(), bytes.size());
  std::ofstream sym(output + ".sym", std::ios::binary | std::ios::trunc);
  sym << symbols.Text();
  if (!sym) throw ConvertError(output + ".sym: cannot be written");
}

}  // namespace tools::java
