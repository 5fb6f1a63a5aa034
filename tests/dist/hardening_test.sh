#!/usr/bin/env bash
# The program is built with Debian's hardening: a position-independent executable with full
# RELRO, and the project's own code compiled with the stack protector and glibc's checked calls.
# The libraries linked in from archives bring those symbols along whatever the project's flags
# were, so the project's own objects are checked, not the program.
#   hardening_test.sh PROGRAM ARCHIVE...   (ARCHIVE: the static libraries of the modules)
source "$(dirname "$0")/lib.sh"
program=$1
shift

expect_hardened_program "the program" "$program"

# The references each archive's objects make to functions defined elsewhere.
undefined=$(nm --undefined-only --format=posix "$@" 2>&1) || fail "nm: $undefined"
grep -qE '^__stack_chk_fail U' <<< "$undefined" ||
  fail "no module object calls __stack_chk_fail: built without -fstack-protector-strong"
checked=$(grep -oE '^__[a-z_]+_chk ' <<< "$undefined" | grep -v '^__stack_chk' | sort -u)
[[ -n $checked ]] ||
  fail "no module object calls a checked glibc function (__*_chk): built without _FORTIFY_SOURCE"

finish
