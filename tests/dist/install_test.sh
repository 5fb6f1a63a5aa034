#!/usr/bin/env bash
# `cmake --install` puts exactly the program, its three completion scripts and its manual page
# in place, and each works from there: the shells find the scripts where they look by
# themselves, and the scripts complete with the installed program.
#   install_test.sh BUILD_DIR MAN_PAGE    (MAN_PAGE: the page as configured, version filled in)
source "$(dirname "$0")/lib.sh"
build=$1
man_source=$2
prefix=$scratch/prefix

cmake --install "$build" --prefix "$prefix" > "$scratch/install.log" || {
  cat "$scratch/install.log" >&2
  fail "cmake --install"
  finish
}

expected="bin/setupsmith 755
share/bash-completion/completions/setupsmith 644
share/fish/vendor_completions.d/setupsmith.fish 644
share/man/man1/setupsmith.1.gz 644
share/zsh/vendor-completions/_setupsmith 644"
installed=$(cd "$prefix" && find . -type f -printf '%P %m\n' | sort)
expect_eq "installed files and modes" "$installed" "$expected"

export PATH=$prefix/bin:$PATH
expect_eq "installed program" "$(setupsmith version)" "Setupsmith-v$version"

man_page=$prefix/share/man/man1/setupsmith.1.gz
gzip -dc "$man_page" | cmp -s - "$man_source" || fail "the installed manual page is not $man_source"

# bash-completion loads a command's script on first use from XDG_DATA_DIRS.
bash_words=$(XDG_DATA_DIRS=$prefix/share bash --norc -c '
  source /usr/share/bash-completion/bash_completion
  __load_completion setupsmith || exit 3
  spec=$(complete -p setupsmith) || exit 4
  fn=${spec#*-F }; fn=${fn%% *}
  COMP_WORDS=(setupsmith ver); COMP_CWORD=1; COMP_LINE="setupsmith ver"; COMP_POINT=${#COMP_LINE}
  "$fn" setupsmith ver setupsmith
  printf "%s\n" "${COMPREPLY[@]}"' 2>&1)
expect_eq "bash completes 'setupsmith ver'" "$bash_words" "version"

# fish autoloads from vendor_completions.d under XDG_DATA_DIRS.
fish_words=$(XDG_DATA_DIRS=$prefix/share HOME=$scratch XDG_CONFIG_HOME=$scratch/config fish -c 'complete -C "setupsmith ba"' 2>&1)
expect_contains "fish completes 'setupsmith ba'" "$fish_words" "baremetal"

# zsh's compinit reads the #compdef line of every _file on fpath.
zsh_function=$(zsh -f -c '
  fpath=("$1" $fpath)
  autoload -U compinit && compinit -u -D
  print -r -- ${_comps[setupsmith]}' _ "$prefix/share/zsh/vendor-completions" 2>&1)
expect_eq "zsh's completion function for setupsmith" "$zsh_function" "_setupsmith"

finish
