# Set-up commands of glyphcat; see README.md.
JOBS ?= $(shell nproc)
BUILD_RELEASE := build/release
BUILD_TEST := build/asan
BUILD_BENCH := build/bench
PREFIX ?= /usr/local
ARGS ?= --pageinfo samples/hello.pdf

.PHONY: all deps release test bench run install clean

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

# Runs the release program: `make run ARGS='-a 1 my.pdf'` passes other arguments.
run: release
	./$(BUILD_RELEASE)/src/Apps/Glyphcat/glyphcat $(ARGS)

# Installs the program under $(PREFIX) (default /usr/local).
install: release
	cmake --install $(BUILD_RELEASE) --prefix $(PREFIX)

clean:
	rm -rf build
