// The converter's view of the whole program: which class has which class id, where each field
// lives, which method has which index and id, the string table and the interface keys. Built once
// from the class files; the method translation reads it and adds strings.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "java/class_file.h"
#include "java/constants.h"
#include "java/converter.h"
#include "vm/java_section.h"

namespace tools::java {

struct ProgramClass {
  const ClassFile* file = nullptr;
  bool is_interface = false;
  bool is_runtime = false;     // a class of the runtime library (zorvik/rt): no class id
  bool is_library = false;     // a library class standing in for the JDK's (zorvik/rt/util/...)
  bool linked = false;         // a library class the program uses: it gets a class id
  bool is_switch_map = false;  // javac's holder of enum switch maps: no class id either
  bool is_enum = false;        // extends java.lang.Enum: fields 0 and 1 hold name and ordinal
  bool refused = false;        // the class itself is refused: what uses it is not refused again
  int class_id = -1;           // -1 for interfaces
  const ProgramClass* super = nullptr;     // nullptr when the superclass is java/lang/Object
  int field_count = 0;                     // instance fields, inherited ones included
  std::map<std::string, int> own_fields;   // instance field name -> first field word
  std::map<std::string, int> own_statics;  // static field name -> first static word
  vm::BitList field_references;            // which field words hold references (inherited too)
};

// Methods the converter writes itself, for instanceof and checked casts.
enum class Synthetic : uint8_t {
  kNone,
  kClassId,         // pushes the class id of its class: what instanceof tests
  kClassName,       // pushes the name of its class: what a failed cast reports
  kNull,            // pushes null: an enum's valueOf, which calls are refused
  kDefaultText,     // toString() of a root class without one: Java's default (JObjects.defaultText)
  kEnumText,        // toString() of an enum without one: its name
  kIdentityEquals,  // equals(Object) of a root class without one: the same object
  kIdentityHash,    // hashCode() of a root class without one: JObjects.identityHash
  kEnumCompare,     // Comparable.compareTo(Object) of an enum: the ordinals' difference
};

struct ProgramMethod {
  const ProgramClass* owner = nullptr;
  // The interface whose default method a class inherits: its code, read with its constants, is
  // the row's (nullptr: the owner's own).
  const ProgramClass* code_owner = nullptr;
  const MethodInfo* info = nullptr;
  int index = 0;  // method index in the image
  uint16_t id = 0;
  int arg_words = 0;
  Synthetic synthetic = Synthetic::kNone;
};

// The names of the synthetic methods (not Java identifiers, so no program method can clash).
inline constexpr const char* kClassIdMethod = "<classid>";
inline constexpr const char* kClassNameMethod = "<classname>";
// The runtime library's class of calls the converter makes itself (natives, virtual calls).
inline constexpr const char* kIntrinsics = "zorvik/rt/JIntrinsics";

// The runtime library's classes that stand in for the JDK's (ArrayList, HashMap, Iterator, ...)
// live in packages of zorvik/rt named after the JDK's: java/util/X is zorvik/rt/util/X, and
// java/util/function/X is zorvik/rt/util/function/X. A JDK class is renamed to its library class
// wherever a class file names it, when the library has that class.
struct LibraryPackage {
  const char* jdk;
  const char* library;
};
inline constexpr LibraryPackage kLibraryPackages[] = {{"java/lang/", "zorvik/rt/lang/"},
                                                      {"java/util/", "zorvik/rt/util/"}};
// True for a class of one of the library's packages.
bool IsLibraryClassName(const std::string& name);
// The library's name for a JDK class ("" when no package maps), and the JDK's name for a library
// class (any other name as it is): what messages and the symbols file show.
std::string LibraryNameOf(const std::string& jdk_name);
std::string JdkNameOf(const std::string& name);

// The runtime library's stand-in for a library method: the static method of zorvik/rt/J<Name>
// with the method's name ("init" for a constructor) whose parameters are the receiver (when the
// call has one) and then the method's.
struct RuntimeTarget {
  const ProgramClass* owner = nullptr;
  const MethodInfo* info = nullptr;
};

// Where a refusal happened.
struct Place {
  const ClassFile* file = nullptr;
  const MethodInfo* method = nullptr;
  int line = 0;
};

// One refused construct: its source file and line (0 when it has none), for ordering the list,
// and its whole text, "Game.java:12: Game.update: what".
struct Refusal {
  std::string source;
  int line = 0;
  std::string text;
};
Refusal RefusalAt(const Place& place, const std::string& what);

// What Refuse throws: a ConvertError whose text is the refusal's. A method's translation throws
// all of its refusals at once, one line each. The conversion collects these per method and goes
// on; one that escapes stops it alone.
class RefusedConstruct : public ConvertError {
 public:
  explicit RefusedConstruct(Refusal refusal)
      : ConvertError(refusal.text), refusals_{std::move(refusal)} {}
  explicit RefusedConstruct(std::vector<Refusal> refusals)
      : ConvertError(Joined(refusals)), refusals_(std::move(refusals)) {}
  const std::vector<Refusal>& refusals() const { return refusals_; }

 private:
  static std::string Joined(const std::vector<Refusal>& refusals) {
    std::string text;
    for (const Refusal& r : refusals)
      text += (text.empty() ? "" : "\n") + r.text;
    return text;
  }
  std::vector<Refusal> refusals_;
};
[[noreturn]] void Refuse(const Place& place, const std::string& what);

// Ends a method's translation without a refusal of its own: what it could not find belongs to a
// class that is refused already, and saying so again would only repeat that refusal.
struct AbandonedMethod {};

// Names as a Java programmer writes them in messages. Classes of java.lang, java.util and java.io
// by their simple name, every other class with its package; nested classes with '.' (an
// anonymous or local class keeps javac's `Outer$1`). Types as in source (`int[]`, `String`),
// methods as `Class.method(parameter types)` and constructors as `Class(parameter types)`.
std::string JavaClassName(const std::string& internal_name);
std::string JavaTypeName(const std::string& descriptor);
std::string JavaMethodName(const std::string& owner, const std::string& name,
                           const std::string& descriptor);

// Words a method descriptor's parameters take: two for a long or a double.
int ParameterWords(const Place& place, const std::string& descriptor);

// The words a value of a field type takes (0 for V), and whether it is a reference.
int TypeWords(char type);
inline bool IsReferenceType(char type) {
  return type == 'L' || type == '[';
}

// A method's argument words (the receiver first, when it has one) and its result, as the Java
// section records them. Throws ConvertError for a malformed descriptor.
vm::CallSignature SignatureOf(const std::string& descriptor, bool receiver);

// The kind bits of a field or static operand: one number word, a reference, two number words.
enum class FieldKind : uint16_t { kNumber = 0, kReference = 1, kWide = 2 };
FieldKind FieldKindOf(const std::string& descriptor);

class Program {
 public:
  const ProgramClass* FindClass(const std::string& name) const;
  // The method a call names, looked up from `owner` up the superclass chain.
  const ProgramMethod* ResolveMethod(const std::string& owner, const std::string& name,
                                     const std::string& descriptor) const;
  // The method with exactly this owner, name and descriptor.
  const ProgramMethod* FindMethod(const std::string& owner, const std::string& name,
                                  const std::string& descriptor) const;
  // Instance field index or static field number, looked up through the superclasses.
  std::optional<int> FieldIndex(const std::string& owner, const std::string& name) const;
  std::optional<int> StaticNumber(const std::string& owner, const std::string& name) const;
  std::vector<const ProgramClass*> StaticOwners(const std::string& owner) const;
  // A static final field with a constant value: its class file and pool index.
  const FieldInfo* ConstantField(const std::string& owner, const std::string& name,
                                 const ClassFile** file) const;
  // The key invokeinterface uses for an interface method.
  std::optional<uint16_t> InterfaceKey(const std::string& name,
                                       const std::string& descriptor) const;
  // The runtime method standing in for a library call, looked up in `runtime_class`.
  std::optional<RuntimeTarget> Runtime(const std::string& runtime_class, const MemberRef& ref,
                                       bool has_receiver) const;
  // The runtime class for a library class: java/lang/Math -> zorvik/rt/JMath.
  static std::string RuntimeClassOf(const std::string& library_class);
  // True when the class, a superclass or an interface it implements is refused: code that fails
  // to find a member through it gives no refusal of its own.
  bool TouchesRefused(const std::string& name) const;
  // True when the class is an enum or extends one.
  bool IsEnum(const std::string& name) const;
  // Class ids (as bits, 32 to a word: id i is bit i % 32 of word i / 32) of the classes that
  // are `name`, extend it or implement it; one word for every 32 class ids of the program.
  std::vector<uint32_t> InstanceMask(const std::string& name) const;

  // The string table number of a text (added when new); refuses what 8-bit text cannot hold.
  // Beyond the table's limit it answers 0 and sets too_many_strings.
  int StringNumber(const Place& place, const std::u32string& text);

  // Records the argument and result words of a native the code calls; every call of one native
  // must agree.
  void UseNative(const Place& place, uint16_t reference, const vm::CallSignature& signature);

  std::vector<ProgramClass> classes;   // interfaces included
  std::vector<ProgramMethod> methods;  // in method index order
  std::map<std::string, size_t> class_by_name;
  std::map<std::string, size_t> method_by_key;     // owner + "." + name + descriptor
  std::map<std::string, uint16_t> interface_keys;  // name + descriptor
  std::vector<std::string> strings;
  std::map<std::string, int> string_numbers;
  bool too_many_strings = false;
  NumberTable numbers;
  std::map<uint16_t, vm::CallSignature> natives;  // every native the code calls
  int class_id_method = -1;    // a row of the synthetic class-id method, when casts need it
  int class_name_method = -1;  // and of the class-name method
  int to_text_method = -1;     // a row of toString(), when the runtime library calls it
  int equals_method = -1;      // a row of equals(Object), when the runtime library calls it
  int hash_method = -1;        // a row of hashCode(), when the runtime library calls it
};

}  // namespace tools::java
