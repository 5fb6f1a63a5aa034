# zsh -f complete.zsh DUMP [--no-descriptions] LINE...
# For each LINE, starts an interactive zsh on a pseudo-terminal, loads the completion system
# (its dump file kept in DUMP) and setupsmith's completion script, types LINE and a tab, and
# prints "== LINE", the candidates the completion offered, sorted, one per line, and "-> " with
# the line as the tab left it.
zmodload zsh/zpty || exit 1
dump=$1
shift
flags=()
if [[ ${1-} == --no-descriptions ]]; then
  flags=(--no-descriptions)
  shift
fi
capture=${0:A:h}/capture.zsh
for line in "$@"; do
  zpty shell "zsh -f -i" || exit 1
  zpty -w shell "source ${(q)capture} ${(q)dump} ${(q)flags}"
  zpty -r shell ignored '*<ready/>*' || exit 1
  zpty -n -w shell "$line"$'\t'
  zpty -r shell screen '*<done/>*' || exit 1
  zpty -n -w shell $'\C-xb'
  zpty -r shell typed '*</buffer>*' || exit 1
  zpty -d shell
  print -r -- "== $line"
  print -r -- "$screen" | grep -o '<candidate>[^<]*</candidate>' | sed 's/<[/]*candidate>//g' | sort -u
  typed=${typed##*<buffer>}
  print -r -- "-> ${typed%%</buffer>*}"
done
