// The worker's body: one VM instance for one run of a program image.
#include "shell/run_image.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "natives/native.h"
#include "vm/errors.h"
#include "vm/vm.h"

namespace shell {

std::string ResolveImagePath(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    return (std::filesystem::path(path) / "main.zvb").string();
  }
  return path;
}

namespace {

std::string WithTrace(std::string message, const std::vector<vm::CVM::TraceFrame>& frames,
                      const vm::Symbols& symbols) {
  for (size_t i = 0; i < frames.size(); ++i) {
    message += i == 0 ? " at " : ", called from ";
    message += symbols.Describe(frames[i].method, frames[i].offset);
  }
  return message;
}

}  // namespace

int RunImageBytes(const std::vector<uint8_t>& bytes, natives::Host& host,
                  const vm::Symbols* symbols) {
  natives::RegisterStandardNatives();
  auto machine = std::make_unique<vm::CVM>(&host);
  {
    vm::VmLockScope hold(machine->Lock());
    try {
      machine->Start(bytes.data(), bytes.size());
      machine->RunMain();
    } catch (const vm::FatalError& error) {
      machine->Fail(error);
    } catch (const vm::ThreadStop&) {
      // A VM thread's fatal error stopped the main run; it is recorded in the machine.
    }
    // Stops and joins the VM threads, whose errors are recorded as well.
    machine->Teardown();
  }
  if (const auto failure = machine->Failure()) {
    std::string message = failure->Describe();
    if (symbols) message = WithTrace(std::move(message), machine->FaultTrace(), *symbols);
    host.ShowMessage("Zorvik", message);
    return 1;
  }
  return 0;
}

int RunImageFile(const std::string& path, natives::Host& host) {
  const std::string image_path = ResolveImagePath(path);
  std::ifstream in(image_path, std::ios::binary);
  if (!in) {
    host.ShowMessage("Zorvik", image_path);
    return 0;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  host.SetGameFolder(std::filesystem::path(image_path).parent_path());
  std::optional<vm::Symbols> symbols = vm::Symbols::ForImage(image_path);
  if (symbols && !symbols->Describes(bytes.data(), bytes.size())) symbols.reset();
  return RunImageBytes(bytes, host, symbols ? &*symbols : nullptr);
}

}  // namespace shell
