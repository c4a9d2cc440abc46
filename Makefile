# Thin wrapper over CMake. `make` builds, `make check` runs every test with
# warnings as errors, `make check-sanitize` runs them again under ASan/UBSan,
# `make demo` opens the sample manual, `make bench` prints the benchmark ratios.

CMAKE ?= cmake
CTEST ?= ctest
JOBS ?= $(shell nproc 2>/dev/null || echo 4)
# A build directory keeps the generator it was made with (scripts/configure).
CONFIGURE = CMAKE=$(CMAKE) sh scripts/configure

.PHONY: all build check check-sanitize demo bench pot fuzz clean install

all: build

build:
	$(CONFIGURE) build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	$(CMAKE) --build build -j $(JOBS)

# The same steps as the README's test command, without installing packages.
check:
	QM_SKIP_DEPS=1 JOBS=$(JOBS) sh scripts/check

# Tested only, never installed: its prefix lies inside it (see scripts/check).
check-sanitize:
	$(CONFIGURE) build-asan -DCMAKE_BUILD_TYPE=Debug -DQM_WERROR=ON -DQM_SANITIZE=ON -DQM_TESTS=ON \
	  -DCMAKE_INSTALL_PREFIX=$(CURDIR)/build-asan/prefix
	$(CMAKE) --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:allocator_may_return_null=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(CTEST) --output-on-failure -j $(JOBS) --timeout 900

demo: build
	@sh scripts/demo build

bench:
	$(CONFIGURE) build-bench -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF
	$(CMAKE) --build build-bench -j $(JOBS)
	sh bench/run build-bench

pot:
	$(CONFIGURE) build
	$(CMAKE) --build build --target pot

fuzz:
	CC=clang CXX=clang++ $(CONFIGURE) build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_TESTS=OFF -DQM_FUZZ=ON
	$(CMAKE) --build build-fuzz -j $(JOBS)
	sh fuzz/run build-fuzz

install: build
	$(CMAKE) --install build

clean:
	rm -rf build build-check build-asan build-bench build-fuzz
