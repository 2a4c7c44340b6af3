// `zorvik export-web GAMEDIR -o SITEDIR [--single-file]`: writes a game as a static web site
// (index.html, the player's script, the runtime's wasm and its loader, and the game's files in
// game/), or with --single-file as one self-contained HTML file that also opens from the file
// system. The runtime is the one `make web` built (web-runtime/ beside the executable); this
// only copies it (docs/web.md).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "machine/machine.h"
#include "resources/game_files.h"
#include "shell/command.h"
#include "shell/commands/java_project.h"
#include "vm/image.h"
#include "vm/symbols.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

class ExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Arguments {
  std::string game;
  std::string out;
  std::string runtime;
  bool single_file = false;
};

// The files of the runtime that every site gets.
constexpr const char* kLoader = "zorvik.js";
constexpr const char* kWasm = "zorvik.wasm";
constexpr const char* kPage = "index.html";
constexpr const char* kScript = "player.js";

fs::path DefaultRuntime() {
  std::error_code ec;
  const auto exe = fs::read_symlink("/proc/self/exe", ec);
  return (ec ? fs::path() : exe.parent_path()) / "web-runtime";
}

// The most bytes of the game's files that one page holds: base64 makes it a third larger, and
// a browser keeps the page, the decoded files and the runtime's copies in memory at once.
constexpr uint64_t kMaxSingleFileBytes = uint64_t{128} << 20;

std::string MiB(uint64_t bytes) {
  return std::to_string(bytes >> 20) + " MiB";
}

// A file opened for reading: a game file under the folder rule, or one of the runtime's.
res::OpenFile OpenInput(const fs::path& path, const std::string& name,
                        const fs::path* game_folder) {
  res::FileOpening opening =
      game_folder ? res::OpenGameFile(*game_folder, path) : res::OpenRegularFile(path);
  if (opening.problem == res::FileProblem::kNotAllowed) {
    throw ExportError(game_folder ? res::NotInFolderText(name) : path.string() + ": not a file");
  }
  if (!opening.file.IsOpen()) throw ExportError(path.string() + ": cannot be read");
  return std::move(opening.file);
}

std::string ReadAll(const res::OpenFile& file, const fs::path& path, uint64_t limit) {
  const res::FileBytes read = res::ReadFileBytes(file, limit);
  if (read.problem == res::FileProblem::kTooLarge) {
    throw ExportError(path.string() + ": larger than " + MiB(limit));
  }
  if (read.problem != res::FileProblem::kNone)
    throw ExportError(path.string() + ": cannot be read");
  return std::string(read.bytes.begin(), read.bytes.end());
}

// The runtime's page and scripts, which the build wrote: whole, up to a sane bound.
std::string ReadRuntime(const fs::path& path) {
  return ReadAll(OpenInput(path, path.string(), nullptr), path, uint64_t{256} << 20);
}

// A file the export writes. It must lie inside the site folder once every link on its path is
// resolved, and be a regular file or nothing yet: the folder may hold links left by anybody, and
// a link there must not turn a copy into a write elsewhere.
class Output {
 public:
  // site: the folder that must hold path, or empty for a path of the user's own choosing.
  Output(const fs::path& site, const fs::path& path) : path_(path) {
    if (!site.empty() && !res::IsInsideFolder(site, path)) {
      throw ExportError("not writing outside the site folder: " + path.string());
    }
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(path, ec);
    if (ec) throw ExportError(path.string() + ": cannot be written");
    const auto type = fs::symlink_status(resolved, ec).type();
    if (type != fs::file_type::not_found && type != fs::file_type::regular) {
      throw ExportError(path.string() + ": not a file, not written");
    }
    fd_ = open(resolved.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
               0644);
    struct stat info {};
    if (fd_ >= 0 && (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))) {
      close(fd_);
      throw ExportError(path.string() + ": not a file, not written");
    }
    if (fd_ < 0) throw ExportError(path.string() + ": cannot be written");
  }
  ~Output() {
    if (fd_ >= 0) close(fd_);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Write(const char* data, size_t size) {
    while (size > 0) {
      const ssize_t n = write(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw ExportError(path_.string() + ": cannot be written");
      data += n;
      size -= static_cast<size_t>(n);
    }
  }
  void Close() {
    const int fd = std::exchange(fd_, -1);
    if (close(fd) != 0) throw ExportError(path_.string() + ": cannot be written");
  }

 private:
  fs::path path_;
  int fd_ = -1;
};

void Write(const fs::path& site, const fs::path& path, const std::string& bytes) {
  Output out(site, path);
  out.Write(bytes.data(), bytes.size());
  out.Close();
}

// Copies an open file in pieces, so that no file is ever held whole.
void Copy(const res::OpenFile& from, const fs::path& source, const fs::path& site,
          const fs::path& to) {
  Output out(site, to);
  if (!res::ReadInPieces(from, [&](const char* data, size_t size) { out.Write(data, size); }))
    throw ExportError(source.string() + ": cannot be read");
  out.Close();
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const size_t length = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 0;
    if (length == 0 || i + length > text.size()) return false;
    uint32_t point = length == 1 ? c : c & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = point << 6 | (next & 0x3F);
    }
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point < 0xE000)) {
      return false;
    }
    i += length;
  }
  return true;
}

// One of the game's files: its name on the site (its path in the game's folder, '/'-separated),
// where it is, and the most bytes that the runtime could ever use of it.
struct GameFile {
  std::string name;
  fs::path path;
  uint64_t limit;
};

// The game's files: the image as main.zvb, its symbols, and the resource (sc1_*) and BMP files
// of its folder and the folders below. Names are the names in the folder, never a resolved link;
// links to folders are not followed, and a name that is not UTF-8 (which no program can ask
// for) is left out.
std::vector<GameFile> GameFileList(const fs::path& image, const fs::path& folder) {
  std::vector<GameFile> files = {{"main.zvb", image, vm::CImage::kMaxImageBytes}};
  const fs::path symbols = fs::path(image.string() + ".sym");
  std::error_code ec;
  if (fs::exists(fs::symlink_status(symbols, ec))) {
    files.push_back({"main.zvb.sym", symbols, vm::Symbols::kMaxFileBytes});
  }
  std::vector<GameFile> data;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().filename().string();
    if (!name.empty() && name[0] == '.') {
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (it->symlink_status(ec).type() == fs::file_type::directory) continue;
    const std::string lower = Lower(name);
    const bool bmp = lower.size() > 4 && lower.ends_with(".bmp");
    if (!bmp && !lower.starts_with("sc1_")) continue;
    const std::string relative = it->path().lexically_relative(folder).generic_string();
    if (!IsUtf8(relative)) {
      std::cerr << "zorvik export-web: left out " << it->path().string()
                << ": its name is not UTF-8, so no game can load it\n";
      continue;
    }
    data.push_back({relative, it->path(), res::kMaxPictureFileBytes});
  }
  std::sort(data.begin(), data.end(),
            [](const GameFile& a, const GameFile& b) { return a.name < b.name; });
  files.insert(files.end(), data.begin(), data.end());
  return files;
}

res::OpenFile OpenGameFile(const GameFile& file, const fs::path& folder) {
  res::OpenFile opened = OpenInput(file.path, file.name, &folder);
  if (opened.Size() > file.limit) {
    throw ExportError("too large to be a game file: " + file.name + " (" + MiB(file.limit) +
                      " at most)");
  }
  return opened;
}

// A JSON string inside a script element: UTF-8 as it is; quotes, backslashes, control
// characters and the bytes that could end the element early ('<', '>', '&') escaped.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == 0x7F) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string HtmlText(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Base64(const std::string& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t n = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                       uint8_t(bytes[i + 2]);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const uint32_t n = uint32_t(uint8_t(bytes[i])) << 16 | (two ? uint8_t(bytes[i + 1]) << 8 : 0);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += two ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// A script's text inside an HTML script element: "</script" may not appear.
std::string InlineScript(std::string code) {
  for (size_t at = 0; (at = code.find("</", at)) != std::string::npos; at += 3) {
    code.replace(at, 2, "<\\/");
  }
  return "<script>\n" + code + "\n</script>";
}

std::string Replace(std::string page, const std::string& mark, const std::string& with) {
  const size_t at = page.find(mark);
  if (at == std::string::npos) throw ExportError("the runtime's index.html lacks " + mark);
  return page.replace(at, mark.size(), with);
}

void Export(const Arguments& a) {
  const fs::path runtime = a.runtime.empty() ? DefaultRuntime() : fs::path(a.runtime);
  for (const char* name : {kLoader, kWasm, kPage, kScript}) {
    if (!fs::is_regular_file(runtime / name)) {
      throw ExportError("the web runtime is not built (" + (runtime / name).string() +
                        " is missing): `make web` builds it where emscripten is installed");
    }
  }
  // A folder of Java sources is built first, as `zorvik run` does.
  const std::string path = PrepareRunPath(a.game);
  const fs::path image = zorvik::ResolveImagePath(path);
  if (!fs::is_regular_file(image)) throw ExportError("no program image at " + image.string());
  const fs::path folder = image.parent_path().empty() ? fs::path(".") : image.parent_path();

  // The game's name keys its settings in the browser's storage and titles the page.
  std::string id = fs::path(a.game).lexically_normal().filename().string();
  if (id.empty() || id == ".") {
    id = fs::absolute(a.game).lexically_normal().parent_path().filename().string();
  }
  if (id.empty() || !IsUtf8(id)) id = "game";

  // Every file is opened under the folder rule, and its size checked, before anything is
  // written; each is opened again (and checked again) when it is copied.
  const std::vector<GameFile> files = GameFileList(image, folder);
  uint64_t total = 0;
  for (const GameFile& file : files)
    total += OpenGameFile(file, folder).Size();
  if (a.single_file && total > kMaxSingleFileBytes) {
    throw ExportError("the game's files take " + MiB(total) + ", more than the " +
                      MiB(kMaxSingleFileBytes) +
                      " that --single-file holds; export a folder instead");
  }

  std::string manifest =
      "{\"id\":" + JsonString(id) + ",\"title\":" + JsonString(id) + ",\"files\":{";
  for (size_t i = 0; i < files.size(); ++i) {
    manifest +=
        (i ? "," : "") + JsonString(files[i].name) + ":" +
        (a.single_file
             ? "\"" +
                   Base64(ReadAll(OpenGameFile(files[i], folder), files[i].path, files[i].limit)) +
                   "\""
             : "null");
  }
  manifest += "}";
  if (a.single_file) manifest += ",\"wasm\":\"" + Base64(ReadRuntime(runtime / kWasm)) + "\"";
  manifest += "}";

  std::string page = ReadRuntime(runtime / kPage);
  page = Replace(page, "<title>Zorvik</title>", "<title>" + HtmlText(id) + "</title>");
  page =
      Replace(page, "<!--zorvik:game-->", "<script>window.zorvikGame = " + manifest + ";</script>");
  const fs::path out(a.out);
  std::error_code ec;
  if (a.single_file) {
    page = Replace(page, "<!--zorvik:scripts-->",
                   InlineScript(ReadRuntime(runtime / kLoader)) + "\n" +
                       InlineScript(ReadRuntime(runtime / kScript)));
    if (out.has_parent_path()) fs::create_directories(out.parent_path(), ec);
    Write(fs::path(), out, page);
    return;
  }
  page = Replace(page, "<!--zorvik:scripts-->",
                 "<script src=\"zorvik.js\"></script>\n<script src=\"player.js\"></script>");
  if (!res::IsInsideFolder(out, out / "game")) {
    throw ExportError("not writing outside the site folder: " + (out / "game").string());
  }
  fs::create_directories(out / "game", ec);
  if (!fs::is_directory(out / "game")) throw ExportError(out.string() + ": cannot be created");
  for (const char* name : {kLoader, kWasm, kScript}) {
    const fs::path source = runtime / name;
    Copy(OpenInput(source, source.string(), nullptr), source, out, out / name);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    const fs::path target = out / "game" / fs::path(files[i].name);
    // The folders below game/ are checked before they are made, and the file before it is
    // written, so that a link left in the site cannot lead either elsewhere.
    if (!res::IsInsideFolder(out, target)) {
      throw ExportError("not writing outside the site folder: " + target.string());
    }
    fs::create_directories(target.parent_path(), ec);
    Copy(OpenGameFile(files[i], folder), files[i].path, out, target);
  }
  Write(out, out / kPage, page);
}

void Setup(CLI::App& app, CommandContext& context) {
  auto* cmd = app.add_subcommand("export-web", "Write a game as a static web site");
  auto& a = context.Keep<Arguments>();
  cmd->add_option("gamedir", a.game, "The game: a folder with main.zvb, an image, or Java sources")
      ->required();
  cmd->add_option("-o,--output", a.out,
                  "The site's folder (with --single-file: the HTML file to write)")
      ->required();
  cmd->add_flag("--single-file", a.single_file,
                "One self-contained HTML file that also opens from the file system");
  cmd->add_option("--runtime", a.runtime,
                  "The folder of the built web runtime (default: web-runtime beside zorvik)");
  cmd->callback([&] {
    try {
      Export(a);
      context.status = 0;
    } catch (const std::exception& e) {
      std::cerr << BuildErrorText("zorvik export-web", e.what());
      context.status = 1;
    }
  });
}

const CommandRegistration registration(33, Setup);

}  // namespace
}  // namespace shell
