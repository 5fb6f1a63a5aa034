# bash complete.bash [--no-descriptions] LINE...
# Loads bash-completion and setupsmith's completion script, then, for each LINE (the cursor at its
# end), prints "== LINE" and what completing it offers, one candidate per line. The line is split
# into words as readline splits it, so behind "=" or ":" only the text after that character is
# being completed; each candidate is printed as the whole blank-separated word would then read,
# sorted as readline lists them.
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
  # Blanks separate words, and a run of word-break characters is a word of its own.
  COMP_WORDS=()
  rest=$line
  while [[ $rest =~ ^[[:space:]]*([=:]+|[^[:space:]=:]+) ]]; do
    COMP_WORDS+=("${BASH_REMATCH[1]}")
    rest=${rest:${#BASH_REMATCH[0]}}
  done
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  # Readline completes the text behind the last break character, empty right after it.
  word=${COMP_WORDS[COMP_CWORD]}
  [[ $word == *[=:]* ]] && word=''
  typed=${line##* }
  kept=${typed%"$word"}
  COMPREPLY=()
  "$function" setupsmith "$word" "${COMP_WORDS[COMP_CWORD - 1]}"
  echo "== $line"
  for candidate in "${COMPREPLY[@]}"; do printf '%s\n' "$kept$candidate"; done | LC_ALL=C sort
done
