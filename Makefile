# Thin wrapper over CMake's presets (CMakePresets.json: package, release, sanitized and fuzz, one
# tree each). Every target sets up a fresh Debian 12 machine (missing packages only), configures
# and builds what it needs:
#   make run ARGS="eks -o out/"   the program alone, then runs it
#   make test                     the package's build: every unit, end-to-end and distribution test
#   make check                    make test, the package built twice, the release file's tests, the
#                                 sanitized suite, fuzzing

JOBS ?= $(shell nproc)
ARGS ?=
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# The trees, as the presets name them.
BUILD := build
RELEASE_BUILD := build-release
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
# Where `make package-reproducible` builds the package a second time.
REPRO_BUILD := build-repro

# Build and test dependencies, as Debian package names.
DEPS := cmake make g++ pkg-config libgtest-dev libgmock-dev libre2-dev libssl-dev openssl \
        libyaml-cpp-dev bash-completion zsh fish unicode-data
# Grapheme clusters and character widths for the line editor (the release file links its archive).
DEPS += libutf8proc-dev
# libyaml's event parser reads the answers file (the release file links its archive).
DEPS += libyaml-dev
# The package's Depends is computed by dpkg-shlibdeps (which needs file); man checks the manual page;
# dpkg-buildflags (dpkg-dev) gives the hardening flags; lintian checks the package; git gives the
# last commit's date that the package's files carry.
DEPS += dpkg-dev file man-db lintian git
# The answer patterns are compiled to automata by re2c when the program is built.
DEPS += re2c
# The fuzz targets are built with clang 14 and its sanitizer and libFuzzer runtimes.
DEPS += clang-14 libclang-rt-14-dev
# The writer's fault tests signal it at each system call (strace), run it as another user
# (setpriv) and grant that user a directory through an access control list (setfacl); they add
# groups and users with passwd's tools (groupadd, useradd, gpasswd; a required package). A core of
# the program taken at its exit (gdb's gcore) is searched for its secrets.
DEPS += strace util-linux acl gdb
# A terminal emulator that keeps its rows (pyte) shows the screen as a person would see it.
DEPS += python3-pyte

# What bench/run measures with (GNU time is the package time), and valgrind for its instruction
# counts; installed by make bench alone.
BENCH_DEPS := hyperfine jq bc time valgrind

# install-missing PACKAGES: apt-get installs those not yet installed.
define install-missing
	@missing=$$(for p in $(1); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:" $$missing; \
	  $(SUDO) apt-get update && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi
endef

.PHONY: all deps bench-deps configure build run test check clean

all: build

deps:
	$(call install-missing,$(DEPS))

bench-deps: deps
	$(call install-missing,$(BENCH_DEPS))

# Each tree is configured once by its preset; CMake reconfigures it by itself when a list file
# changes.
$(BUILD)/CMakeCache.txt: | deps
	cmake --preset package

$(RELEASE_BUILD)/CMakeCache.txt: | deps
	cmake --preset release

$(ASAN_BUILD)/CMakeCache.txt: | deps
	cmake --preset sanitized

configure: $(BUILD)/CMakeCache.txt

# The tree the package is made from: hardened, linking the system's shared libraries.
build: deps configure
	cmake --build --preset package -j$(JOBS)

# Only the program: the tests and benchmarks wait for make test. The build reports on standard
# error, so that standard output is the program's alone.
run: deps configure
	@cmake --build --preset package --target setupsmith -j$(JOBS) >&2
	@./$(BUILD)/setupsmith $(ARGS)

test: build
	ctest --preset package -j$(JOBS)

# Everything CI runs, one after the other: each step uses every core.
check: test
	@$(MAKE) --no-print-directory package-reproducible
	@$(MAKE) --no-print-directory release-test
	@$(MAKE) --no-print-directory asan-test
	@$(MAKE) --no-print-directory fuzz

clean:
	rm -rf $(BUILD) $(RELEASE_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(REPRO_BUILD)

# The Debian package, written into $(BUILD)/ as setupsmith_<version>_<arch>.deb. Every date it
# carries is the last commit's (see cmake/Package.cmake).
.PHONY: package package-reproducible
package: build
	cd $(BUILD) && cpack -G DEB

# The package built a second time, in a tree of its own, from the same commit: the two must be
# the same bytes.
package-reproducible: package
	cmake --preset package -B $(REPRO_BUILD)
	cmake --build $(REPRO_BUILD) --target setupsmith setupsmith_dist_files setupsmith_package_docs \
	  -j$(JOBS)
	cd $(REPRO_BUILD) && cpack -G DEB
	bash tests/dist/reproducible_package_test.sh $(BUILD) $(REPRO_BUILD)

# The release file, for hosts where nothing can be installed: RELEASE_BUILD/setupsmith-<version>-
# linux-<arch>, its .sha256 and the licence texts of what it links in (<file>-licenses/).
.PHONY: release release-test
release: deps $(RELEASE_BUILD)/CMakeCache.txt
	cmake --build --preset release -j$(JOBS)

# The release file's own tests (label release); they need only the test certificates' writer.
release-test: release
	cmake --build --preset release --target write_test_pki -j$(JOBS)
	ctest --preset release -j$(JOBS)

# The whole test suite again, built with AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer; any finding fails the test that provoked it.
.PHONY: asan-build asan-test
asan-build: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build --preset sanitized -j$(JOBS)

asan-test: asan-build
	ctest --preset sanitized -j$(JOBS)

# The libFuzzer targets, the ctest tests labelled fuzz (fuzz/CMakeLists.txt): each runs for
# FUZZ_SECONDS on its seeds (fuzz/corpus/NAME) and on what earlier runs found
# (FUZZ_BUILD/fuzz/corpus/NAME); a finding is saved as FUZZ_BUILD/fuzz/artifacts/NAME-* and fails
# its test with the end of the fuzzer's output. They run side by side, one per core.
FUZZ_SECONDS ?= 60

.PHONY: fuzz-build fuzz
# Configured on every run, so that the tests take this run's FUZZ_SECONDS.
fuzz-build: deps
	cmake --preset fuzz -DFUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build --preset fuzz -j$(JOBS)

fuzz: fuzz-build
	ctest --preset fuzz -j$(JOBS)

# The benchmarks (bench/run) on the package's build and the release file, with what they need.
.PHONY: bench
bench: bench-deps build release
	bench/run
