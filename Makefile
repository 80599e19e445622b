# make run    builds Kivotalk and starts it (window, else terminal, else headless)
# make test   installs what is missing, builds, and runs every test
# make bench  runs the benchmarks
# make test-asan   every test under AddressSanitizer and UndefinedBehaviorSanitizer
# make fuzz SECONDS=N   builds the libFuzzer targets with clang and runs each for N seconds
# make install     installs under PREFIX (default /usr/local; DESTDIR is honoured)
# make uninstall   removes what the last make install wrote (give the same DESTDIR)
# make package     builds build/kivotalk_VERSION-1_ARCH.deb
# make web         builds the web edition into build-web/: index.html, kivo.js, kivo.wasm
# make test-web    builds it and drives it in Debian's chromium and firefox-esr, headless
# make clean       removes every build folder (build, build-*, the web edition)
BUILD ?= build
JOBS ?= $(shell nproc)
# WERROR=ON makes every warning an error, as CI builds (.ci/run)
WERROR ?= OFF

.PHONY: all deps deps-bench configure build run test bench test-asan fuzz install uninstall package deps-web web test-web clean

all: build

deps:
	@scripts/install_deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVO_WERROR=$(WERROR)

configure: $(BUILD)/CMakeCache.txt

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/kivo $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: deps-bench
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)-bench -j $(JOBS)
	@for b in $(BUILD)-bench/bench/bench_*; do echo "== $$b"; $$b; done
	@echo "== #TEXT of two 10 MB texts against wc -w and a table-driven read-and-split (CPU time, median of 11)"
	@scripts/import_speed.sh $(BUILD)-bench/kivo 11
	@echo "== bench/lines_bench.sh"; bash bench/lines_bench.sh $(BUILD)-bench/kivo

# gcc's -fsanitize=undefined leaves out float-to-integer overflow; the
# conversions of numbers and random draws are checked for it too. Every
# sanitizer report ends the process, so a report inside the kivo that the
# end-to-end tests run fails its test.
ASAN_ENV = ASAN_OPTIONS=$${ASAN_OPTIONS:+$$ASAN_OPTIONS:}detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

test-asan: deps
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DKIVO_SANITIZE=ON -DKIVO_BENCH=OFF -DKIVO_WERROR=$(WERROR) \
	  -DCMAKE_CXX_FLAGS=-fsanitize=float-cast-overflow
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && $(ASAN_ENV) ctest --output-on-failure -j $(JOBS)

PREFIX ?= /usr/local
# A relative DESTDIR is taken from here (the uninstall runs in the build
# folder). The uninstall's own make is not handed this one's command line
# (MAKEFLAGS), which would give it DESTDIR as typed.
DESTDIR_PATH = $(if $(DESTDIR),$(abspath $(DESTDIR)))

install: build
	DESTDIR="$(DESTDIR_PATH)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	DESTDIR="$(DESTDIR_PATH)" MAKEFLAGS= cmake --build $(BUILD) --target uninstall

package: build
	@[ -f $(BUILD)/CPackConfig.cmake ] || { echo "make package: the package needs SDL2 and ncursesw for its two front-ends (scripts/install_deps)"; exit 1; }
	cd $(BUILD) && cpack -G DEB

# The web edition is built by Debian's emscripten, whose JavaScript optimizer
# loads acorn from Debian's node module folder; a node that is not Debian's
# own does not look there unless NODE_PATH says so.
WEB ?= build-web
WEB_ENV = NODE_PATH=$$(dpkg -L node-acorn | sed -n 's|/acorn/package.json$$||p')

deps-bench:
	@scripts/install_deps --bench

deps-web:
	@scripts/install_deps --web

web: deps-web
	$(WEB_ENV) cmake -S . -B $(WEB)/cmake -DCMAKE_BUILD_TYPE=Release -DKIVO_WEB_SITE=$(abspath $(WEB)) \
	  -DCMAKE_TOOLCHAIN_FILE=$$(em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake
	$(WEB_ENV) cmake --build $(WEB)/cmake -j $(JOBS)

test-web: web
	cd tests/web && npm ci --no-audit --no-fund
	node tests/web/web_test.mjs $(WEB)
	node tests/web/files_test.mjs $(WEB)
	node tests/web/device_test.mjs $(WEB)
	node tests/web/word_map_test.mjs $(WEB)
	node tests/web/firefox_test.mjs $(WEB)

SECONDS ?= 60

fuzz: deps
	cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DKIVO_FUZZ=ON -DKIVO_BENCH=OFF
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzz_targets
	fuzz/run.sh $(BUILD)-fuzz $(SECONDS)

clean:
	rm -rf $(BUILD) $(BUILD)-* $(WEB)
