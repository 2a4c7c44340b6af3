# The two entry points for a newcomer: `make run` and `make test`. Both are idempotent.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Sanitizer builds: light optimisation and line tables only, to keep build time down.
SANITIZER_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1"

.PHONY: deps deps-run build build-run build-bench build-asan build-tsan build-fuzz fuzz run test web format check-format bench bench-count bench-micro clean

# What running needs (the compilers, the runtime's libraries, SDL2, a JDK for the bundled game),
# and everything, the test tools too.
deps-run:
	@scripts/install-deps.sh run

deps:
	@scripts/install-deps.sh test

# Everything: the runtime, the window module, the examples and the test binary.
build: deps
	cmake -S . -B build -G Ninja -DZORVIK_TESTS=ON $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

# Only what running takes: the runtime, the window module and the examples with the bundled game,
# without the test binary, in the same build folder (`make test` adds the rest to it).
build-run: deps-run
	cmake -S . -B build -G Ninja -DZORVIK_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

build-asan: deps
	cmake -S . -B build-asan -G Ninja -DZORVIK_SANITIZE=ON $(SANITIZER_FLAGS) $(CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS)

# ThreadSanitizer build; only the thread tests (label "threads") run in it.
build-tsan: deps
	cmake -S . -B build-tsan -G Ninja -DZORVIK_TSAN=ON $(SANITIZER_FLAGS) $(CMAKE_FLAGS)
	cmake --build build-tsan -j $(JOBS) --target zorvik_tests

# The libFuzzer targets of fuzz/, built with clang, ASan and UBSan; `make fuzz` runs each for
# FUZZ_SECONDS seconds (docs/security.md).
FUZZ_SECONDS ?= 300
build-fuzz: deps
	cmake -S . -B build-fuzz -G Ninja -DZORVIK_FUZZ=ON -DZORVIK_GUI=OFF -DZORVIK_WERROR=OFF \
	  -DCMAKE_CXX_COMPILER=clang++ $(SANITIZER_FLAGS) $(CMAKE_FLAGS)
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets

fuzz: build-fuzz
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/run-fuzz.sh

# The web player (docs/web.md): the runtime compiled to WebAssembly by emscripten into build-web/,
# copied to build/web-runtime for `zorvik export-web`, and Breakout exported into build/web/
# (play it: python3 -m http.server -d build/web).
web: build
	scripts/build-web.sh

# Runs the bundled example game: in a window when a display is there, headless otherwise.
run: build-run
	scripts/run-example.sh

# The browser tests (label "web") run in the normal build, against the web player that
# build-web.sh made (they skip themselves where emscripten or Chromium is missing).
test: build build-asan build-tsan
	scripts/build-web.sh --if-available
	scripts/check-format.sh
	cd build && ctest --output-on-failure -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)
	cd build && ZORVIK_GC_STRESS=1 ctest --output-on-failure -j $(JOBS) -LE web
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -L threads

# The workloads in bench/workloads on Zorvik, lua5.4 and luajit -joff: median wall times
# of interleaved rounds (bench) or callgrind instruction counts (bench-count), in one table.
# Then the player's controls: GIF encoding per frame (bench/player_bench.cpp), saving, loading and
# rewinding states (bench/state_bench.cpp); then fib and sieve on the web player's wasm under node
# next to the native build (ratio), and Breakout's frame time in the page, where `make web` could
# build the player.
bench: build-bench
	scripts/bench-peers.sh
	cmake --build build-bench -j $(JOBS) --target player_bench state_bench
	build-bench/bench/player_bench
	build-bench/bench/state_bench
	scripts/bench-web.sh

bench-count: build-bench
	scripts/bench-peers.sh --count

# The Google Benchmark programs: interpreter loops and the sprite blitter against its peers.
bench-micro: build-bench
	cmake --build build-bench -j $(JOBS)
	scripts/run-bench.sh

build-bench: deps
	cmake -S . -B build-bench -G Ninja -DZORVIK_BENCH=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-bench -j $(JOBS) --target zorvik

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-asan build-tsan build-bench build-fuzz build-web
