# Sourced by complete.zsh in the interactive zsh: loads the completion system and setupsmith's
# script, and reports every candidate that reaches compadd, and the end of each completion.
PS1='' RPROMPT=''
unsetopt beep
autoload -Uz compinit && compinit -u -d "$1"
source <(setupsmith completion zsh)
compadd() {
  local -a offered
  builtin compadd -O offered "$@"
  local candidate
  for candidate in "${offered[@]}"; do print -r -- "<candidate>$candidate</candidate>"; done
  builtin compadd "$@"
}
__report_done() { print -r -- "<done/>"; }
comppostfuncs=(__report_done)
print -r -- "<ready/>"
