#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Asks bash for the completions of archery's command lines, as the shell does at a Tab, and
# checks them against the game itself: the options are those --help prints, every scene
# offered after --scene is one the game starts in (and all of them are offered), and the file
# options offer files and folders.
# The same is asked of zsh's completion, in an interactive zsh on a pseudo-terminal.
# Usage: completion-test.sh ARCHERY_BINARY BASH_COMPLETION_FILE ZSH_COMPLETION_FILE
set -uo pipefail
game="$(realpath "$1")"
source "$2"
zsh_file="$(realpath "$3")"
failures=0
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The completions bash gives for LINE (the cursor at its end), sorted, one a line.
complete_line() {
    local line="$1"
    local spec
    spec="$(complete -p archery)" || return 1
    local fn="${spec#*-F }"
    fn="${fn%% *}"
    read -r -a COMP_WORDS <<< "$line"
    [[ "$line" == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$line"
    COMP_POINT=${#line}
    COMPREPLY=()
    "$fn" archery "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort
}

# The completions zsh gives for LINE at a Tab, sorted, one a line: an interactive zsh on a
# pseudo-terminal loads the completion function, and every candidate handed to compadd is
# written down.
zsh_complete_line() {
    local dir
    dir="$(mktemp -d "$work/zsh.XXXXXX")"
    cp "$zsh_file" "$dir/"
    cat > "$dir/drive.zsh" << 'DRIVE'
# drive.zsh DIR LINE: types LINE and a Tab into an interactive zsh that completes from DIR.
zmodload zsh/zpty
zpty z 'zsh -f -i'
zpty -w z "PS1=; fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w z "compadd() { local -a out; builtin compadd -O out \"\$@\"; print -rl -- \$out >> ${(q)1}/got; builtin compadd \"\$@\"; }"
zpty -w z "zstyle ':completion:*' menu no; print > ${(q)1}/ready"
# Typed ahead of the prompt a Tab is lost: wait for the shell to be ready first.
for i in {1..400}; do [[ -e $1/ready ]] && break; sleep 0.05; done
zpty -n -w z "$2"$'\t'
for i in {1..400}; do [[ -s $1/got ]] && break; sleep 0.05; done
zpty -n -w z $'\C-u'
zpty -w z "print > ${(q)1}/done"
for i in {1..400}; do [[ -e $1/done ]] && break; sleep 0.05; done
zpty -d z
DRIVE
    timeout 30 zsh -f "$dir/drive.zsh" "$dir" "$1" > /dev/null 2>&1
    [ -e "$dir/done" ] || echo "(zsh did not finish)"
    [ -e "$dir/got" ] && sed '/^$/d' "$dir/got" | sort -u
}

expect() { # WHAT EXPECTED ACTUAL
    if [ "$2" != "$3" ]; then
        echo "FAIL: $1"
        echo "  expected: $(echo $2)"
        echo "  got:      $(echo $3)"
        failures=$((failures + 1))
    else
        echo "ok: $1"
    fi
}

help_options="$("$game" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)"

expect "'archery --sc' completes to the four options starting so" \
    "$(printf '%s\n' --scene --screenshot --screenshot-frame --script)" "$(complete_line 'archery --sc')"
expect "'archery --' offers every option of --help and no other" \
    "$help_options" "$(complete_line 'archery --')"
expect "'archery --headless --fr' completes after other options too" \
    "--frames" "$(complete_line 'archery --headless --fr')"

# Each scene offered must start the game in a scene of that name or index, and every scene
# the game has must be offered: the game has scenes 0..N-1 and refuses N.
offered="$(complete_line 'archery --scene ')"
scenes=""
for index in $(seq 0 99); do
    name="$("$game" --headless --frames 1 --scene "$index" --data-dir "$work/d$index" --trace - 2> /dev/null |
        sed -n 's/^{"f":1,"scene":[0-9]*,"name":"\([^"]*\)"}$/\1/p' | head -n 1)"
    [ -n "$name" ] || break
    scenes+="$index"$'\n'"$name"$'\n'
    started="$("$game" --headless --frames 1 --scene "$name" --data-dir "$work/n$index" --trace - 2> /dev/null |
        grep -c "^{\"f\":1,\"scene\":$index,\"name\":\"$name\"}$")"
    expect "scene $name starts by its name as scene $index" "1" "$started"
done
expect "'archery --scene ' offers each of the game's scenes, by index and by name" \
    "$(printf '%s' "$scenes" | sort)" "$offered"
expect "'archery --scene H' completes the scene's name" "HowToPlay" "$(complete_line 'archery --scene H')"

# File arguments, from a folder with a script, a picture and a subfolder.
mkdir -p "$work/files/shots"
touch "$work/files/demo.script" "$work/files/old.png"
cd "$work/files" || exit 1
expect "'archery --script ' offers the folder's files and folders" \
    "$(printf '%s\n' demo.script old.png shots)" "$(complete_line 'archery --script ')"
expect "'archery --data-dir ' offers only folders" "shots" "$(complete_line 'archery --data-dir ')"
expect "'archery --screenshot ' offers PNG files and folders" \
    "$(printf '%s\n' old.png shots)" "$(complete_line 'archery --headless --screenshot ')"
expect "'archery --trace d' completes a file name" "demo.script" "$(complete_line 'archery --trace d')"

# zsh, on the two lines a player types most.
if command -v zsh > /dev/null; then
    expect "zsh: 'archery --sc' completes to the four options starting so" \
        "$(printf '%s\n' --scene --screenshot --screenshot-frame --script)" "$(zsh_complete_line 'archery --sc')"
    expect "zsh: 'archery --scene ' offers each of the game's scenes" \
        "$(printf '%s' "$scenes" | sort)" "$(zsh_complete_line 'archery --scene ')"
else
    echo "FAIL: zsh is not installed (tools/setup.sh installs it)"
    failures=$((failures + 1))
fi

if [ "$failures" -gt 0 ]; then
    echo "completion: $failures check(s) failed"
    exit 1
fi
echo "completion: all checks passed"
