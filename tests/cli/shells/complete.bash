# bash complete.bash [--no-descriptions] LINE...
# Loads bash-completion and setupsmith's completion script, then prints, for each LINE (the
# cursor at its end), "== LINE" and what completing it offers, one candidate per line.
set -u
source /usr/share/bash-completion/bash_completion || exit 1
flags=()
if [[ ${1-} == --no-descriptions ]]; then
  flags=(--no-descriptions)
  shift
fi
source <(setupsmith completion bash "${flags[@]}")
registration=$(complete -p setupsmith) || exit 1
function=${registration#*-F }
function=${function%% *}
COLUMNS=100
for line in "$@"; do
  COMP_LINE=$line
  COMP_POINT=${#line}
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "$function" setupsmith "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  echo "== $line"
  ((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}"
done
