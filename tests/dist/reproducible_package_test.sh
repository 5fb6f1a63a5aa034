#!/usr/bin/env bash
# Two builds of one commit make the same Debian package, byte for byte: every date it carries (its
# ar members', its files' in the control and data tarballs) is the last commit's, and nothing
# else in it depends on when or where it was built. `make package-reproducible` builds the package
# in a second tree and runs this on the two.
#   reproducible_package_test.sh BUILD_DIR OTHER_BUILD_DIR
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
first=$(find "$1" -maxdepth 1 -name 'setupsmith_*.deb' | head -1)
second=$(find "$2" -maxdepth 1 -name 'setupsmith_*.deb' | head -1)
[[ -f $first && -f $second ]] || { echo "FAIL: no package in $1 or $2" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The dates, as ar and tar list them (UTC, to the minute).
epoch=$(git -C "$source_dir" log -1 --format=%ct)
export TZ=UTC
date=$(date -d "@$epoch" '+%Y-%m-%d %H:%M')
ar_date=$(LC_ALL=C date -d "@$epoch" '+%b %e %H:%M %Y')

for deb in "$first" "$second"; do
  while IFS= read -r line; do
    [[ $line == *"$ar_date "* ]] || fail "$deb: ar member not dated $ar_date: $line"
  done < <(LC_ALL=C ar tv "$deb")
  dpkg-deb --ctrl-tarfile "$deb" > "$scratch/control.tar"
  for listing in "$(dpkg-deb --contents "$deb")" "$(tar -tvf "$scratch/control.tar")"; do
    while IFS= read -r line; do
      [[ $line == *" $date "* ]] || fail "$deb: not dated $date: $line"
    done <<< "$listing"
  done
done

if ! cmp -s "$first" "$second"; then
  fail "$first and $second differ: $(cmp "$first" "$second")"
  diff <(dpkg-deb --contents "$first") <(dpkg-deb --contents "$second") >&2
fi

if ((failures > 0)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "The package is reproducible: $(sha256sum < "$first" | cut -d' ' -f1), dated $date UTC"
