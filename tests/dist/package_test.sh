#!/usr/bin/env bash
# The Debian package holds the installed files under /usr with the right owners and modes, and
# the copyright file and changelog Debian asks for; its program is hardened and links the
# system's shared OpenSSL and C++ runtime, so that their security updates reach it; it
# declares a dependency for every shared library the program needs, has every dependency met on
# this machine, and its program runs from the unpacked tree. Its description is a synopsis and
# a paragraph apt can fill, and lintian finds no error in it.
#   package_test.sh BUILD_DIR
source "$(dirname "$0")/lib.sh"
build=$1

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" > "$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log" >&2
  fail "cpack"
  finish
}
deb=$scratch/setupsmith_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || { fail "no $deb; cpack wrote: $(ls "$scratch")"; finish; }

contents=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort -k3)
expected="-rwxr-xr-x root/root ./usr/bin/setupsmith
-rw-r--r-- root/root ./usr/share/bash-completion/completions/setupsmith
-rw-r--r-- root/root ./usr/share/doc/setupsmith/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/setupsmith/copyright
-rw-r--r-- root/root ./usr/share/fish/vendor_completions.d/setupsmith.fish
-rw-r--r-- root/root ./usr/share/man/man1/setupsmith.1.gz
-rw-r--r-- root/root ./usr/share/zsh/vendor-completions/_setupsmith"
expect_eq "package contents" "$contents" "$expected"

expect_eq "package name" "$(dpkg-deb -f "$deb" Package)" "setupsmith"
expect_eq "package version" "$(dpkg-deb -f "$deb" Version)" "$version"
[[ -n $(dpkg-deb -f "$deb" Maintainer) ]] || fail "no Maintainer"

# The synopsis, then lines of one leading space that apt fills to the screen's width (two spaces
# would make them fixed text), and not the synopsis again.
description=$(dpkg-deb -f "$deb" Description)
synopsis=$(head -1 <<< "$description")
[[ -n $synopsis ]] || fail "no synopsis in Description"
paragraph=$(tail -n +2 <<< "$description")
[[ -n $paragraph ]] || fail "no long description under the synopsis"
[[ $(head -1 <<< "$paragraph" | sed 's/^ //') != "$synopsis" ]] ||
  fail "the long description repeats the synopsis"
while IFS= read -r line; do
  [[ $line =~ ^\ [^\ ] ]] || fail "description line not filled by apt: '$line'"
  ((${#line} <= 80)) || fail "description line longer than 80 columns: '$line'"
done <<< "$paragraph"

dpkg-deb -x "$deb" "$scratch/root"
program=$scratch/root/usr/bin/setupsmith
expect_hardened_program "the packaged program" "$program"

# OpenSSL and the C++ runtime come from the system's shared libraries. The answer patterns are
# compiled into the program, so RE2 is no dependency.
needed=$(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }')
for soname in libcrypto.so. libstdc++.so. libyaml-0.so.; do
  grep -qF "$soname" <<< "$needed" || fail "the packaged program does not link ${soname}*: $needed"
done

# Every shared library the program links must come from a package named in Depends.
depends=$(dpkg-deb -f "$deb" Depends)
depended=$(tr ',|' '\n\n' <<< "$depends" | awk '{ print $1 }')
grep -qx libssl3 <<< "$depended" || fail "Depends does not name libssl3: $depends"
for lib in $needed; do
  path=$(ldconfig -p | awk -v lib="$lib" '$1 == lib { print $NF; exit }')
  owner=$(package_owning "$path")
  [[ -n $owner ]] || { fail "no package owns $lib ($path)"; continue; }
  grep -qxF "$owner" <<< "$depended" || fail "$lib comes from $owner, not in Depends: $depends"
done

# Every dependency is met on this machine, so the package installs here.
satisfied() {  # satisfied "NAME [(OP VERSION)]": installed, in a version that meets the bound
  local name op version installed
  read -r name op version <<< "$(tr -d '()' <<< "$1")"
  installed=$(dpkg-query -W -f='${Status} ${Version}' "$name" 2> /dev/null) || return 1
  [[ $installed == "install ok installed "* ]] || return 1
  [[ -z $op ]] || dpkg --compare-versions "${installed##* }" "$op" "$version"
}
IFS=',' read -ra entries <<< "$depends"
for entry in "${entries[@]}"; do
  met=
  IFS='|' read -ra alternatives <<< "$entry"
  for alternative in "${alternatives[@]}"; do satisfied "$alternative" && met=1 && break; done
  [[ -n $met ]] || fail "dependency not met on this machine: $entry"
done

expect_eq "packaged program" "$("$program" version)" "Setupsmith-v$version"
file "$program" | grep -q ', stripped' || fail "the packaged program is not stripped"

# The copyright file in the machine-readable format, saying that no licence is granted yet.
doc=$scratch/root/usr/share/doc/setupsmith
expect_eq "copyright format" "$(head -1 "$doc/copyright")" \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
expect_contains "copyright" "$(cat "$doc/copyright")" "has not chosen a licence yet"

# The changelog, compressed as Debian wants it (gzip -9n: no name, no time stamp, so the same
# sources give the same package), its latest entry for this version.
changelog=$doc/changelog.gz
expect_eq "changelog's gzip header" "$(od -An -tx1 -N10 "$changelog" | xargs)" \
  "1f 8b 08 00 00 00 00 00 02 03"
expect_eq "changelog's latest version" "$(dpkg-parsechangelog -l "$changelog" -S Version)" \
  "$version"

# lintian finds no error in the package.
lintian --fail-on error --tag-display-limit 0 "$deb" > "$scratch/lintian.log" 2>&1 ||
  fail "lintian: $(cat "$scratch/lintian.log")"

finish
