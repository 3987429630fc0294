# Everyday commands: `make run` builds and starts the program, `make test`
# builds and runs every test. The other targets are for developers.
BUILD_DIR ?= build
FUZZ_DIR ?= build-fuzz
PACKAGE_DIR ?= build-package
FUZZ_SECONDS ?= 60
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD = cmake --build $(BUILD_DIR) --parallel $(JOBS)

.PHONY: all configure build run test verify bench fuzz docs package clean setup-build setup-test

all: build

# What the machine lacks is installed first (or named, when not root).
setup-build:
	tools/setup build

setup-test:
	tools/setup test

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) $(GENERATOR)

configure: $(BUILD_DIR)/CMakeCache.txt

build: configure
	$(BUILD)

run: setup-build configure
	$(BUILD) --target korvanex
	./$(BUILD_DIR)/korvanex

test: setup-test build
	ctest --test-dir $(BUILD_DIR) --output-on-failure --parallel $(JOBS)

# Exhaustive checks of the number rules over every positive Real.
verify: configure
	$(BUILD) --target korvanex-verify
	./$(BUILD_DIR)/tools/verify/korvanex-verify

bench: configure
	$(BUILD) --target korvanex-bench
	./$(BUILD_DIR)/bench/korvanex-bench

# The libFuzzer targets, built with clang, each run for FUZZ_SECONDS.
fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_DIR) $(GENERATOR) -DKORVANEX_FUZZ=ON
	cmake --build $(FUZZ_DIR) --parallel $(JOBS) --target fuzz-targets
	set -e; for target in $(FUZZ_DIR)/fuzz/korvanex-fuzz-*; do \
	  [ -x "$$target" ] || continue; \
	  "$$target" -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1; \
	done

# The README's screenshots, made from real screen snapshots.
docs: configure
	$(BUILD) --target korvanex-screenshot
	./$(BUILD_DIR)/tools/screenshot/korvanex-screenshot doc

# The package's program is built hardened and stripped, apart from the test
# builds; only what the package installs is built.
package:
	cmake -S . -B $(PACKAGE_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DKORVANEX_HARDENING=ON \
	  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
	cmake --build $(PACKAGE_DIR) --parallel $(JOBS) --target korvanex korvanex-manual korvanex-changelog
	cd $(PACKAGE_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR) $(PACKAGE_DIR)
