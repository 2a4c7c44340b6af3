// `zorvik build SRCDIR -o OUTDIR [--main CLASS]`: compiles a Java project with javac against the
// Zorvik API, converts the classes into OUTDIR/main.zvb and packs the project's pictures.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "image/image_writer.h"
#include "java/converter.h"
#include "pack/resource_pack.h"
#include "shell/command.h"

extern char** environ;

namespace shell {
namespace {

namespace fs = std::filesystem;

class BuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The compiled API classes: --sdk, else $ZORVIK_SDK, else sdk/java beside the executable.
fs::path FindSdk(const std::string& option) {
  if (!option.empty()) return option;
  if (const char* env = std::getenv("ZORVIK_SDK"); env && *env) return env;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path("sdk/java") : exe.parent_path() / "sdk" / "java";
}

std::vector<std::string> JavaSources(const fs::path& src) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(src, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_directory() && it->path() == src / "res") {
      it.disable_recursion_pending();
    } else if (it->is_regular_file() && it->path().extension() == ".java") {
      out.push_back(it->path().string());
    }
  }
  if (ec) throw BuildError(src.string() + ": " + ec.message());
  std::sort(out.begin(), out.end());
  return out;
}

// Runs javac directly (no shell), so file names are passed as they are.
void RunJavac(const fs::path& sdk, const fs::path& classes,
              const std::vector<std::string>& sources) {
  std::vector<std::string> args = {
      "javac", "--release",  "8",  "-Xlint:-options", "-encoding", "UTF-8", "-g:source,lines",
      "-cp",   sdk.string(), "-d", classes.string()};
  args.insert(args.end(), sources.begin(), sources.end());
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "javac", nullptr, nullptr, argv.data(), environ) != 0) {
    throw BuildError("javac was not found; install a JDK (default-jdk-headless)");
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw BuildError("javac reported errors");
  }
}

// Pictures: every folder SRCDIR/res/NAME with PNG files becomes the resource file OUTDIR/sc1_NAME,
// the pictures in file-name order as entries 0, 1, 2, ...
void PackResources(const fs::path& src, const fs::path& out) {
  const fs::path res = src / "res";
  std::error_code ec;
  if (!fs::is_directory(res, ec)) return;
  for (const auto& entry : fs::directory_iterator(res, ec)) {
    if (!entry.is_directory()) continue;
    std::vector<fs::path> pictures;
    for (const auto& file : fs::directory_iterator(entry.path(), ec)) {
      if (file.is_regular_file() && file.path().extension() == ".png")
        pictures.push_back(file.path());
    }
    if (pictures.empty()) continue;
    std::sort(pictures.begin(), pictures.end());
    try {
      tools::PackFiles(out / ("sc1_" + entry.path().filename().string()), pictures);
    } catch (const tools::PackError& e) {
      throw BuildError(e.what());
    }
  }
  if (ec) throw BuildError(res.string() + ": " + ec.message());
}

// A scratch folder for the class files, removed again however the build ends.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "zorvik-build-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw BuildError("cannot make a scratch folder");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

void Build(const std::string& src_option, const std::string& out_option, std::string main_class,
           const std::string& sdk_option) {
  const fs::path src = src_option, out = out_option;
  std::error_code ec;
  if (!fs::is_directory(src, ec)) throw BuildError(src_option + ": not a folder");
  const std::vector<std::string> sources = JavaSources(src);
  if (sources.empty()) throw BuildError(src_option + ": no .java files");
  const fs::path sdk = FindSdk(sdk_option);
  if (!fs::is_directory(sdk / "zorvik", ec)) {
    throw BuildError(sdk.string() + ": the compiled Zorvik API is not there (use --sdk)");
  }

  ScratchFolder classes;
  RunJavac(sdk, classes.Path(), sources);
  const auto files = tools::java::ReadClassFolder(classes.Path().string());
  if (main_class.empty()) {
    const auto mains = tools::java::MainClasses(files);
    if (mains.size() != 1) {
      throw BuildError(mains.empty()
                           ? "no class has a main(String[]) method"
                           : "several classes have a main method; choose one with --main");
    }
    main_class = mains.front();
  }
  fs::create_directories(out, ec);
  if (ec) throw BuildError(out_option + ": " + ec.message());
  PackResources(src, out);
  tools::java::ConvertFolder(classes.Path().string(), main_class, (out / "main.zvb").string(),
                             sdk.string());
}

void Setup(CLI::App& app) {
  auto* cmd = app.add_subcommand("build", "Compile a Java project into OUTDIR/main.zvb");
  static std::string src, out, main_class, sdk;
  cmd->add_option("srcdir", src, "Folder with the .java files (and res/NAME/*.png)")->required();
  cmd->add_option("-o,--output", out, "Folder to write main.zvb and resource files into")
      ->required();
  cmd->add_option("--main", main_class, "Class whose main(String[]) starts the program");
  cmd->add_option("--sdk", sdk, "Folder with the compiled Zorvik API classes");
  cmd->callback([] {
    try {
      Build(src, out, main_class, sdk);
      ExitStatus() = 0;
    } catch (const std::exception& e) {
      std::cerr << "zorvik build: " << e.what() << "\n";
      ExitStatus() = 1;
    }
  });
}

const CommandRegistration registration(31, Setup);

}  // namespace
}  // namespace shell
