// Runs one program image to its end: read the file, start the VM, run main, tear down. The
// status is 0 when main returned or the image is missing (after a message box naming its path),
// 1 after a fatal error on the main thread or any VM thread (the first one that happened), which
// the user is shown in a message box captioned "Zorvik". Teardown stops the VM threads first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "natives/host.h"
#include "vm/symbols.h"

namespace shell {

// What a run reports on standard error besides its messages. Whatever is asked, a run that ends
// with "heap out of memory" prints the heap census first.
struct RunReports {
  bool heap_report = false;  // the heap census when the run ends
  bool gc_log = false;       // the census after every collection
  bool stats = false;        // frames, collections, peak live bytes, time collecting
};

// A folder is taken to hold main.zvb.
std::string ResolveImagePath(const std::string& path);

// With symbols (a converted program's main.zvb.sym), a fatal error's message names the method and
// source line where it struck and the callers: "VM: illegal reference at Main.insert
// (Main.java:14), called from Main.main (Main.java:40)".
int RunImageBytes(const std::vector<uint8_t>& bytes, natives::Host& host,
                  const RunReports& reports = {}, const vm::Symbols* symbols = nullptr);
int RunImageFile(const std::string& path, natives::Host& host, const RunReports& reports = {});

}  // namespace shell
