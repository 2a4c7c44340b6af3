// `zorvik export-web GAMEDIR -o SITEDIR [--single-file]`: writes a game as a static web site
// (index.html, the player's script, the runtime's wasm and its loader, and the game's files in
// game/), or with --single-file as one self-contained HTML file that also opens from the file
// system. The runtime is the one `make web` built (web-runtime/ beside the executable); this
// only copies it (docs/web.md).
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "machine/machine.h"
#include "shell/command.h"
#include "shell/commands/java_project.h"
#include "shell/read_file.h"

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

std::string Read(const fs::path& path) {
  auto text = ReadWholeFile(path.string());
  if (!text) throw ExportError(path.string() + ": cannot be read");
  return std::move(*text);
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw ExportError(path.string() + ": cannot be written");
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The game's files as the site names them: the image as main.zvb, its symbols, and the resource
// (sc1_*) and BMP files of its folder and the folders below.
std::vector<std::pair<std::string, fs::path>> GameFiles(const fs::path& image) {
  std::vector<std::pair<std::string, fs::path>> files = {{"main.zvb", image}};
  const fs::path symbols = fs::path(image.string() + ".sym");
  if (fs::is_regular_file(symbols)) files.emplace_back("main.zvb.sym", symbols);
  const fs::path folder = image.parent_path().empty() ? fs::path(".") : image.parent_path();
  std::vector<std::pair<std::string, fs::path>> data;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().filename().string();
    if (!name.empty() && name[0] == '.') {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    const std::string lower = Lower(name);
    const bool bmp = lower.size() > 4 && lower.ends_with(".bmp");
    if (!bmp && !lower.starts_with("sc1_")) continue;
    data.emplace_back(fs::relative(it->path(), folder).generic_string(), it->path());
  }
  std::sort(data.begin(), data.end());
  files.insert(files.end(), data.begin(), data.end());
  return files;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c >= 0x7F) {
      // Escaped as Latin-1 code points, so no byte can end the script element early.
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

  // The game's name keys its settings in the browser's storage and titles the page.
  std::string id = fs::path(a.game).lexically_normal().filename().string();
  if (id.empty() || id == ".") {
    id = fs::absolute(a.game).lexically_normal().parent_path().filename().string();
  }
  if (id.empty()) id = "game";
  const auto files = GameFiles(image);

  std::string manifest =
      "{\"id\":" + JsonString(id) + ",\"title\":" + JsonString(id) + ",\"files\":{";
  for (size_t i = 0; i < files.size(); ++i) {
    manifest += (i ? "," : "") + JsonString(files[i].first) + ":" +
                (a.single_file ? "\"" + Base64(Read(files[i].second)) + "\"" : "null");
  }
  manifest += "}";
  if (a.single_file) manifest += ",\"wasm\":\"" + Base64(Read(runtime / kWasm)) + "\"";
  manifest += "}";

  std::string page = Read(runtime / kPage);
  page = Replace(page, "<title>Zorvik</title>", "<title>" + id + "</title>");
  page =
      Replace(page, "<!--zorvik:game-->", "<script>window.zorvikGame = " + manifest + ";</script>");
  const fs::path out(a.out);
  std::error_code ec;
  if (a.single_file) {
    page = Replace(
        page, "<!--zorvik:scripts-->",
        InlineScript(Read(runtime / kLoader)) + "\n" + InlineScript(Read(runtime / kScript)));
    if (out.has_parent_path()) fs::create_directories(out.parent_path(), ec);
    Write(out, page);
    return;
  }
  page = Replace(page, "<!--zorvik:scripts-->",
                 "<script src=\"zorvik.js\"></script>\n<script src=\"player.js\"></script>");
  fs::create_directories(out / "game", ec);
  if (!fs::is_directory(out / "game")) throw ExportError(out.string() + ": cannot be created");
  for (const char* name : {kLoader, kWasm, kScript}) {
    fs::copy_file(runtime / name, out / name, fs::copy_options::overwrite_existing, ec);
    if (ec) throw ExportError((out / name).string() + ": cannot be written");
  }
  for (const auto& [name, source] : files) {
    const fs::path target = out / "game" / name;
    fs::create_directories(target.parent_path(), ec);
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec) throw ExportError(target.string() + ": cannot be written");
  }
  Write(out / kPage, page);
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
      std::cerr << "zorvik export-web: " << e.what() << "\n";
      context.status = 1;
    }
  });
}

const CommandRegistration registration(33, Setup);

}  // namespace
}  // namespace shell
