#!/usr/bin/env bash
# The Debian package holds the installed files under /usr with the right owners and modes,
# declares a dependency for every shared library the program needs, has every dependency met on
# this machine, and its program runs from the unpacked tree.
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
-rw-r--r-- root/root ./usr/share/fish/vendor_completions.d/setupsmith.fish
-rw-r--r-- root/root ./usr/share/man/man1/setupsmith.1.gz
-rw-r--r-- root/root ./usr/share/zsh/vendor-completions/_setupsmith"
expect_eq "package contents" "$contents" "$expected"

expect_eq "package name" "$(dpkg-deb -f "$deb" Package)" "setupsmith"
expect_eq "package version" "$(dpkg-deb -f "$deb" Version)" "$version"
[[ -n $(dpkg-deb -f "$deb" Maintainer) ]] || fail "no Maintainer"
[[ -n $(dpkg-deb -f "$deb" Description) ]] || fail "no Description"

# Every shared library the program links must come from a package named in Depends.
dpkg-deb -x "$deb" "$scratch/root"
program=$scratch/root/usr/bin/setupsmith
depends=$(dpkg-deb -f "$deb" Depends)
depended=$(tr ',|' '\n\n' <<< "$depends" | awk '{ print $1 }')
for lib in $(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'); do
  path=$(ldconfig -p | awk -v lib="$lib" '$1 == lib { print $NF; exit }')
  owner=
  # dpkg records the path as packaged: /lib or /usr/lib, the link or its target.
  for candidate in "$path" "$(realpath "$path")" "${path#/usr}" "/usr${path#/usr}"; do
    owner=$(dpkg -S "$candidate" 2> /dev/null | head -1 | cut -d: -f1)
    [[ -n $owner ]] && break
  done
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

finish
