# Sourced by complete.zsh in the interactive zsh with DUMP [--no-descriptions]: loads the
# completion system and setupsmith's script, and reports every candidate that reaches compadd,
# the end of each completion, and on ctrl-x b the line as it then reads.
PS1='' RPROMPT=''
unsetopt beep
autoload -Uz compinit && compinit -u -d "$1"
source <(setupsmith completion zsh ${2:+"$2"})
compadd() {
  local -a offered
  builtin compadd -O offered "$@"
  local candidate
  for candidate in "${offered[@]}"; do print -r -- "<candidate>$candidate</candidate>"; done
  builtin compadd "$@"
}
__report_done() { print -r -- "<done/>"; }
comppostfuncs=(__report_done)
__report_buffer() { print -r -- "<buffer>$BUFFER</buffer>"; }
zle -N __report_buffer
bindkey '^Xb' __report_buffer
print -r -- "<ready/>"
