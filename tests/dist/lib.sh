# Shared by the distribution tests: the version they expect, a scratch directory removed on
# exit, and checks that report every failure before the test ends with status 1.
set -uo pipefail

# project(VERSION), handed over by tests/dist/CMakeLists.txt.
version=${SETUPSMITH_VERSION:?set SETUPSMITH_VERSION to the version the build was configured with}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# expect_eq WHAT ACTUAL EXPECTED
expect_eq() {
  [[ $2 == "$3" ]] || fail "$1: got '$2', want '$3'"
}

# expect_contains WHAT TEXT NEEDLE
expect_contains() {
  [[ $2 == *"$3"* ]] || fail "$1: '$3' not found in: $2"
}

finish() {
  if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  exit 0
}
