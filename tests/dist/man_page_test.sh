#!/usr/bin/env bash
# The manual page renders without a warning and names every command and flag the program
# offers, and the version it documents is the program's and the project's.
#   man_page_test.sh PROGRAM MAN_PAGE
source "$(dirname "$0")/lib.sh"
program=$1
page=$2

rendered=$(LC_ALL=C MANWIDTH=200 man --warnings -l "$page" 2> "$scratch/warnings")
[[ -s $scratch/warnings ]] && fail "man reports: $(cat "$scratch/warnings")"

expect_eq "program's version" "$("$program" version)" "Setupsmith-v$version"
expect_contains "documented version" "$rendered" "setupsmith $version"
expect_contains "documented version line" "$rendered" "Setupsmith-v$version"

# The commands listed by the root's help, and every flag of every command's help.
commands=$("$program" --help | awk '/^Available Commands:/ { on = 1; next } /^$/ { on = 0 }
  on { print $1 }')
[[ -n $commands ]] || fail "no commands found in the root's help"
for command in $commands; do
  [[ $rendered =~ (^|[^a-z])$command([^a-z]|$) ]] || fail "command '$command' is not in the manual"
done
helps=$("$program" --help; for c in eks gke baremetal version; do "$program" $c --help; done
  "$program" completion bash --help)
flags=$(grep -oE -- '(^|[ ,])--?[a-z][a-z-]*' <<< "$helps" | tr -d ' ,' | sort -u)
[[ -n $flags ]] || fail "no flags found in the help texts"
for flag in $flags; do
  [[ $rendered == *"$flag"* ]] || fail "flag '$flag' is not in the manual"
done

finish
