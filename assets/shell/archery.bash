# SPDX-License-Identifier: MIT
# bash completion for archery: its options, the scenes --scene starts in, and file and folder
# names for the options that take them. The option list is the one --help prints
# (tests/shell/completion-test.sh checks both against the game).

_archery() {
    local cur prev
    cur="${COMP_WORDS[COMP_CWORD]}"
    prev=""
    [ "$COMP_CWORD" -gt 0 ] && prev="${COMP_WORDS[COMP_CWORD - 1]}"

    case "$prev" in
    --scene)
        mapfile -t COMPREPLY < <(compgen -W "StartPage Game HowToPlay Score 0 1 2 3" -- "$cur")
        return
        ;;
    --script | --record | --trace)
        compopt -o filenames 2> /dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
        ;;
    --screenshot)
        compopt -o filenames 2> /dev/null
        mapfile -t COMPREPLY < <(compgen -f -X '!*.png' -- "$cur"; compgen -d -- "$cur")
        return
        ;;
    --data-dir)
        compopt -o filenames 2> /dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return
        ;;
    --size)
        mapfile -t COMPREPLY < <(compgen -W "1280x720 1920x1080 2560x1440 720x1280" -- "$cur")
        return
        ;;
    --frames | --seed | --fps | --set | --screenshot-frame)
        # A number or KEY=VALUE: nothing to offer.
        COMPREPLY=()
        return
        ;;
    esac

    local options="--help --version --headless --post-reminder --frames --script --trace --record
        --data-dir --size --fullscreen --verbose --scene --seed --fps --touch --set --render
        --screenshot --screenshot-frame"
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
}
complete -F _archery archery
