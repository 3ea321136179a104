# The two ways in: `make demo` starts zeph on the demo collection, `make test` runs every test.
# Both install the Debian packages they need first.

SHELL := /bin/bash
BUILD ?= build
PACKAGES := cmake ninja-build g++ pkg-config libncurses-dev libgtest-dev libbenchmark-dev libzip-dev libarchive-dev zlib1g-dev nettle-dev libsqlite3-dev \
            libcli11-dev libarchive-tools zip unzip p7zip-full freedoom chocolate-doom crispy-doom dsda-doom xvfb zdbsp time tmux dosbox nasm \
            clang-format clang-tidy
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS := $(shell nproc)

.PHONY: deps build demo-build demo test test-sanitize fuzz fuzz-smoke lint bench clean

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -G Ninja >/dev/null
	cmake --build $(BUILD)

# Only what the demo needs: the loader and its wrapper, its help file, the stand-in DOS programs, the collection
# builder and the demo's level maker; no tests or benchmarks.
DEMO_TARGETS := zeph zeph-run help_file dos_programs zeph-make-collection zeph-make-demo-levels
demo-build: deps
	cmake -S . -B $(BUILD) -G Ninja >/dev/null
	cmake --build $(BUILD) --target $(DEMO_TARGETS)

# The loader on the demo collection, built afresh in $(DEMO) at each run so that every run starts
# from the demo as it comes (the tests have their own copy, in $(BUILD)/demo-collection). After a
# pick, zeph-run plays a DOOM, DOOM II or HERETIC level in a source port where there is a display
# (and the other games in a DOSBox window), else the batch files in DOSBox without a window,
# showing what they did.
DEMO := $(BUILD)/demo
demo: demo-build
	@rm -rf "$(DEMO)" && tools/make-demo-collection.sh "$(BUILD)" "$(DEMO)" && \
	  run="$$(cd "$(BUILD)" && pwd)/zeph-run" && cd "$(DEMO)" && \
	  if [ -n "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then "$$run"; else "$$run" --headless --dosbox; fi; \
	status=$$?; echo "(the demo collection is in $(DEMO))"; exit $$status

# Warnings are errors here: what `make test` passes, CI passes.
test: deps
	cmake -S . -B $(BUILD) -G Ninja -DZEPH_WERROR=ON >/dev/null
	cmake --build $(BUILD)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B build-sanitize -G Ninja -DZEPH_SANITIZE=ON -DZEPH_BENCH=OFF -DZEPH_WERROR=ON >/dev/null
	cmake --build build-sanitize
	cd build-sanitize && ctest --output-on-failure -j $(JOBS)

# libFuzzer targets (clang): the settings reader, catalogues, help files, the key decoder,
# settings and catalogue lines through the checks and the batch-file writers, and outside texts
# (printed, read as a level's description, read back as the builder's cache rows), and zeph-run's
# settings and last-launch record, level archives as the builder reads them, a map's drawing and
# a mission's details' file.
FUZZ_TARGETS := settings catalogue help keys scripts texts run archive drawing details
FUZZ_SECONDS ?= 15
fuzz: deps
	@dpkg -s clang libclang-rt-14-dev >/dev/null 2>&1 || { $(SUDO) apt-get update -qq && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang libclang-rt-14-dev; }
	cmake -S . -B build-fuzz -G Ninja -DZEPH_FUZZ=ON -DZEPH_WERROR=ON -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	cmake --build build-fuzz

# Each target for FUZZ_SECONDS on a scratch copy of its seed corpus.
fuzz-smoke: fuzz
	@for t in $(FUZZ_TARGETS); do \
	  corpus=$$(mktemp -d) && cp tests/fuzz/corpus/$$t/* "$$corpus"/ && \
	  build-fuzz/tests/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -artifact_prefix=build-fuzz/ \
	    "$$corpus" 2>&1 | grep -E '^Done|SUMMARY|ERROR' ; status=$${PIPESTATUS[0]}; rm -rf "$$corpus"; \
	  [ "$$status" = 0 ] || { echo "fuzz_$$t failed"; exit 1; }; \
	done

# The house style and the checks the tree passes: clang-format's layout, clang-tidy's findings.
SOURCES = $$(git ls-files '*.cpp' '*.hpp')
lint: deps
	clang-format --dry-run --Werror $(SOURCES)
	cmake -S . -B build-tidy -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DZEPH_BENCH=OFF >/dev/null
	git ls-files 'src/*.cpp' 'tests/*.cpp' 'tools/*.cpp' | xargs -P $(JOBS) -n 4 clang-tidy -p build-tidy --quiet 2>/dev/null

# Release, in a folder of its own: the figures are those of the program people run.
bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build-bench --target benchmarks
	@for b in build-bench/bench/bench_*; do echo "== $$b"; "$$b"; done

clean:
	rm -rf build build-sanitize build-fuzz build-tidy
