# Thin wrapper over CMake. Every target sets up a fresh Debian 12 machine (missing packages
# only), configures and builds what it needs:
#   make run ARGS="eks -o out/"   the program alone, then runs it
#   make test                     the package's build: every unit, end-to-end and distribution test
#   make check                    make test, the release file's tests, the sanitized suite, fuzzing

BUILD ?= build
JOBS ?= $(shell nproc)
ARGS ?=
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Build and test dependencies, as Debian package names.
DEPS := cmake make g++ pkg-config libgtest-dev libgmock-dev libre2-dev libssl-dev openssl \
        libyaml-cpp-dev bash-completion zsh fish unicode-data
# Grapheme clusters and character widths for the line editor (the release file links its archive).
DEPS += libutf8proc-dev
# The package's Depends is computed by dpkg-shlibdeps (which needs file); man checks the manual page;
# dpkg-buildflags (dpkg-dev) gives the hardening flags; lintian checks the package.
DEPS += dpkg-dev file man-db lintian
# The answer patterns are compiled to automata by re2c when the program is built.
DEPS += re2c
# The fuzz targets are built with clang 14 and its sanitizer and libFuzzer runtimes.
DEPS += clang-14 libclang-rt-14-dev
# The writer's fault tests signal it at each system call (strace) and run it as another user (setpriv).
DEPS += strace util-linux

.PHONY: all deps configure build run test check clean

all: build

deps:
	@missing=$$(for p in $(DEPS); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:" $$missing; \
	  $(SUDO) apt-get update && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi

# The tree the package is made from: hardened, linking the system's shared libraries.
$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

configure: $(BUILD)/CMakeCache.txt

build: deps configure
	cmake --build $(BUILD) -j$(JOBS)

# Only the program: the tests and benchmarks wait for make test. The build reports on standard
# error, so that standard output is the program's alone.
run: deps configure
	@cmake --build $(BUILD) --target setupsmith -j$(JOBS) >&2
	@./$(BUILD)/setupsmith $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# Everything CI runs, one after the other: each step uses every core.
check: test
	@$(MAKE) --no-print-directory release-test
	@$(MAKE) --no-print-directory asan-test
	@$(MAKE) --no-print-directory fuzz

clean:
	rm -rf $(BUILD) $(RELEASE_BUILD)

# The Debian package, written into $(BUILD)/ as setupsmith_<version>_<arch>.deb.
.PHONY: package
package: build
	cd $(BUILD) && cpack -G DEB

# The release file, for hosts where nothing can be installed: RELEASE_BUILD/setupsmith-<version>-
# linux-<arch>, its .sha256 and the licence texts of what it links in (<file>-licenses/).
RELEASE_BUILD ?= build-release

$(RELEASE_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DSETUPSMITH_STATIC_RELEASE=ON

.PHONY: release release-test
release: deps $(RELEASE_BUILD)/CMakeCache.txt
	cmake --build $(RELEASE_BUILD) --target release -j$(JOBS)

# The release file's own tests (label release); they need only the test certificates' writer.
release-test: release
	cmake --build $(RELEASE_BUILD) --target write_test_pki -j$(JOBS)
	ctest --test-dir $(RELEASE_BUILD) --output-on-failure -j$(JOBS) -L release

# The whole test suite again, built with AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer; any finding fails the test that provoked it.
ASAN_BUILD ?= build-asan

$(ASAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSETUPSMITH_SANITIZE=ON

.PHONY: asan-build asan-test
asan-build: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j$(JOBS)

asan-test: asan-build
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

# The libFuzzer targets, each run for FUZZ_SECONDS on its seeds (fuzz/corpus/NAME) and on what
# earlier runs found (FUZZ_BUILD/corpus/NAME). A finding is saved as FUZZ_BUILD/artifacts/NAME-*
# and stops the run.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZERS := command_line input_buffer line_editor patterns base64 pem certificate private_key yaml_render document_path

$(FUZZ_BUILD)/CMakeCache.txt: | deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DSETUPSMITH_FUZZ=ON

FUZZ_RUNS := $(addprefix fuzz-run-,$(FUZZERS))

.PHONY: fuzz-build fuzz $(FUZZ_RUNS)
fuzz-build: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) --target fuzzers -j$(JOBS)

# The targets run side by side, one per core.
fuzz: fuzz-build
	@$(MAKE) --no-print-directory -j$(JOBS) $(FUZZ_RUNS)

$(FUZZ_RUNS): fuzz-run-%:
	@mkdir -p $(FUZZ_BUILD)/corpus/$* $(FUZZ_BUILD)/artifacts
	@echo "Fuzzing $* for $(FUZZ_SECONDS) seconds"
	@./$(FUZZ_BUILD)/fuzz/$*_fuzzer -max_total_time=$(FUZZ_SECONDS) -timeout=30 -rss_limit_mb=2048 \
	  -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/artifacts/$*- \
	  $(FUZZ_BUILD)/corpus/$* fuzz/corpus/$* >$(FUZZ_BUILD)/$*.log 2>&1 || \
	  { tail -n 60 $(FUZZ_BUILD)/$*.log; exit 1; }
	@echo "$*: $$(grep -E '^stat::number_of_executed_units' $(FUZZ_BUILD)/$*.log)"
