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

# expect_hardened_program WHAT FILE: FILE is a position-independent executable whose symbols
# are all bound at start (BIND_NOW) and whose relocated data is made read-only after that
# (GNU_RELRO): together, full RELRO.
expect_hardened_program() {
  local what=$1 file=$2 header dynamic segments
  header=$(readelf --file-header "$file" 2>&1) || { fail "$what: not an ELF file: $header"; return; }
  dynamic=$(readelf --dynamic "$file")
  segments=$(readelf --program-headers "$file")
  [[ $header =~ Type:\ +DYN ]] ||
    fail "$what is not position-independent: $(grep Type: <<< "$header")"
  grep -qE '\(FLAGS_1\).*\bPIE\b' <<< "$dynamic" || fail "$what is not flagged as a PIE"
  grep -qE '\(BIND_NOW\)|\(FLAGS_1\).*\bNOW\b|\(FLAGS\).*\bBIND_NOW\b' <<< "$dynamic" ||
    fail "$what binds its symbols lazily (no BIND_NOW)"
  grep -qw GNU_RELRO <<< "$segments" || fail "$what has no GNU_RELRO segment"
}

# package_owning PATH: prints the package that installed the library at PATH, if one did. dpkg
# records the path as packaged: /lib or /usr/lib, the link or its target.
package_owning() {
  local candidate owner
  for candidate in "$1" "$(realpath "$1")" "${1#/usr}" "/usr${1#/usr}"; do
    owner=$(dpkg -S "$candidate" 2> /dev/null | head -1 | cut -d: -f1)
    [[ -n $owner ]] && { echo "$owner"; return; }
  done
}

finish() {
  if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  exit 0
}
