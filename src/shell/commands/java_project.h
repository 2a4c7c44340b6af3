// Java projects: building a folder of Java sources (and res/NAME/*.png pictures) into a program
// image, for `zorvik build`, for `zorvik run DIR` (which builds into a cache folder and rebuilds
// only when a source or picture changed) and for `zorvik new`.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "vm/image.h"

namespace shell {

class BuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The compiled API classes: `option`, else $ZORVIK_SDK, else sdk/java beside the executable.
std::filesystem::path FindSdk(const std::string& option);

// javac against the API, convert into OUTDIR/main.zvb (and its symbols), pack the pictures of
// res/NAME and copy the BMP and sc1_* files beside the image, keeping their sub-folders.
// An empty main_class picks the one class with a main method.
// heap_bytes is the heap area the program runs in (ParseHeapSize).
void BuildJavaProject(const std::string& src, const std::string& out, std::string main_class,
                      const std::string& sdk, uint32_t heap_bytes = vm::kDefaultJavaHeapBytes);

// `zorvik build --heap SIZE`: bytes, or with a K or M suffix (1M = 1048576 bytes); from the
// device's 65520 bytes to 16M, a multiple of 4. Throws BuildError with the rule otherwise.
uint32_t ParseHeapSize(const std::string& text);

// Whether `zorvik run PATH` builds PATH first: a folder with Java sources and no main.zvb.
bool IsJavaProject(const std::string& path);

// For `zorvik run PATH`: a Java project is built into a cache folder (again only when a source, a
// picture, a data file, the API or the build options changed since) whose path comes back; any
// other path comes back as it is. main_class and sdk are `zorvik build`'s --main and --sdk.
// Progress and javac's messages go to standard error.
std::string PrepareRunPath(const std::string& path, const std::string& main_class = "",
                           const std::string& sdk = "");

// An error of a build as `command` prints it, ending in a newline. A list of refusals stands line
// by line as a compiler lists its errors (File.java:LINE: ...), the command's name before its last
// line, the count; a one-line error is "zorvik build: what".
std::string BuildErrorText(const std::string& command, const std::string& what);

// A path as a POSIX shell reads it back: as it is when it holds only safe characters, else in
// single quotes ("my game" becomes 'my game').
std::string ShellQuoted(const std::string& path);

// Writes a starter project into a new folder: Main.java moving a sprite with the keys,
// res/sprites/00_ball.png and a README.
void WriteStarterProject(const std::string& folder);

}  // namespace shell
