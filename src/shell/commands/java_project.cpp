// Building Java projects, the run cache and the starter project.
#include "shell/commands/java_project.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "image/image_writer.h"
#include "java/converter.h"
#include "pack/resource_pack.h"
#include "resources/game_files.h"
#include "resources/png_encoder.h"

extern char** environ;

namespace shell {
namespace {

namespace fs = std::filesystem;

}  // namespace

fs::path FindSdk(const std::string& option) {
  if (!option.empty()) return option;
  if (const char* env = std::getenv("ZORVIK_SDK"); env && *env) return env;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path("sdk/java") : exe.parent_path() / "sdk" / "java";
}

namespace {

// Whether an entry of the project is a file to take, by its name: anything but a folder (links
// included, which the folder rule then judges) with that extension.
bool IsCandidate(const fs::directory_entry& entry, const char* extension) {
  std::error_code ec;
  return entry.path().extension() == extension && !entry.is_directory(ec);
}

// A source or picture of the project must be a game file of it: a link out of the project, a
// FIFO or a device is refused before javac or the packer sees it.
void CheckInProject(const fs::path& project, const fs::path& file) {
  if (res::OpenGameFile(project, file).problem == res::FileProblem::kNotAllowed) {
    throw BuildError(res::NotInFolderText(file.string()));
  }
}

std::vector<std::string> JavaSources(const fs::path& src) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(src, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_directory() && it->path() == src / "res") {
      it.disable_recursion_pending();
    } else if (IsCandidate(*it, ".java")) {
      CheckInProject(src, it->path());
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
  const fs::path folder = src / "res";
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return;
  // A picture folder that is a link out of the project is refused like a picture would be.
  if (!res::IsInsideFolder(src, folder)) throw BuildError(res::NotInFolderText(folder.string()));
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.is_directory()) continue;
    if (!res::IsInsideFolder(src, entry.path())) {
      throw BuildError(res::NotInFolderText(entry.path().string()));
    }
    std::vector<fs::path> pictures;
    for (const auto& file : fs::directory_iterator(entry.path(), ec)) {
      if (IsCandidate(file, ".png")) pictures.push_back(file.path());
    }
    if (pictures.empty()) continue;
    std::sort(pictures.begin(), pictures.end());
    try {
      tools::PackFiles(out / ("sc1_" + entry.path().filename().string()), pictures, src);
    } catch (const tools::PackError& e) {
      throw BuildError(e.what());
    }
  }
  if (ec) throw BuildError(folder.string() + ": " + ec.message());
}

// The files a game opens by name at run time besides its image: BMP pictures and resource files
// made beforehand (sc1_*). Pictures under res/NAME are packed instead, and hidden folders left.
bool IsDataFile(const fs::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".bmp" || p.filename().string().starts_with("sc1_");
}

// Writes an open file's bytes to target, a piece at a time.
void CopyOpenFile(const res::OpenFile& file, const fs::path& from, const fs::path& target) {
  std::ofstream to(target, std::ios::binary | std::ios::trunc);
  if (!res::ReadInPieces(file, [&](const char* data, size_t size) {
        to.write(data, static_cast<std::streamsize>(size));
      }))
    throw BuildError(from.string() + ": cannot be read");
  to.close();
  if (!to) throw BuildError(target.string() + ": cannot be written");
}

// Copies the project's data files beside the image, each at the same place relative to it as in
// the project ("gfx/player.bmp" stays "gfx/player.bmp"), so that the names the game opens find
// them. They follow the folder rule: a link that stays inside the project is copied as the file
// it names, one that leads out stops the build, links to folders are not walked into, and the
// output folder, where it lies inside the project, is not read again.
void CopyDataFiles(const fs::path& src, const fs::path& out) {
  std::error_code ec;
  const fs::path out_real = fs::weakly_canonical(out, ec);
  for (auto it = fs::recursive_directory_iterator(src, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const fs::path& p = it->path();
    const fs::file_status status = it->symlink_status(ec);
    if (ec) break;
    if (fs::is_directory(status)) {
      std::error_code e;
      if (p.filename().string().starts_with(".") || fs::weakly_canonical(p, e) == out_real)
        it.disable_recursion_pending();
      continue;
    }
    if (!IsDataFile(p) || !(fs::is_regular_file(status) || fs::is_symlink(status))) continue;
    // The walk's paths all start with src and never pass through a link.
    const fs::path name = p.lexically_relative(src);
    const fs::path target = out / name;
    // Building into the project itself: the file is already where it goes.
    if (std::error_code e; fs::equivalent(p, target, e)) continue;
    // A data file is a game file like any other: a link that leads out of the project, a FIFO
    // or a device is refused, and no file larger than any picture the runtime could read is
    // copied into the build.
    const res::FileOpening opening = res::OpenGameFile(src, p);
    if (opening.problem == res::FileProblem::kNotAllowed)
      throw BuildError(res::NotInFolderText(name.generic_string()));
    if (opening.problem != res::FileProblem::kNone)
      throw BuildError(p.string() + ": cannot be read");
    if (opening.file.Size() > res::kMaxPictureFileBytes) {
      throw BuildError(name.generic_string() + ": larger than " +
                       std::to_string(res::kMaxPictureFileBytes >> 20) +
                       " MiB, more than the runtime reads of a picture file");
    }
    fs::create_directories(target.parent_path(), ec);
    if (ec) {
      throw BuildError(target.parent_path().string() + ": cannot be made: " + ec.message());
    }
    CopyOpenFile(opening.file, p, target);
  }
  if (ec) throw BuildError(src.string() + ": " + ec.message());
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

}  // namespace

std::string BuildErrorText(const std::string& command, const std::string& what) {
  const size_t last = what.rfind('\n');
  if (last == std::string::npos) return command + ": " + what + "\n";
  return what.substr(0, last + 1) + command + ": " + what.substr(last + 1) + "\n";
}

uint32_t ParseHeapSize(const std::string& text) {
  uint64_t value = 0;
  size_t digits = 0;
  while (digits < text.size() && digits < 9 &&
         std::isdigit(static_cast<unsigned char>(text[digits]))) {
    value = value * 10 + static_cast<uint64_t>(text[digits] - '0');
    ++digits;
  }
  const std::string suffix = text.substr(digits);
  if (suffix == "K" || suffix == "k") {
    value <<= 10;
  } else if (suffix == "M" || suffix == "m") {
    value <<= 20;
  } else if (!suffix.empty()) {
    digits = 0;
  }
  if (digits == 0 || value < vm::kDeviceHeapBytes || value > vm::kMaxHeapBytes || value % 4 != 0) {
    throw BuildError("--heap " + text +
                     ": the heap size is a multiple of 4 bytes from 65520 to 16M (e.g. 1M, "
                     "512K, 200000)");
  }
  return static_cast<uint32_t>(value);
}

void BuildJavaProject(const std::string& src_option, const std::string& out_option,
                      std::string main_class, const std::string& sdk_option, uint32_t heap_bytes) {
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
  // Copied first, so that a resource file packed from res/NAME wins over a stale copy.
  CopyDataFiles(src, out);
  PackResources(src, out);
  tools::java::ConvertFolder(classes.Path().string(), main_class, (out / "main.zvb").string(),
                             sdk.string(), heap_bytes);
}

namespace {

// What a cached build was made from: every source and picture (path, size, time of change) and
// the API's runtime library. Equal fingerprints need no new build.
std::string Fingerprint(const fs::path& src, const fs::path& sdk) {
  std::vector<std::string> entries;
  std::error_code ec;
  const auto stamp = [&](const fs::path& p, const std::string& name) {
    std::error_code e;
    const auto size = fs::file_size(p, e);
    const auto time = fs::last_write_time(p, e).time_since_epoch().count();
    entries.push_back(name + " " + std::to_string(size) + " " + std::to_string(time));
  };
  for (auto it = fs::recursive_directory_iterator(src, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const fs::path& p = it->path();
    if (it->is_directory() && p.filename().string().rfind('.', 0) == 0) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string ext = p.extension().string();
    if (it->is_regular_file() && (ext == ".java" || ext == ".png" || IsDataFile(p))) {
      stamp(p, fs::relative(p, src, ec).string());
    }
  }
  std::sort(entries.begin(), entries.end());
  // The runtime library, its packages of library classes too.
  const fs::path runtime = sdk / "zorvik" / "rt";
  for (auto it = fs::recursive_directory_iterator(runtime, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_regular_file())
      stamp(it->path(), "sdk/" + fs::relative(it->path(), runtime, ec).string());
  }
  std::string out;
  for (const std::string& e : entries)
    out += e + "\n";
  return out;
}

fs::path CacheFolderFor(const fs::path& project) {
  fs::path base;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".cache";
  } else {
    base = fs::temp_directory_path();
  }
  const std::string key = fs::weakly_canonical(project).string();
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(key));
  return base / "zorvik" / (project.filename().string() + "-" + hash);
}

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The run cache of one project is shared by every `zorvik run` of it, at once:
//
//   CACHE/build.lock      held (exclusive) by the one run that builds; others wait for it
//   CACHE/current         a link to the build in use, replaced in one rename
//   CACHE/build-XXXXXX/   one build: main.zvb, its symbols, resources, sources.stamp, run.lock
//
// A build is made in a fresh folder that nothing reads until `current` names it, and never
// changes after, so a run sees the old build or the new one, whole. Each run holds its build's
// run.lock shared until the process ends (it reads resources all along); a builder removes the
// builds that no run holds.
constexpr const char* kCurrent = "current";
constexpr const char* kBuildLock = "build.lock";
constexpr const char* kRunLock = "run.lock";
constexpr const char* kStamp = "sources.stamp";
constexpr const char* kBuildPrefix = "build-";

// An flock on a lock file, released when the object goes (or, for a run's build, kept for the
// life of the process).
class FileLock {
 public:
  FileLock(const fs::path& path, int operation, int open_flags = O_RDONLY) {
    fd_ = open(path.c_str(), open_flags | O_CLOEXEC, 0644);
    if (fd_ < 0) return;
    int result = 0;
    do {
      result = flock(fd_, operation);
    } while (result != 0 && errno == EINTR);
    if (result != 0) Release();
  }
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool Held() const { return fd_ >= 0; }
  // The file was removed while this waited for it.
  bool Removed() const {
    struct stat info {};
    return fstat(fd_, &info) != 0 || info.st_nlink == 0;
  }
  // Held until the process ends.
  void Keep() { fd_ = -1; }

 private:
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
};

// The build that CACHE/current names, when it was made from these sources; its run.lock is then
// held shared for the rest of the process, so no later build removes it.
std::optional<fs::path> UseCurrentBuild(const fs::path& cache, const std::string& fingerprint) {
  // A builder may replace the link and remove the build between the read and the lock; the new
  // link is then read again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::error_code ec;
    const fs::path name = fs::read_symlink(cache / kCurrent, ec);
    if (ec || name.empty() || name.has_parent_path()) return std::nullopt;
    const fs::path build = cache / name;
    FileLock lock(build / kRunLock, LOCK_SH);
    if (!lock.Held() || lock.Removed()) continue;
    if (ReadText(build / kStamp) != fingerprint) return std::nullopt;
    lock.Keep();
    return build;
  }
  return std::nullopt;
}

// Removes the builds that no run holds (and files of the cache's older layout, one build in the
// folder itself), but the current one. Called with build.lock held, so no build is under way.
void RemoveOldBuilds(const fs::path& cache, const fs::path& current) {
  std::error_code ec;
  std::vector<fs::path> old;
  for (const auto& entry : fs::directory_iterator(cache, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.path() == current || name == kBuildLock || name == kCurrent) continue;
    if (name.rfind(kBuildPrefix, 0) == 0 || entry.is_regular_file(ec)) old.push_back(entry.path());
  }
  for (const fs::path& p : old) {
    if (!fs::is_directory(p, ec)) {
      fs::remove(p, ec);
      continue;
    }
    // A build without a run.lock was left half made by a builder that stopped.
    const FileLock unused(p / kRunLock, LOCK_EX | LOCK_NB);
    if (unused.Held() || !fs::exists(p / kRunLock, ec)) fs::remove_all(p, ec);
  }
}

// A build folder that goes again unless it is published.
class NewBuild {
 public:
  explicit NewBuild(const fs::path& cache) {
    std::string pattern = (cache / (std::string(kBuildPrefix) + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw BuildError(cache.string() + ": cannot make a build folder");
    path_ = pattern;
  }
  ~NewBuild() {
    std::error_code ec;
    if (!published_) fs::remove_all(path_, ec);
  }
  NewBuild(const NewBuild&) = delete;
  NewBuild& operator=(const NewBuild&) = delete;
  const fs::path& Path() const { return path_; }

  // Seals the build (its stamp and run.lock) and points CACHE/current at it in one rename.
  void Publish(const fs::path& cache, const std::string& fingerprint) {
    std::ofstream(path_ / kRunLock, std::ios::binary);
    std::ofstream stamp(path_ / kStamp, std::ios::binary | std::ios::trunc);
    stamp << fingerprint;
    stamp.close();
    if (!stamp || !fs::exists(path_ / kRunLock))
      throw BuildError(path_.string() + ": cannot be written");
    const fs::path link = cache / (std::string(kCurrent) + ".new");
    std::error_code ec;
    fs::remove(link, ec);
    fs::create_symlink(path_.filename(), link, ec);
    if (!ec) fs::rename(link, cache / kCurrent, ec);
    if (ec) throw BuildError((cache / kCurrent).string() + ": " + ec.message());
    published_ = true;
  }

 private:
  fs::path path_;
  bool published_ = false;
};

}  // namespace

bool IsJavaProject(const std::string& path) {
  std::error_code ec;
  const fs::path dir = path;
  if (path.empty() || !fs::is_directory(dir, ec) || fs::exists(dir / "main.zvb", ec)) return false;
  return !JavaSources(dir).empty();
}

std::string PrepareRunPath(const std::string& path, const std::string& main_class,
                           const std::string& sdk_option) {
  std::error_code ec;
  const fs::path dir = path;
  if (!IsJavaProject(path)) return path;
  const fs::path sdk = FindSdk(sdk_option);
  const fs::path cache = CacheFolderFor(dir);
  // Another main class or API folder is another build.
  const std::string now =
      Fingerprint(dir, sdk) + "main " + main_class + "\nsdk " + sdk.string() + "\n";
  if (const auto build = UseCurrentBuild(cache, now)) return build->string();
  fs::create_directories(cache, ec);
  if (ec) throw BuildError(cache.string() + ": " + ec.message());
  // One build at a time: a run that comes while another builds waits, then finds its build.
  const FileLock building(cache / kBuildLock, LOCK_EX, O_RDWR | O_CREAT);
  if (!building.Held()) throw BuildError((cache / kBuildLock).string() + ": cannot be locked");
  if (const auto build = UseCurrentBuild(cache, now)) return build->string();
  std::cerr << "zorvik: building " << path << " into " << cache.string() << "\n";
  NewBuild build(cache);
  BuildJavaProject(path, build.Path().string(), main_class, sdk_option);
  build.Publish(cache, now);
  RemoveOldBuilds(cache, build.Path());
  if (const auto used = UseCurrentBuild(cache, now)) return used->string();
  throw BuildError(cache.string() + ": the build went missing");
}

namespace {

constexpr const char* kStarterMain = R"(import zorvik.ZvISL;
import zorvik.ZvSurface;

// A ball that the arrow keys move around the screen (240 x 320, y counts up from the bottom).
public class Main {
  public static void main(String[] args) {
    ZvISL isl = new ZvISL();
    ZvSurface ball = new ZvSurface("sprites", 0);  // res/sprites/00_ball.png
    int x = 112, y = 152;
    while (true) {
      int keys = isl.keys();
      if ((keys & ZvISL.KEY_LEFT) != 0 && x > 0) x -= 2;
      if ((keys & ZvISL.KEY_RIGHT) != 0 && x < 224) x += 2;
      if ((keys & ZvISL.KEY_UP) != 0 && y < 304) y += 2;
      if ((keys & ZvISL.KEY_DOWN) != 0 && y > 0) y -= 2;
      isl.beginFrame();
      isl.clear(0, 0, 64);
      ball.moveTo(x, y);
      ball.draw();
      isl.drawText(4, 4, "Arrow keys move the ball", 255, 255, 0);
      isl.present();
    }
  }
}
)";

// A 16 x 16 ball, shaded, on transparent corners.
std::vector<uint8_t> BallPicture() {
  constexpr int kSide = 16;
  std::vector<uint8_t> rgba(kSide * kSide * 4, 0);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const int dx = 2 * x - (kSide - 1), dy = 2 * y - (kSide - 1);
      const int d2 = dx * dx + dy * dy;
      if (d2 > kSide * kSide) continue;
      uint8_t* p = &rgba[static_cast<size_t>((y * kSide + x) * 4)];
      const int light = 255 - d2 * 150 / (kSide * kSide);
      p[0] = static_cast<uint8_t>(light);
      p[1] = static_cast<uint8_t>(light * 3 / 5);
      p[2] = 40;
      p[3] = 255;
    }
  }
  return res::EncodePng(rgba.data(), kSide, kSide, res::PngChannels::Rgba);
}

void WriteFile(const fs::path& p, const void* data, size_t size) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) throw BuildError(p.string() + ": cannot be written");
}

// The Java guide where it can be read on this machine: docs/java.md beside zorvik, or in the
// source tree that zorvik was built in (its build folder's parent); "" when neither has it.
std::string JavaGuidePath() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  for (const fs::path& dir : {exe.parent_path(), exe.parent_path().parent_path()}) {
    const fs::path guide = dir / "docs" / "java.md";
    if (fs::is_regular_file(guide, ec)) return guide.string();
  }
  return "";
}

}  // namespace

std::string ShellQuoted(const std::string& path) {
  const bool safe = !path.empty() && std::all_of(path.begin(), path.end(), [](unsigned char c) {
    return std::isalnum(c) || std::strchr("/._-+,:@%=", c) != nullptr;
  });
  if (safe) return path;
  std::string out = "'";
  for (const char c : path)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

void WriteStarterProject(const std::string& folder) {
  const fs::path dir = folder;
  std::error_code ec;
  if (fs::exists(dir, ec)) throw BuildError(folder + ": already exists; choose a new name");
  fs::create_directories(dir / "res" / "sprites", ec);
  if (ec) throw BuildError(folder + ": " + ec.message());
  const std::string main = kStarterMain;
  WriteFile(dir / "Main.java", main.data(), main.size());
  const std::vector<uint8_t> ball = BallPicture();
  if (ball.empty()) throw BuildError("the starter picture could not be made");
  WriteFile(dir / "res" / "sprites" / "00_ball.png", ball.data(), ball.size());
  const std::string name = dir.filename().string();
  const std::string guide = JavaGuidePath();
  const std::string readme =
      "# " + name + "\n" +
      "A Zorvik game in Java: Main.java moves res/sprites/00_ball.png with the arrow keys.\n" +
      "Run it with `zorvik run " + ShellQuoted(folder) + "` (it builds first).\n" +
      (guide.empty() ? std::string("`zorvik build --help` lists the build options.\n")
                     : "The Java guide, with the API and how pictures are shipped: [java.md](" +
                           fs::absolute(guide, ec).string() + ").\n");
  WriteFile(dir / "README.md", readme.data(), readme.size());
}

}  // namespace shell
