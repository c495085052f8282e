# Set-up commands of glyphcat; see README.md.
JOBS ?= $(shell nproc)
BUILD_RELEASE := build/release
BUILD_TEST := build/asan
BUILD_BENCH := build/bench

.PHONY: all deps release test bench fuzz clean

all: release

deps:
	@./scripts/install-deps

release: deps
	cmake -S . -B $(BUILD_RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLX_TESTS=OFF
	cmake --build $(BUILD_RELEASE) -j $(JOBS)

# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
test: deps
	cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLX_SANITIZE=ON \
	      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
	cmake --build $(BUILD_TEST) -j $(JOBS)
	cd $(BUILD_TEST) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    ctest --output-on-failure -j $(JOBS) --timeout 600

bench: deps
	cmake -S . -B $(BUILD_BENCH) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLX_TESTS=OFF \
	      -DPLX_BENCH=ON
	cmake --build $(BUILD_BENCH) -j $(JOBS)
	./bench/run $(BUILD_BENCH)

# libFuzzer targets built with clang, ASan and UBSan; each runs FUZZ_SECONDS (default 60).
BUILD_FUZZ := build/fuzz
FUZZ_SECONDS ?= 60
fuzz: deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DPLX_TESTS=OFF -DPLX_FUZZ=ON
	cmake --build $(BUILD_FUZZ) -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) ./fuzz/run $(BUILD_FUZZ)

clean:
	rm -rf build
