# The two commands:  make demo   and   make check
# Both install what is missing (scripts/install-deps), configure and build.
# make install (PREFIX, DESTDIR) and make package put the programs on a machine.

JOBS  ?= $(shell nproc)
# Build output without the "Entering directory" lines of every sub-make.
MAKEFLAGS += --no-print-directory
UI    ?=
CMAKE_FLAGS ?=
PREFIX  ?= /usr/local
DESTDIR ?=

.PHONY: all deps build check unit asan fuzz demo bench clean install package

all: build

deps:
	@scripts/install-deps

build/CMakeCache.txt: | deps
	cmake -S . -B build $(CMAKE_FLAGS)

build: deps build/CMakeCache.txt
	cmake --build build -j $(JOBS)

# Unit and end-to-end tests, the install and the package
# (scripts/check-install), then the unit tests under ASan+UBSan, then every
# fuzz target for a short while.
check: build
	ctest --test-dir build --output-on-failure -j $(JOBS)
	scripts/check-install build
	$(MAKE) --no-print-directory asan fuzz

# The programs and their manual pages into $(DESTDIR)$(PREFIX); only what is
# installed is built.
install: deps build/CMakeCache.txt
	cmake --build build -j $(JOBS) --target programs
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

# The Debian package, in build/package/.
package: build
	cd build && cpack

# The unit tests, then ztinstc in a real terminal, under the sanitizers
# (curses keeps its memory to the end by design: no leak report there).
asan: deps
	cmake -S . -B build-asan -DZT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir build-asan -L unit --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir build-asan -R '^e2e\.charui\.' --output-on-failure -j $(JOBS)

FUZZ_SECONDS ?= 20
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DZT_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-fuzz --target fuzz_all -j $(JOBS)
	scripts/run-fuzz build-fuzz/fuzz $(FUZZ_SECONDS)

demo: build
	scripts/demo $(UI)

bench: build
	scripts/run-bench

clean:
	rm -rf build build-asan build-fuzz
