# make        build the program (build/velmora)
# make run    install what is missing to run, build the program alone, open the settings screens
# make test   install what is missing, build, run the whole test suite (ARGS="-L e2e" and the
#             like go to ctest)
# make install  install into PREFIX (default /usr/local); DESTDIR is honoured
# make test-asan  the suite under AddressSanitizer + UndefinedBehaviorSanitizer
# make test-tsan  the suite under ThreadSanitizer
# make test-arm64  cross-build for arm64 (build-arm64/) and run the whole suite under qemu
# make test-sse2  the pixel loops' tests on an emulated x86-64 processor without AVX2
# make bench  run the benchmarks (BENCH_ARGS=--strict: fail when a figure misses its goal)
# make fuzz   build the fuzz targets with clang and libFuzzer, run each for its budget of inputs or time
# make format / format-check   format the C++ sources / report the files that differ
# make tidy   clang-tidy over the sources; any finding fails
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ARGS ?=
BENCH_ARGS ?=
PREFIX ?= /usr/local

.PHONY: all deps deps-run build build-program run test test-asan test-tsan test-arm64 test-sse2 bench fuzz format format-check tidy install clean

all: build

deps:
	@tools/install-deps

deps-run:
	@tools/install-deps --run

# The flags a build folder was configured with are kept in it; other flags configure it again.
FLAGS_STAMP := $(BUILD)/.cmake-flags
ifneq ($(shell cat $(FLAGS_STAMP) 2>/dev/null),$(strip $(CMAKE_FLAGS)))
.PHONY: $(FLAGS_STAMP)
endif
$(FLAGS_STAMP):
	@mkdir -p $(BUILD)
	@printf '%s\n' '$(strip $(CMAKE_FLAGS))' > $@

$(BUILD)/build.ninja: $(FLAGS_STAMP)
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: $(BUILD)/build.ninja
	@cmake --build $(BUILD) -j $(JOBS)

build-program: $(BUILD)/build.ninja
	@cmake --build $(BUILD) -j $(JOBS) --target velmora

run: deps-run build-program
	@tools/run-settings $(BUILD)/velmora

# A build folder configured before the test libraries were there has no tests: configure it
# again, and let ctest fail rather than pass on no tests.
test: deps $(BUILD)/build.ninja
	@grep -q velmora_tests $(BUILD)/build.ninja || cmake -S . -B $(BUILD) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS) $(ARGS)

install: build-program
	@cmake --install $(BUILD) --prefix $(PREFIX)

test-asan: deps
	@LSAN_OPTIONS="suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0" \
	  $(MAKE) --no-print-directory BUILD=build-asan CMAKE_FLAGS="-DVELMORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)" test

test-tsan: deps
	@TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp:halt_on_error=1" \
	  $(MAKE) --no-print-directory BUILD=build-tsan CMAKE_FLAGS="-DVELMORA_TSAN=ON $(CMAKE_FLAGS)" test

# The arm64 cross toolchain, the :arm64 libraries and qemu come from tools/install-deps --arm64;
# ctest starts every test binary through qemu, and the kernel hands qemu the arm64 programs
# that the tests start themselves.
test-arm64:
	@tools/install-deps --arm64
	@$(MAKE) --no-print-directory BUILD=build-arm64 \
	  CMAKE_FLAGS="-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/aarch64-linux-gnu.cmake $(CMAKE_FLAGS)" test

# On x86-64 the pixel loops are built for SSE2 and for AVX2 and a processor with AVX2 runs only
# that form: the tests that hold them to cairo's results, on an emulated one without it.
PIXEL_TESTS := PictureRuns*:ParticleFlower*:TurnedPicture*
test-sse2: build
	@tools/install-deps --arm64
	@qemu-x86_64 -cpu Nehalem $(BUILD)/velmora_tests --gtest_brief=1 --gtest_filter='$(PIXEL_TESTS)'

bench: deps build
	@$(BUILD)/velmora_bench $(BENCH_ARGS)

fuzz: deps
	@[ -f build-fuzz/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja \
	  -DVELMORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target velmora_fuzz
	@tools/run-fuzz build-fuzz

format:
	@tools/format

format-check:
	@tools/format --check

tidy: build
	@tools/tidy $(BUILD)

clean:
	rm -rf build build-asan build-tsan build-fuzz build-arm64
