// The worker's body: one VM instance for one run of a program image.
#include "shell/run_image.h"

#include <filesystem>
#include <fstream>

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

int RunImageBytes(const std::vector<uint8_t>& bytes, natives::Host& host) {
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
    host.ShowMessage("Zorvik", failure->Describe());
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
  // One byte past the largest image is enough for the loader to refuse a larger file.
  std::vector<uint8_t> bytes(vm::CImage::kMaxImageBytes + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  host.SetGameFolder(std::filesystem::path(image_path).parent_path());
  return RunImageBytes(bytes, host);
}

}  // namespace shell
