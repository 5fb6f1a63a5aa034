#include "cli/completion.h"

#include <algorithm>
#include <optional>

#include "cli/parse.h"
#include "text/replace_all.h"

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

    if [[ $directive == :files* ]]; then
        # A value written behind its flag and "=" keeps that in front of each path.
        local prefix=${directive#:files}
        prefix=${prefix# }
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "${cur#"$prefix"}")
        COMPREPLY=("${COMPREPLY[@]/#/"$prefix"}")
        # Readline replaces only the text behind the last word-break character (such as "="),
        # which is $2; what stands before it stays on the line.
        local kept=${cur%"$2"}
        [[ $kept$2 == "$cur" && -n $kept ]] && COMPREPLY=("${COMPREPLY[@]#"$kept"}")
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
    if [[ $directive == :files* ]]; then
        # A value written behind its flag and "=" keeps that in front of each path.
        local prefix=${directive#:files}
        prefix=${prefix# }
        [[ -n $prefix ]] && compset -P "${(b)prefix}"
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
    if string match -q ':files*' -- $directive
        # A value written behind its flag and "=" keeps that in front of each path.
        set -l prefix (string replace -r '^:files ?' '' -- $directive)
        set -l path (string sub -s (math (string length -- "$prefix") + 1) -- "$current")
        for line in (__fish_complete_path "$path")
            printf '%s%s\n' "$prefix" $line
        end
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
    if ($lines.Count -eq 0 -or $lines[-1] -like ':files*') { return }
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

	source <(@NAME@ completion bash)

To load them into every new shell, install the script once (as root):

	@NAME@ completion bash > /etc/bash_completion.d/@NAME@

or for one user only:

	@NAME@ completion bash > ~/.local/share/bash-completion/completions/@NAME@
)";

constexpr std::string_view kZshLoading =
    R"(Completion must be enabled in zsh; if it is not, add this line to ~/.zshrc:

	autoload -U compinit; compinit

To load the completions into the current shell:

	source <(@NAME@ completion zsh)

To load them into every new shell, save the script once as _@NAME@ in a folder of $fpath:

	@NAME@ completion zsh > "${fpath[1]}/_@NAME@"

and start a new shell.
)";

constexpr std::string_view kFishLoading = R"(To load the completions into the current shell:

	@NAME@ completion fish | source

To load them into every new shell, save the script once:

	@NAME@ completion fish > ~/.config/fish/completions/@NAME@.fish
)";

constexpr std::string_view kPowershellLoading = R"(To load the completions into the current shell:

	@NAME@ completion powershell | Out-String | Invoke-Expression

To load them into every new shell, add that line to your PowerShell profile.
)";

// A candidate is one line, its description after a tab: neither may hold line breaks or tabs.
std::string oneLine(std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\n' || c == '\t' || c == '\r'; }, ' ');
  return text;
}

constexpr char kNoFiles[] = ":nofiles\n";

// A flag's value is completed as a path only where the flag says it names a file; a user name
// or a password is no file, and offering the folder's names there would only mislead.
std::string valueReply(const Flag& flag, std::string_view prefix) {
  if (flag.kind != FlagKind::kString || !flag.pathValue) return std::string(kNoFiles);
  return prefix.empty() ? ":files\n" : ":files " + std::string(prefix) + "\n";
}

// A flag and the length of the text before its value in a word like "--name=value" or
// "-xy=value" (booleans grouped in front), where the value is being typed.
struct ValueBehind {
  const Flag* flag;
  size_t prefixLength;
};

std::optional<ValueBehind> valueBehind(const FlagSet& flags, std::string_view word) {
  if (word.starts_with("--")) {
    size_t equals = word.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const Flag* flag = flags.findLong(word.substr(2, equals - 2));
    if (flag == nullptr) return std::nullopt;
    return ValueBehind{flag, equals + 1};
  }
  for (size_t at = 1; at < word.size(); ++at) {
    const Flag* flag = flags.findShort(word[at]);
    if (flag == nullptr) return std::nullopt;
    if (at + 1 < word.size() && word[at + 1] == '=') return ValueBehind{flag, at + 2};
    if (flag->kind != FlagKind::kBool) return std::nullopt;
  }
  return std::nullopt;
}

// Every name of every known flag that begins with `typed`, by long name.
std::vector<Candidate> flagCandidates(const FlagSet& flags, std::string_view typed) {
  std::vector<Flag> all = flags.local;
  all.insert(all.end(), flags.inherited.begin(), flags.inherited.end());
  std::stable_sort(all.begin(), all.end(),
                   [](const Flag& a, const Flag& b) { return a.name < b.name; });
  std::vector<Candidate> candidates;
  for (const Flag& flag : all) {
    std::string forms[2] = {"--" + flag.name, {}};
    if (flag.shorthand != 0) forms[1] = {'-', flag.shorthand};
    for (const std::string& form : forms) {
      if (!form.empty() && form.starts_with(typed)) candidates.push_back({form, flag.usage});
    }
  }
  return candidates;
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

std::vector<Candidate> subcommandCandidates(const Command& command, std::string_view typed,
                                            bool listedToo) {
  std::vector<const Command*> listed;
  for (const Command* sub : command.children) {
    if ((offered(*sub) || (listedToo && sub->listedOnly)) && sub->name().starts_with(typed)) {
      listed.push_back(sub);
    }
  }
  std::stable_sort(listed.begin(), listed.end(),
                   [](const Command* a, const Command* b) { return a->name() < b->name(); });
  std::vector<Candidate> candidates;
  for (const Command* sub : listed) candidates.push_back({sub->name(), sub->shortDescription});
  return candidates;
}

// The directive line: ":nofiles" ends a reply the shell should take as it is, and offer nothing
// else; ":files" asks the shell for file names instead of candidates, and ":files " followed by
// a prefix (a flag and its "=") for file names behind that prefix, which the word being typed
// begins with.
std::string completionReply(const Command& root, std::vector<std::string> words,
                            bool descriptions) {
  std::string current;
  if (!words.empty()) {
    current = std::move(words.back());
    words.pop_back();
  }
  Resolution resolution = resolve(root, std::move(words));
  if (resolution.error) return kNoFiles;
  const Command& command = *resolution.command;
  FlagSet flags = flagSet(command, true);
  ParsedFlags parsed = parseFlags(flags, resolution.args);
  if (parsed.valueMissing != nullptr) return valueReply(*parsed.valueMissing, "");

  std::vector<Candidate> candidates;
  if (!parsed.ended && current.starts_with("-")) {
    if (std::optional<ValueBehind> value = valueBehind(flags, current)) {
      return valueReply(*value->flag, current.substr(0, value->prefixLength));
    }
    candidates = flagCandidates(flags, current);
  } else if (command.completeArgs) {
    candidates = command.completeArgs(parsed.positional, current);
  } else if (!parsed.ended) {
    // After "--" no word names a command any more.
    candidates = subcommandCandidates(command, current, true);
  }

  std::string reply;
  for (const Candidate& candidate : candidates) {
    reply += candidate.value;
    if (descriptions && !candidate.description.empty()) {
      reply.append("\t").append(oneLine(candidate.description));
    }
    reply += "\n";
  }
  return reply + kNoFiles;
}

}  // namespace cli
