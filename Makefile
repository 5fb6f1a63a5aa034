# Thin wrapper over CMake. `make run ARGS="eks -o out/"` and `make test` set up a fresh
# Debian 12 machine (missing packages only), configure, build, and run.

BUILD ?= build
JOBS ?= $(shell nproc)
ARGS ?=
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Build and test dependencies, as Debian package names.
DEPS := cmake make g++ pkg-config libgtest-dev libgmock-dev libre2-dev libssl-dev openssl \
        libyaml-cpp-dev bash-completion zsh fish
# The package's Depends is computed by dpkg-shlibdeps (which needs file); man checks the manual page.
DEPS += dpkg-dev file man-db

.PHONY: all deps configure build run test clean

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

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

configure: $(BUILD)/CMakeCache.txt

build: deps configure
	cmake --build $(BUILD) -j$(JOBS)

run: build
	@./$(BUILD)/setupsmith $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

clean:
	rm -rf $(BUILD)

# The Debian package, written into $(BUILD)/ as setupsmith_<version>_<arch>.deb.
.PHONY: package
package: build
	cd $(BUILD) && cpack -G DEB
