#include "cli/completion.h"

#include <algorithm>

#include "cli/parse.h"

namespace cli {
namespace {

constexpr std::string_view kBashScript = R"script(# bash completion for @NAME@
# @NAME@ itself answers, through its hidden @REQUEST@ command, what may follow the words typed.

__@NAME@_complete() {
    local cur words cword
    if declare -F _get_comp_words_by_ref >/dev/null 2>&1; then
        _get_comp_words_by_ref -n =: cur words cword
    else
        cur=${COMP_WORDS[COMP_CWORD]}
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
    fi

    local -a lines
    mapfile -t lines < <("${words[0]}" @REQUEST@ "${words[@]:1:cword-1}" "$cur" 2>/dev/null)
    local count=${#lines[@]}
    (( count > 0 )) || return 0
    local directive=${lines[count-1]}
    unset 'lines[count-1]'
    COMPREPLY=()

    if [[ $directive == :files ]]; then
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return 0
    fi
    if (( ${#lines[@]} == 1 )); then
        COMPREPLY=("${lines[0]%%$'\t'*}")
        return 0
    fi

    # Several candidates get listed: show each one's description beside it, cut to the screen.
    local line value description width=0
    for line in "${lines[@]}"; do
        value=${line%%$'\t'*}
        (( ${#value} > width )) && width=${#value}
    done
    local room=$(( ${COLUMNS:-80} - width - 5 ))
    for line in "${lines[@]}"; do
        value=${line%%$'\t'*}
        if [[ $line == *$'\t'* ]] && (( room > 3 )); then
            description=${line#*$'\t'}
            (( ${#description} > room )) && description="${description:0:room-3}..."
            printf -v line '%-*s  (%s)' "$width" "$value" "$description"
            COMPREPLY+=("$line")
        else
            COMPREPLY+=("$value")
        fi
    done
}

complete -F __@NAME@_complete @NAME@
)script";

constexpr std::string_view kZshScript = R"script(#compdef @NAME@
# zsh completion for @NAME@
# @NAME@ itself answers, through its hidden @REQUEST@ command, what may follow the words typed.

_@NAME@() {
    local -a lines candidates
    local line value directive
    lines=("${(@f)$(${(Q)words[1]} @REQUEST@ "${(@Q)words[2,CURRENT-1]}" "${(Q)PREFIX}" 2>/dev/null)}")
    directive=${lines[-1]}
    lines[-1]=()
    if [[ $directive == :files ]]; then
        _files
        return
    fi
    for line in "${lines[@]}"; do
        [[ -n $line ]] || continue
        value=${${line%%$'\t'*}//:/\\:}
        if [[ $line == *$'\t'* ]]; then
            candidates+=("$value:${line#*$'\t'}")
        else
            candidates+=("$value")
        fi
    done
    (( ${#candidates} )) || return 1
    _describe -t values '@NAME@' candidates
}

if [[ ${funcstack[1]} == _@NAME@ ]]; then
    _@NAME@ "$@"
else
    compdef _@NAME@ @NAME@
fi
)script";

constexpr std::string_view kFishScript = R"script(# fish completion for @NAME@
# @NAME@ itself answers, through its hidden @REQUEST@ command, what may follow the words typed.

function __@NAME@_complete
    set -l words (commandline -opc)
    set -l program $words[1]
    set -e words[1]
    set -l current (commandline -ct)
    set -l lines ($program @REQUEST@ $words "$current" 2>/dev/null)
    set -q lines[1]; or return
    set -l directive $lines[-1]
    set -e lines[-1]
    if test "$directive" = :files
        __fish_complete_path "$current"
        return
    end
    set -q lines[1]; and printf '%s\n' $lines
end

complete -c @NAME@ -e
complete -c @NAME@ -f -a '(__@NAME@_complete)'
)script";

constexpr std::string_view kPowershellScript = R"script(# powershell completion for @NAME@
# @NAME@ itself answers, through its hidden @REQUEST@ command, what may follow the words typed.

Register-ArgumentCompleter -Native -CommandName '@NAME@' -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)
    $elements = @($commandAst.CommandElements |
        Where-Object { $_.Extent.StartOffset -lt $cursorPosition } |
        ForEach-Object { $_.ToString() })
    $program = $elements[0]
    $last = $elements.Count - 1
    if ($wordToComplete -ne '') { $last-- }
    $prior = @()
    if ($last -ge 1) { $prior = @($elements[1..$last]) }
    # Before 7.3 an empty argument reaches a native program only when written as "".
    $current = $wordToComplete
    if ($current -eq '' -and $PSVersionTable.PSVersion -lt [version]'7.3') { $current = '""' }
    $lines = @(& $program @REQUEST@ @prior $current 2>$null)
    if ($lines.Count -eq 0 -or $lines[-1] -eq ':files') { return }
    $lines | Select-Object -SkipLast 1 | ForEach-Object {
        $value, $description = $_ -split "`t", 2
        if (-not $description) { $description = $value }
        [System.Management.Automation.CompletionResult]::new(
            $value, $value, 'ParameterValue', $description)
    }
}
)script";

constexpr std::string_view kBashLoading =
    R"(It needs the bash-completion package; install it through the system's package manager
if the shell does not have it yet.

To load the completions into the current shell:

	source <(NAME completion bash)

To load them into every new shell, install the script once (as root):

	NAME completion bash > /etc/bash_completion.d/NAME

or for one user only:

	NAME completion bash > ~/.local/share/bash-completion/completions/NAME
)";

constexpr std::string_view kZshLoading =
    R"(Completion must be enabled in zsh; if it is not, add this line to ~/.zshrc:

	autoload -U compinit; compinit

To load the completions into the current shell:

	source <(NAME completion zsh)

To load them into every new shell, save the script once as _NAME in a folder of $fpath:

	NAME completion zsh > "${fpath[1]}/_NAME"

and start a new shell.
)";

constexpr std::string_view kFishLoading = R"(To load the completions into the current shell:

	NAME completion fish | source

To load them into every new shell, save the script once:

	NAME completion fish > ~/.config/fish/completions/NAME.fish
)";

constexpr std::string_view kPowershellLoading = R"(To load the completions into the current shell:

	NAME completion powershell | Out-String | Invoke-Expression

To load them into every new shell, add that line to your PowerShell profile.
)";

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  for (size_t at; (at = text.find(from)) != std::string_view::npos;) {
    out.append(text.substr(0, at)).append(to);
    text.remove_prefix(at + from.size());
  }
  return out.append(text);
}

// A candidate is one line, its description after a tab: neither may hold line breaks or tabs.
std::string oneLine(std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\n' || c == '\t' || c == '\r'; }, ' ');
  return text;
}

}  // namespace

const std::vector<Shell>& shells() {
  static const std::vector<Shell> kShells = {
      {"bash", kBashLoading, kBashScript},
      {"zsh", kZshLoading, kZshScript},
      {"fish", kFishLoading, kFishScript},
      {"powershell", kPowershellLoading, kPowershellScript},
  };
  return kShells;
}

std::string completionScript(const Command& root, const Shell& shell, bool descriptions) {
  return replaceAll(replaceAll(shell.script, "@NAME@", root.name()), "@REQUEST@",
                    descriptions ? kCompleteRequest : kCompleteRequestNoDesc);
}

std::string completionReply(const Command& root, std::vector<std::string> words,
                            bool descriptions) {
  std::string current;
  if (!words.empty()) {
    current = std::move(words.back());
    words.pop_back();
  }
  Resolution resolution = resolve(root, std::move(words));
  if (resolution.error) return ":nofiles\n";
  FlagSet flags = flagSet(*resolution.command, true);
  ParsedFlags parsed = parseFlags(flags, resolution.args);
  // Flag values here are free text, typically paths.
  if (parsed.valueMissing) return ":files\n";

  std::vector<std::pair<std::string, std::string>> candidates;
  if (!parsed.ended && current.starts_with("-")) {
    std::vector<Flag> all = flags.local;
    all.insert(all.end(), flags.inherited.begin(), flags.inherited.end());
    std::stable_sort(all.begin(), all.end(),
                     [](const Flag& a, const Flag& b) { return a.name < b.name; });
    for (const Flag& flag : all) {
      std::string forms[2] = {"--" + flag.name, {}};
      if (flag.shorthand != 0) forms[1] = {'-', flag.shorthand};
      for (const std::string& form : forms) {
        if (!form.empty() && form.starts_with(current)) candidates.emplace_back(form, flag.usage);
      }
    }
  } else {
    std::vector<const Command*> listed;
    for (const Command* sub : resolution.command->children) {
      if ((offered(*sub) || sub->listedOnly) && sub->name().starts_with(current)) {
        listed.push_back(sub);
      }
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [](const Command* a, const Command* b) { return a->name() < b->name(); });
    for (const Command* sub : listed) candidates.emplace_back(sub->name(), sub->shortDescription);
  }

  std::string reply;
  for (const auto& [value, description] : candidates) {
    reply += value;
    if (descriptions && !description.empty()) reply.append("\t").append(oneLine(description));
    reply += "\n";
  }
  return reply + ":nofiles\n";
}

}  // namespace cli
