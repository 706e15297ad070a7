#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual page against the game: its OPTIONS list names the same long options as --help,
# no more and no fewer, and it renders through groff (every warning on) and man without a
# warning.
# Usage: manual-test.sh ARCHERY_BINARY PAGE
set -uo pipefail
game="$1"
page="$2"
failures=0

from_help="$("$game" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)"
# The options the page describes: the tags of its option list, ".It Fl \-name ...".
from_page="$(sed -n 's/^\.It Fl \(.*\)/\1/p' "$page" | grep -o -- '\\-[a-z][a-z\\-]*' | sed 's/\\-/-/g' |
    sed 's/^/-/' | sort -u)"
if [ -z "$from_help" ] || [ "$from_help" != "$from_page" ]; then
    echo "FAIL: --help and $page list different options"
    diff <(echo "$from_help") <(echo "$from_page") | sed -n 's/^</  only in --help:/p; s/^>/  only in the page:/p'
    failures=$((failures + 1))
else
    echo "ok: --help and the page list the same $(echo "$from_help" | wc -l) options"
fi

warnings="$(LC_ALL=C.UTF-8 groff -ww -z -mandoc -Tutf8 "$page" 2>&1)"
if [ -n "$warnings" ]; then
    echo "FAIL: groff -ww warns:"
    echo "$warnings"
    failures=$((failures + 1))
else
    echo "ok: groff -ww renders it without a warning"
fi
if command -v man > /dev/null; then
    rendered="$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>&1 > /dev/null)"
    text="$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2> /dev/null)"
    if [ -n "$rendered" ] || ! grep -q -- '--screenshot-frame' <<< "$text"; then
        echo "FAIL: man -l $page: ${rendered:-the options are missing from the output}"
        failures=$((failures + 1))
    else
        echo "ok: man -l renders it without a warning"
    fi
else
    echo "FAIL: man is not installed (tools/setup.sh installs man-db)"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
