// javac for the converter tests.
#include "java/java_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "java/converter.h"

namespace testing_support {

namespace fs = std::filesystem;

bool HaveJavac() {
  static const bool have = std::system("javac -version > /dev/null 2>&1") == 0;
  return have;
}

// Compiled sources are kept in a folder named by their hash, so the many test processes that
// ctest starts compile each fixture once; a finished folder appears by one atomic rename.
std::string CompiledFolder(const std::map<std::string, std::string>& sources) {
  const fs::path sdk = fs::path(ZORVIK_BINARY).parent_path() / "sdk" / "java";
  std::error_code ec;
  // The API classes are part of what the sources were compiled against.
  std::string all = std::to_string(
      fs::last_write_time(sdk / "zorvik" / "ZvISL.class", ec).time_since_epoch().count());
  for (const auto& [name, text] : sources)
    all += name + '\0' + text + '\0';
  const fs::path cached = fs::temp_directory_path() /
                          ("zorvik-javacache-" + std::to_string(std::hash<std::string>{}(all)));
  if (fs::is_directory(cached / "classes", ec)) return (cached / "classes").string();
  std::string pattern = (fs::temp_directory_path() / "zorvik-javatest-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    ADD_FAILURE() << "no scratch folder";
    return "";
  }
  const fs::path dir = pattern;
  std::string files;
  for (const auto& [name, text] : sources) {
    std::ofstream(dir / name) << text;
    files += " " + (dir / name).string();
  }
  const std::string command = "javac --release 8 -Xlint:-options -cp " + sdk.string() + " -d " +
                              (dir / "classes").string() + files;
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << "javac failed: " << command;
    fs::remove_all(dir, ec);
    return "";
  }
  fs::rename(dir, cached, ec);
  if (ec) fs::remove_all(dir, ec);  // another test process finished first
  return (cached / "classes").string();
}

std::vector<tools::java::ClassFile> CompileJava(const std::map<std::string, std::string>& sources) {
  const std::string folder = CompiledFolder(sources);
  if (folder.empty()) return {};
  return tools::java::ReadClassFolder(folder);
}

std::vector<tools::java::ClassFile> ClassAndNested(const std::vector<tools::java::ClassFile>& all,
                                                   const std::string& name) {
  std::vector<tools::java::ClassFile> out;
  for (const auto& c : all) {
    if (c.name == name || c.name.rfind(name + "$", 0) == 0) out.push_back(c);
  }
  return out;
}

std::string RefusalOf(const std::vector<tools::java::ClassFile>& classes, const std::string& main) {
  try {
    // With the runtime library, as `zorvik build` converts.
    static const std::vector<tools::java::ClassFile> runtime = tools::java::ReadRuntimeLibrary(
        (fs::path(ZORVIK_BINARY).parent_path() / "sdk" / "java").string());
    tools::WriteImage(tools::java::Convert(classes, main, runtime));
  } catch (const tools::java::ConvertError& e) {
    // One refused construct comes without the count line that closes a list.
    std::string text = e.what();
    const std::string one = "\n1 construct is not supported";
    if (text.size() > one.size() && text.compare(text.size() - one.size(), one.size(), one) == 0 &&
        text.find('\n') == text.size() - one.size()) {
      text.resize(text.size() - one.size());
    }
    return text;
  } catch (const tools::ImageError& e) {
    return std::string("image: ") + e.what();
  }
  return "";
}

}  // namespace testing_support
