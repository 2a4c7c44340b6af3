// Saved states: loaded into a run of a fixed program (two sprites, a resource one and a BMP one,
// a thread that makes garbage and sleeps, a frame loop) and, when they load, run for a few
// steps. A state file carries a checksum that random bytes never match, so an input is taken two
// ways: as a whole file (the header's checks), or, when its first byte is odd, as patches to a
// real state's body (5 bytes each: offset, new byte) sealed with a fresh checksum, which is what
// reaches the checks of the body itself.
#include <zlib.h>

#include <cstring>
#include <string>

#include "asm/assembler.h"
#include "fuzz_target.h"
#include "machine/machine.h"

namespace {

const char* const kProgram = R"(
.class Main
.class Task
.group
.subgroup
.entry 0x1801 run
.string bmp "dot.bmp"
.string sprites "sprites"

.method main class=Main id=0 args=0 locals=2
    new native 25
    dup
    invokespecial native 16:0
    putstatic 0
    getstatic 0
    ldc bmp
    invokevirtual native 25:1
    new native 25
    dup
    invokespecial native 16:0
    putstatic 1
    getstatic 1
    ldc sprites
    iconst_1
    invokevirtual native 25:2
    new native 22
    astore_1
    aload_1
    new Task
    invokevirtual native 22:1
    aload_1
    invokevirtual native 22:2
loop:
    aconst_null
    invokevirtual native 23:1
    getstatic 0
    invokevirtual native 25:3
    getstatic 1
    invokevirtual native 25:3
    aconst_null
    invokevirtual native 23:2
    goto loop

.method run class=Task id=1 args=1 locals=3
tloop:
    getstatic 2
    iconst_1
    iadd
    dup
    putstatic 2
    bipush 12
    newarray int
    putstatic 3
    bipush 50
    irem
    ifne tloop
    aconst_null
    iconst_2
    invokevirtual native 22:3
    goto tloop
)";

class FuzzFrontend final : public zorvik::Frontend {
 public:
  void ShowMessage(std::string_view, std::string_view) override {}
  void Console(std::string_view) override {}
};

const std::vector<uint8_t>& Image() {
  static const std::vector<uint8_t> image = tools::Assemble(kProgram);
  return image;
}

zorvik::MachineOptions Options() {
  return {.game_folder = ZORVIK_FUZZ_GAME_FOLDER, .safe_point_limit = 64};
}

// A state of the program after a few frames.
const std::vector<uint8_t>& Template() {
  static const std::vector<uint8_t> state = [] {
    FuzzFrontend frontend;
    zorvik::Machine machine(frontend, Options());
    machine.Start(Image());
    for (int i = 0; i < 6; ++i)
      machine.RunFrame();
    return machine.SaveState();
  }();
  return state;
}

// Where the body's length stands in a state file: magic, version, image hash, image size, format,
// frames, clock, then the thumbnail with its count.
size_t BodyLengthOffset(const std::vector<uint8_t>& state) {
  uint32_t thumbnail = 0;
  std::memcpy(&thumbnail, state.data() + 37, 4);
  return 41 + thumbnail;
}

int FuzzState(const uint8_t* data, size_t size) {
  std::vector<uint8_t> state(data, data + size);
  if (size > 0 && (data[0] & 1) != 0) {
    state = Template();
    const size_t body = BodyLengthOffset(state) + 4;
    const size_t body_size = state.size() - 4 - body;
    for (size_t at = 1; at + 5 <= size; at += 5) {
      uint32_t offset = 0;
      std::memcpy(&offset, data + at, 4);
      state[body + offset % body_size] = data[at + 4];
    }
    const auto crc = static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), state.data(), static_cast<uInt>(state.size() - 4)));
    std::memcpy(state.data() + state.size() - 4, &crc, 4);
  }
  FuzzFrontend frontend;
  zorvik::Machine machine(frontend, Options());
  if (!machine.Start(Image())) return 0;
  std::string error;
  std::string summary_error;
  const bool summary = zorvik::Machine::ReadStateSummary(state, &summary_error).has_value();
  if (!machine.LoadState(state, &error)) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(summary);
  for (int step = 0; step < 8 && machine.RunFrame() != zorvik::Step::kEnded; ++step) {
  }
  return 0;
}

}  // namespace

ZORVIK_FUZZ_TARGET(state, FuzzState)
