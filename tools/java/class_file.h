// A reader for Java class files: the constant pool, fields, methods and the attributes the
// converter needs (Code with its exception table, LineNumberTable, ConstantValue, SourceFile).
// Every length and index is checked against the bytes it came from; bad input is a ClassFileError,
// never a read outside the buffer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace tools::java {

class ClassFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class PoolTag : uint8_t {
  kNone = 0,  // slot 0 and the second slot of a long or double
  kUtf8 = 1,
  kInteger = 3,
  kFloat = 4,
  kLong = 5,
  kDouble = 6,
  kClass = 7,
  kString = 8,
  kFieldref = 9,
  kMethodref = 10,
  kInterfaceMethodref = 11,
  kNameAndType = 12,
  kMethodHandle = 15,
  kMethodType = 16,
  kDynamic = 17,
  kInvokeDynamic = 18,
  kModule = 19,
  kPackage = 20,
};

struct PoolEntry {
  PoolTag tag = PoolTag::kNone;
  uint16_t a = 0;  // first index (class name, string, class of a member ref, name of NameAndType)
  uint16_t b = 0;  // second index (NameAndType of a member ref, descriptor of NameAndType)
  uint32_t bits = 0;     // Integer and Float value; high word of a Long or Double
  uint32_t low = 0;      // low word of a Long or Double
  std::string text;      // Utf8: the bytes as stored (modified UTF-8); Class and NameAndType:
                         // the class name or descriptor after RenameClasses, when it changed
  std::u32string chars;  // Utf8: the UTF-16 units those bytes stand for
};

// A field or method reference resolved to its names.
struct MemberRef {
  std::string owner;  // internal class name, e.g. java/lang/String
  std::string name;
  std::string descriptor;
  bool interface = false;  // an InterfaceMethodref
};

struct ExceptionHandler {
  uint16_t start = 0, end = 0, handler = 0;
  std::string catch_type;  // empty: catches everything (finally)
};

struct LineEntry {
  uint16_t start = 0;
  uint16_t line = 0;
};

struct CodeAttribute {
  uint16_t max_stack = 0;
  uint16_t max_locals = 0;
  std::vector<uint8_t> code;
  std::vector<ExceptionHandler> handlers;
  std::vector<LineEntry> lines;  // sorted by start
};

enum AccessFlag : uint16_t {
  kAccPublic = 0x0001,
  kAccPrivate = 0x0002,
  kAccStatic = 0x0008,
  kAccFinal = 0x0010,
  kAccSynchronized = 0x0020,
  kAccBridge = 0x0040,
  kAccNative = 0x0100,
  kAccInterface = 0x0200,
  kAccAbstract = 0x0400,
  kAccAnnotation = 0x2000,
  kAccEnum = 0x4000,
};

struct FieldInfo {
  uint16_t access = 0;
  std::string name;
  std::string descriptor;
  std::optional<uint16_t> constant_value;  // pool index of a ConstantValue attribute
};

struct MethodInfo {
  uint16_t access = 0;
  std::string name;
  std::string descriptor;
  std::optional<CodeAttribute> code;
};

struct ClassFile {
  uint16_t access = 0;
  std::string name;        // internal form
  std::string super_name;  // empty for java/lang/Object itself
  std::vector<std::string> interfaces;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  std::string source_file;  // empty when the class file does not say
  std::vector<PoolEntry> pool;

  // Checked accessors: each throws ClassFileError when the index does not name an entry of the
  // expected kind.
  const PoolEntry& Entry(uint16_t index, PoolTag tag) const;
  const std::string& Utf8(uint16_t index) const;
  const std::string& ClassName(uint16_t index) const;
  MemberRef Member(uint16_t index) const;
  // The line of the instruction at a code offset, 0 when unknown.
  static int LineAt(const CodeAttribute& code, size_t offset);
};

ClassFile ReadClassFile(std::span<const uint8_t> bytes);

// A class's new name, or nothing to keep it.
using ClassRename = std::function<std::optional<std::string>(const std::string&)>;

// Renames classes wherever the class file names one: its own name, superclass and interfaces,
// the classes and descriptors of its member references and of its fields and methods, and the
// types its handlers catch. Texts (string literals) are left as they are.
void RenameClasses(ClassFile& file, const ClassRename& rename);
std::string RenameInDescriptor(const std::string& descriptor, const ClassRename& rename);

}  // namespace tools::java
