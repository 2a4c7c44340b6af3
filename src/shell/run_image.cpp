// The worker's body: one VM instance for one run of a program image.
#include "shell/run_image.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "heap/census.h"
#include "natives/native.h"
#include "shell/input_script.h"
#include "vm/errors.h"
#include "vm/vm.h"

namespace shell {
namespace {

// Native classes are known by name; program classes by the symbols file's names when there is
// one, else by number.
void PrintCensus(const heap::CHeap& heap, std::string_view title, const vm::Symbols* symbols) {
  const auto class_name = [symbols](uint32_t class_id) {
    const std::string_view native = natives::NativeClassName(class_id);
    if (native.empty() && symbols) return symbols->ClassName(class_id);
    return std::string(native);
  };
  std::fputs(heap::Census(heap, title, class_name).c_str(), stderr);
}

double Milliseconds(std::chrono::nanoseconds t) {
  return std::chrono::duration<double, std::milli>(t).count();
}

// Prints the reports a run was asked for; the heap's listener keeps the collector's figures,
// which outlive a heap that a failed start has already released.
class RunReporter {
 public:
  RunReporter(const RunReports& reports, const vm::Symbols* symbols)
      : reports_(reports), symbols_(symbols) {}

  heap::CHeap::Listener Listener() {
    return [this](const heap::CHeap& heap, heap::CHeap::Event event) {
      stats_ = heap.Stats();
      if (event == heap::CHeap::Event::kOutOfMemory) {
        PrintCensus(heap, "heap out of memory", symbols_);
        out_of_memory_shown_ = true;
      } else if (reports_.gc_log) {
        PrintCensus(heap, "heap after collection " + std::to_string(stats_.collections), symbols_);
      }
    };
  }

  // At the end of the run, with the VM lock held.
  void AtEnd(vm::CVM& machine) {
    heap::CHeap* heap = machine.Started() ? &machine.Heap() : nullptr;
    const heap::CollectorStats stats = heap ? heap->Stats() : stats_;
    // An array too large for any heap is refused before the heap is asked.
    const auto failure = machine.Failure();
    if (heap && !out_of_memory_shown_ && failure &&
        failure->Describe().find("heap out of memory") != std::string::npos) {
      PrintCensus(*heap, "heap out of memory", symbols_);
    }
    if (reports_.heap_report && heap) {
      // One more collection, not counted in the statistics, so that the census shows only what
      // the program still reaches.
      heap->Collect();
      PrintCensus(*heap, "heap at exit", symbols_);
    }
    if (!reports_.stats) return;
    std::string peak = std::to_string(stats.peak_live_bytes) + " bytes, found by a collection";
    if (stats.collections == 0) {
      peak = std::to_string(heap ? heap->UsedBytes() : 0) + " bytes in use (nothing collected)";
    }
    std::fprintf(stderr,
                 "run statistics:\n"
                 "  frames presented  %u\n"
                 "  collections       %llu\n"
                 "  peak live         %s\n"
                 "  time collecting   %.3f ms in all, longest pause %.3f ms\n",
                 ProgramFrames(), static_cast<unsigned long long>(stats.collections), peak.c_str(),
                 Milliseconds(stats.total_time), Milliseconds(stats.longest_pause));
  }

 private:
  RunReports reports_;
  const vm::Symbols* symbols_;
  heap::CollectorStats stats_;
  bool out_of_memory_shown_ = false;
};

}  // namespace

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

int RunImageBytes(const std::vector<uint8_t>& bytes, natives::Host& host, const RunReports& reports,
                  const vm::Symbols* symbols) {
  natives::RegisterStandardNatives();
  auto machine = std::make_unique<vm::CVM>(&host);
  RunReporter reporter(reports, symbols);
  machine->SetHeapListener(reporter.Listener());
  host.SetRunEndReport([&] {
    vm::VmLockScope hold(machine->Lock());
    reporter.AtEnd(*machine);
  });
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
    {
      vm::VmUnlockScope unlocked(machine->Lock());
      host.ReportRunEnd();
    }
    // Stops and joins the VM threads, whose errors are recorded as well.
    machine->Teardown();
  }
  host.SetRunEndReport({});
  if (const auto failure = machine->Failure()) {
    std::string message = failure->Describe();
    if (symbols) message = WithTrace(std::move(message), machine->FaultTrace(), *symbols);
    host.ShowMessage("Zorvik", message);
    return 1;
  }
  return 0;
}

int RunImageFile(const std::string& path, natives::Host& host, const RunReports& reports) {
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
  std::optional<vm::Symbols> symbols = vm::Symbols::ForImage(image_path);
  if (symbols && !symbols->Describes(bytes.data(), bytes.size())) symbols.reset();
  return RunImageBytes(bytes, host, reports, symbols ? &*symbols : nullptr);
}

}  // namespace shell
