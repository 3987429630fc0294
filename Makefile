# Everyday commands: `make run` builds and starts the program, `make test`
# builds and runs every test. The other targets are for developers.
BUILD_DIR ?= build
WEB_DIR ?= build-web
PORT ?= 8080
FUZZ_DIR ?= build-fuzz
PACKAGE_DIR ?= build-package
FUZZ_SECONDS ?= 60
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD = cmake --build $(BUILD_DIR) --parallel $(JOBS)

.PHONY: all configure build run test verify bench fuzz docs package clean setup-build setup-test setup-web setup-bench web web-run web-bench

all: build

# What the machine lacks is installed first (or named, when not root).
setup-build:
	tools/setup build

setup-test:
	tools/setup test

setup-web:
	tools/setup web

setup-bench:
	tools/setup bench

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) $(GENERATOR)

configure: $(BUILD_DIR)/CMakeCache.txt

build: configure
	$(BUILD)

run: setup-build configure
	$(BUILD) --target korvanex
	./$(BUILD_DIR)/korvanex

# The browser tests in $(BUILD_DIR) load the site from $(WEB_DIR), whose own
# tests are the number tests as WebAssembly.
test: setup-test build web
	ctest --test-dir $(BUILD_DIR) --output-on-failure --parallel $(JOBS)
	ctest --test-dir $(WEB_DIR) --output-on-failure --parallel $(JOBS)

# The web edition: emscripten's tools need Debian's node modules on their path.
WEB_ENV = NODE_PATH=/usr/share/nodejs

$(WEB_DIR)/CMakeCache.txt:
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release

web: setup-web $(WEB_DIR)/CMakeCache.txt
	$(WEB_ENV) cmake --build $(WEB_DIR) --parallel $(JOBS)

web-run: web
	node web/serve.mjs $(WEB_DIR)/site $(PORT)

# Size, load time, key latency and idle CPU of the site in headless chromium,
# the worksheet's latency and Monte Carlo time.
web-bench: web
	node bench/web/bench.mjs $(WEB_DIR)/site

# Exhaustive checks of the number rules over every positive Real.
verify: configure
	$(BUILD) --target korvanex-verify
	./$(BUILD_DIR)/tools/verify/korvanex-verify

# The benchmarks, then Monte Carlo of `korvanex calc` side by side with numpy.
bench: setup-bench configure
	$(BUILD) --target korvanex-bench korvanex
	./$(BUILD_DIR)/bench/korvanex-bench
	bench/monte_carlo/against_numpy.py $(BUILD_DIR)/korvanex

# The libFuzzer targets, built with clang, each run for FUZZ_SECONDS.
fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_DIR) $(GENERATOR) -DKORVANEX_FUZZ=ON
	cmake --build $(FUZZ_DIR) --parallel $(JOBS) --target fuzz-targets
	set -e; for target in $(FUZZ_DIR)/fuzz/korvanex-fuzz-*; do \
	  [ -x "$$target" ] || continue; \
	  "$$target" -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1; \
	done

# The README's screenshots, made from real screen snapshots and, for the web
# edition, from the page in headless chromium.
docs: configure web
	$(BUILD) --target korvanex-screenshot
	./$(BUILD_DIR)/tools/screenshot/korvanex-screenshot doc
	node web/screenshot.mjs $(WEB_DIR)/site doc/web-edition.png
	node web/worksheet_screenshots.mjs $(WEB_DIR)/site doc

# The package's program is built hardened and stripped, apart from the test
# builds; only what the package installs is built.
package:
	cmake -S . -B $(PACKAGE_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DKORVANEX_HARDENING=ON \
	  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
	cmake --build $(PACKAGE_DIR) --parallel $(JOBS) --target korvanex korvanex-manual korvanex-changelog
	cd $(PACKAGE_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR) $(PACKAGE_DIR) $(WEB_DIR)
