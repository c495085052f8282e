# Set-up commands of glyphcat; see README.md. JOBS is the number of parallel compile jobs.
JOBS ?= $(shell nproc)
BUILD_RELEASE := build/release
BUILD_TEST := build/asan
BUILD_BENCH := build/bench
PREFIX ?= /usr/local
ARGS ?= samples/hello.pdf

.PHONY: all release test bench fuzz run install clean

all: release

# Each target installs the Debian packages it needs that are missing (scripts/install-deps):
# building and running take the set "run", the others add their own.
release:
	@./scripts/install-deps run
	cmake -S . -B $(BUILD_RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLX_TESTS=OFF
	cmake --build $(BUILD_RELEASE) -j $(JOBS)

# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test. A test
# has 30 minutes unless it sets its own limit: on a machine busy with other work the slowest
# shards take several times their usual few minutes, and the run as a whole is what counts. Line
# tables (-g1) are all the sanitizers' stack traces need; full debug information made a
# sixth of the compile time and most of the link time of the test tree.
test:
	@./scripts/install-deps test
	cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLX_SANITIZE=ON \
	      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
	cmake --build $(BUILD_TEST) -j $(JOBS)
	cd $(BUILD_TEST) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    ctest --output-on-failure -j $(JOBS) --timeout 1800

bench:
	@./scripts/install-deps bench
	cmake -S . -B $(BUILD_BENCH) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLX_TESTS=OFF \
	      -DPLX_BENCH=ON
	cmake --build $(BUILD_BENCH) -j $(JOBS)
	./bench/run $(BUILD_BENCH)

# libFuzzer targets built with clang, ASan and UBSan; each runs FUZZ_SECONDS (default 60).
BUILD_FUZZ := build/fuzz
FUZZ_SECONDS ?= 60
fuzz:
	@./scripts/install-deps fuzz
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DPLX_TESTS=OFF -DPLX_FUZZ=ON
	cmake --build $(BUILD_FUZZ) -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) ./fuzz/run $(BUILD_FUZZ)

# Runs the release program: `make run ARGS='-a 1 my.pdf'` passes other arguments.
run: release
	./$(BUILD_RELEASE)/src/Apps/Glyphcat/glyphcat $(ARGS)

# Installs the program under $(PREFIX) (default /usr/local) with its man page, stripped of
# its debug information (76 MB with it, 12 MB without); the build that `make run` uses
# keeps it.
install: release
	cmake --install $(BUILD_RELEASE) --prefix $(PREFIX) --strip

clean:
	rm -rf build
