// Lookups in the program model, the string table and refusals.
#include "java/program.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>

#include "java/converter.h"

namespace tools::java {

namespace {

std::string Dotted(std::string name) {
  std::replace(name.begin(), name.end(), '/', '.');
  return name;
}

}  // namespace

Refusal RefusalAt(const Place& place, const std::string& what) {
  Refusal r;
  std::string text;
  if (place.file) {
    r.source = place.file->source_file.empty() ? Dotted(place.file->name) + ".class"
                                               : place.file->source_file;
    r.line = place.line;
    text = r.source + (place.line > 0 ? ":" + std::to_string(place.line) : "") + ": ";
    text += JavaClassName(place.file->name);
    if (place.method) text += "." + place.method->name;
    text += ": ";
  }
  r.text = text + what;
  return r;
}

// Never returns, so callers need no branch after it: StringNumber relies on this to keep a
// character it refuses out of its bytes.
void Refuse(const Place& place, const std::string& what) {
  throw RefusedConstruct(RefusalAt(place, what));
}

bool IsLibraryClassName(const std::string& name) {
  for (const LibraryPackage& p : kLibraryPackages) {
    if (name.starts_with(p.library)) return true;
  }
  return false;
}

// One prefix covers the subpackages too, as only the front is replaced: java/util/function/X keeps
// "function/X" behind the new prefix. Whether the library has such a class is not checked here.
std::string LibraryNameOf(const std::string& jdk_name) {
  for (const LibraryPackage& p : kLibraryPackages) {
    if (jdk_name.starts_with(p.jdk)) return p.library + jdk_name.substr(std::strlen(p.jdk));
  }
  return "";
}

std::string JdkNameOf(const std::string& name) {
  for (const LibraryPackage& p : kLibraryPackages) {
    if (name.starts_with(p.library)) return p.jdk + name.substr(std::strlen(p.library));
  }
  return name;
}

std::string JavaClassName(const std::string& internal_name) {
  // An array class is named by its descriptor, such as [I, so it is read as a type; an element
  // class comes back here without its brackets.
  if (!internal_name.empty() && internal_name[0] == '[') return JavaTypeName(internal_name);
  std::string name = JdkNameOf(internal_name);
  const size_t slash = name.rfind('/');
  if (slash != std::string::npos) {
    // The whole package must match, so java/util/List becomes List while
    // java/util/function/Function keeps its package.
    const std::string package = name.substr(0, slash);
    // The packages every Java program knows by heart go unsaid; others say where a class is.
    if (package == "java/lang" || package == "java/util" || package == "java/io") {
      name = name.substr(slash + 1);
    }
  }
  for (size_t k = 0; k + 1 < name.size(); ++k) {
    // Outer$Inner is Outer.Inner in source; Outer$1 has no source name and stays javac's.
    if (name[k] == '$' && !(name[k + 1] >= '0' && name[k + 1] <= '9')) name[k] = '.';
  }
  return Dotted(name);
}

namespace {

// The Java type of the field descriptor at `at`, which moves past it; "?" for a malformed one.
std::string TypeAt(const std::string& descriptor, size_t& at) {
  int dimensions = 0;
  while (at < descriptor.size() && descriptor[at] == '[') {
    ++dimensions;
    ++at;
  }
  if (at >= descriptor.size()) return "?";
  std::string type;
  switch (descriptor[at]) {
    case 'B':
      type = "byte";
      break;
    case 'C':
      type = "char";
      break;
    case 'D':
      type = "double";
      break;
    case 'F':
      type = "float";
      break;
    case 'I':
      type = "int";
      break;
    case 'J':
      type = "long";
      break;
    case 'S':
      type = "short";
      break;
    case 'Z':
      type = "boolean";
      break;
    case 'V':
      type = "void";
      break;
    case 'L': {
      const size_t end = descriptor.find(';', at);
      if (end == std::string::npos) {
        // Moving to the end makes the loop in JavaMethodName stop after a class name that lacks
        // its semicolon.
        at = descriptor.size();
        return "?";
      }
      type = JavaClassName(descriptor.substr(at + 1, end - at - 1));
      // Stops on the semicolon, so that the shared step below passes it just as it passes a
      // one-letter type.
      at = end;
      break;
    }
    default:
      type = "?";
  }
  ++at;
  for (int d = 0; d < dimensions; ++d)
    type += "[]";
  return type;
}

}  // namespace

std::string JavaTypeName(const std::string& descriptor) {
  size_t at = 0;
  return TypeAt(descriptor, at);
}

std::string JavaMethodName(const std::string& owner, const std::string& name,
                           const std::string& descriptor) {
  const std::string cls = JavaClassName(owner);
  std::string text = name == "<init>" ? cls : cls + "." + name;
  text += "(";
  // Starts past the opening parenthesis; a position beyond 1 therefore means a parameter is
  // already written and a comma is due. Main.run with (I[J)V gives Main.run(int, long[]).
  size_t at = 1;
  while (at < descriptor.size() && descriptor[at] != ')') {
    if (at > 1) text += ", ";
    text += TypeAt(descriptor, at);
  }
  return text + ")";
}

int TypeWords(char type) {
  return type == 'J' || type == 'D' ? 2 : type == 'V' ? 0 : 1;
}

namespace {

// Walks a method descriptor's parameters, calling `each` with each one's first character ('['
// for an array); returns the index of the result type. Throws for a malformed descriptor.
template <typename F>
size_t ForEachParameter(const std::string& descriptor, F each) {
  size_t i = 1;
  if (descriptor.empty() || descriptor[0] != '(') {
    throw ConvertError("malformed method descriptor " + descriptor);
  }
  while (i < descriptor.size() && descriptor[i] != ')') {
    // Taken before the brackets are skipped, so an array of long is reported as '[' and counts one
    // word, not the two of a long.
    const char first = descriptor[i];
    while (i < descriptor.size() && descriptor[i] == '[')
      ++i;
    if (i < descriptor.size() && descriptor[i] == 'L') i = descriptor.find(';', i);
    // A missing semicolon makes find return npos; it must be caught before the increment below,
    // which would wrap it to 0.
    if (i == std::string::npos || i >= descriptor.size()) {
      throw ConvertError("malformed method descriptor " + descriptor);
    }
    each(first);
    ++i;
  }
  // Catches both a missing closing parenthesis and a missing result type, so callers may read the
  // character at the returned index.
  if (i + 1 >= descriptor.size()) throw ConvertError("malformed method descriptor " + descriptor);
  return i + 1;
}

}  // namespace

int ParameterWords(const Place&, const std::string& descriptor) {
  int words = 0;
  // For (IJ[D)V this adds 1 + 2 + 1 = 4 words.
  ForEachParameter(descriptor, [&](char type) { words += TypeWords(type); });
  return words;
}

vm::CallSignature SignatureOf(const std::string& descriptor, bool receiver) {
  vm::CallSignature s;
  uint32_t word = 0;
  if (receiver) s.references.Set(word++);
  const size_t result = ForEachParameter(descriptor, [&](char type) {
    if (IsReferenceType(type)) s.references.Set(word);
    word += static_cast<uint32_t>(TypeWords(type));
  });
  // Number words set no bit, so the length is fixed here to count those at the end as well.
  s.references.Resize(word);
  const char r = descriptor[result];
  s.result = r == 'V'             ? vm::ResultKind::kNone
             : IsReferenceType(r) ? vm::ResultKind::kReference
             : TypeWords(r) == 2  ? vm::ResultKind::kWide
                                  : vm::ResultKind::kNumber;
  return s;
}

FieldKind FieldKindOf(const std::string& descriptor) {
  const char type = descriptor.empty() ? 'I' : descriptor[0];
  return IsReferenceType(type)  ? FieldKind::kReference
         : TypeWords(type) == 2 ? FieldKind::kWide
                                : FieldKind::kNumber;
}

const ProgramClass* Program::FindClass(const std::string& name) const {
  auto it = class_by_name.find(name);
  return it == class_by_name.end() ? nullptr : &classes[it->second];
}

const ProgramMethod* Program::FindMethod(const std::string& owner, const std::string& name,
                                         const std::string& descriptor) const {
  // The key must be spelled exactly as the one stored in method_by_key, for example
  // Game.update(I)V.
  auto it = method_by_key.find(owner + "." + name + descriptor);
  return it == method_by_key.end() ? nullptr : &methods[it->second];
}

const ProgramMethod* Program::ResolveMethod(const std::string& owner, const std::string& name,
                                            const std::string& descriptor) const {
  // Goes from the named class upwards, so an override is found before the method it replaces.
  // Interfaces are not searched.
  for (const ProgramClass* c = FindClass(owner); c; c = c->super) {
    if (const ProgramMethod* m = FindMethod(c->file->name, name, descriptor)) return m;
  }
  return nullptr;
}

std::optional<int> Program::FieldIndex(const std::string& owner, const std::string& name) const {
  for (const ProgramClass* c = FindClass(owner); c; c = c->super) {
    if (auto it = c->own_fields.find(name); it != c->own_fields.end()) return it->second;
  }
  return std::nullopt;
}

// Where a static field is looked for, in Java's order: the class, the interfaces it implements
// (and theirs), then its superclass likewise.
std::vector<const ProgramClass*> Program::StaticOwners(const std::string& owner) const {
  std::vector<const ProgramClass*> out;
  std::set<const ProgramClass*> seen;
  const std::function<void(const ProgramClass*)> visit = [&](const ProgramClass* c) {
    // An interface reached by two paths is listed once, at its first place; names the program does
    // not have arrive as null and are skipped. The order matters, because callers take the first
    // match.
    if (!c || !seen.insert(c).second) return;
    out.push_back(c);
    for (const std::string& i : c->file->interfaces)
      visit(FindClass(i));
    visit(c->super);
  };
  visit(FindClass(owner));
  return out;
}

std::optional<int> Program::StaticNumber(const std::string& owner, const std::string& name) const {
  for (const ProgramClass* c : StaticOwners(owner)) {
    if (auto it = c->own_statics.find(name); it != c->own_statics.end()) return it->second;
  }
  return std::nullopt;
}

const FieldInfo* Program::ConstantField(const std::string& owner, const std::string& name,
                                        const ClassFile** file) const {
  for (const ProgramClass* c : StaticOwners(owner)) {
    for (const FieldInfo& f : c->file->fields) {
      // The constant's pool index has meaning only in the class file that declares the field,
      // which may be that of a superclass or interface, so that file is handed back too. On a miss
      // `file` is left untouched.
      if (f.name == name && (f.access & kAccStatic) && (f.access & kAccFinal) && f.constant_value) {
        *file = c->file;
        return &f;
      }
    }
  }
  return nullptr;
}

namespace {

// A descriptor's parameter types, one string each.
std::vector<std::string> ParameterTypes(const std::string& descriptor) {
  // Keeps each type's full text, so that overloads can be told apart: (I[J)V gives "I" and "[J". A
  // malformed descriptor gives an empty list and does not throw.
  std::vector<std::string> out;
  size_t i = 1;
  while (i < descriptor.size() && descriptor[i] != ')') {
    const size_t start = i;
    while (i < descriptor.size() && descriptor[i] == '[')
      ++i;
    if (i < descriptor.size() && descriptor[i] == 'L') i = descriptor.find(';', i);
    if (i == std::string::npos || i >= descriptor.size()) return {};
    ++i;
    out.push_back(descriptor.substr(start, i - start));
  }
  return out;
}

}  // namespace

std::string Program::RuntimeClassOf(const std::string& library_class) {
  if (library_class == "java/lang/StringBuffer") return "zorvik/rt/JStringBuilder";
  const size_t slash = library_class.rfind('/');
  // Only the part after the last slash is used, so the package is lost; a name without a slash is
  // used whole.
  return "zorvik/rt/J" + library_class.substr(slash == std::string::npos ? 0 : slash + 1);
}

std::optional<RuntimeTarget> Program::Runtime(const std::string& runtime_class,
                                              const MemberRef& ref, bool has_receiver) const {
  const ProgramClass* c = FindClass(runtime_class);
  if (!c || !c->is_runtime) return std::nullopt;
  const std::string name = ref.name == "<init>" ? "init" : ref.name;
  const std::vector<std::string> wanted = ParameterTypes(ref.descriptor);
  for (const MethodInfo& m : c->file->methods) {
    if (m.name != name || !(m.access & kAccStatic) || !(m.access & kAccPublic)) continue;
    std::vector<std::string> have = ParameterTypes(m.descriptor);
    if (has_receiver) {
      // The receiver is a reference: Long.hashCode() is not the static Long.hashCode(long).
      if (have.empty() || !IsReferenceType(have.front()[0])) continue;
      // With the receiver gone the lists compare directly: a static charAt(String, int) leaves
      // "I", which matches the call charAt(int).
      have.erase(have.begin());
    }
    if (have != wanted) continue;
    // The result takes the words the caller expects (a box is one reference word); a buffer's
    // change that Java returns nothing for gives back the new text, which the translation stores.
    const char got = m.descriptor[m.descriptor.find(')') + 1];
    const char expected = ref.descriptor[ref.descriptor.find(')') + 1];
    // Results are compared by words, not by type: an int may stand for a boolean, but a long may
    // not stand for an int. A mismatch moves on to the next method.
    if (TypeWords(got) == TypeWords(expected) || (expected == 'V' && IsReferenceType(got))) {
      return RuntimeTarget{c, &m};
    }
  }
  return std::nullopt;
}

bool Program::TouchesRefused(const std::string& name) const {
  std::vector<std::string> todo{name};
  // The list grows while it is walked, hence the index. Nothing records visited names, so the
  // limit of 256 is what ends a circular hierarchy.
  for (size_t n = 0; n < todo.size() && n < 256; ++n) {
    const ProgramClass* c = FindClass(todo[n]);
    if (!c) continue;
    if (c->refused) return true;
    if (!c->is_interface && c->file->super_name != "java/lang/Object") {
      todo.push_back(c->file->super_name);
    }
    todo.insert(todo.end(), c->file->interfaces.begin(), c->file->interfaces.end());
  }
  return false;
}

bool Program::IsEnum(const std::string& name) const {
  // The climb matters for enum constants with a body, whose classes extend the enum itself.
  for (const ProgramClass* c = FindClass(name); c; c = c->super) {
    if (c->is_enum) return true;
  }
  return false;
}

std::vector<uint32_t> Program::InstanceMask(const std::string& name) const {
  std::vector<uint32_t> mask;
  for (const ProgramClass& c : classes) {
    if (c.is_interface || c.is_runtime || c.class_id < 0) continue;
    bool is = false;
    for (const ProgramClass* k = &c; k && !is; k = k->super) {
      if (k->file->name == name) is = true;
      // Interfaces of every superclass count too, since a subclass inherits them.
      std::vector<std::string> todo = k->file->interfaces;
      for (size_t n = 0; n < todo.size() && n < 256 && !is; ++n) {
        // Compared before the lookup, so an interface that is named but has no class in the
        // program still matches.
        if (todo[n] == name) is = true;
        if (const ProgramClass* i = FindClass(todo[n]); i && i->is_interface) {
          todo.insert(todo.end(), i->file->interfaces.begin(), i->file->interfaces.end());
        }
      }
    }
    const auto word = static_cast<size_t>(c.class_id / 32);
    // Grown before the test of `is`, so words without a match are present as zeros. Class id 37
    // lands in word 1, bit 5.
    if (mask.size() <= word) mask.resize(word + 1, 0);
    if (is) mask[word] |= uint32_t{1} << (c.class_id % 32);
  }
  return mask;
}

std::optional<uint16_t> Program::InterfaceKey(const std::string& name,
                                              const std::string& descriptor) const {
  // The owner is not part of the key, so interfaces that declare the same name and descriptor
  // share one.
  auto it = interface_keys.find(name + descriptor);
  if (it == interface_keys.end()) return std::nullopt;
  return it->second;
}

int Program::StringNumber(const Place& place, const std::u32string& text) {
  std::string bytes;
  for (char32_t c : text) {
    if (c == 0) Refuse(place, "a string holds the character 0, which ends texts at run time");
    if (c > 0xFF) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
      Refuse(place, std::string("a string holds the character ") + hex +
                        "; texts hold 8-bit characters (Latin-1) only");
    }
    // One byte per character, so a text's length is kept: U+00E9 becomes the single byte E9, not
    // UTF-8.
    bytes.push_back(static_cast<char>(c));
  }
  // The table's size is the number the text gets if it is new; a text seen before keeps its
  // earlier number, even once the table is full.
  auto [it, added] = string_numbers.try_emplace(bytes, static_cast<int>(strings.size()));
  if (added) {
    if (strings.size() >= 32767) {
      // A limit of the whole program, reported once at the end, not at every later string.
      string_numbers.erase(it);
      too_many_strings = true;
      return 0;
    }
    strings.push_back(bytes);
  }
  return it->second;
}

void Program::UseNative(const Place& place, uint16_t reference,
                        const vm::CallSignature& signature) {
  // An existing entry is left as it was, so later calls are checked against the signature of the
  // first one.
  auto [it, added] = natives.try_emplace(reference, signature);
  if (!added && !(it->second == signature)) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", reference);
    Refuse(place, std::string("the native ") + hex + " is called with two different signatures");
  }
}

}  // namespace tools::java
