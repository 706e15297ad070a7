#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the message catalogues against the sources as they are now: the template xgettext makes
# of them this moment (not po/archery.pot, which may be stale) merged into each catalogue of
# po/LINGUAS must pass msgfmt --check (the placeholders of each format kept) and leave no text
# missing, untranslated or fuzzy; po/archery.pot must hold the same texts. Names every text that
# fails, catalogue by catalogue. How to mend it: docs/translating.md.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

tools/update-po.sh --pot "$tmp/now.pot"

# The msgids of a catalogue's entries (without the header), one a line, as written in the file.
msgids() { msgattrib --no-obsolete --no-location --no-wrap "$@" | { grep '^msgid ' || true; } | sed 1d | sed 's/^msgid //'; }

status=0
if ! diff <(msgids "$tmp/now.pot" | LC_ALL=C sort) <(msgids po/archery.pot | LC_ALL=C sort) >"$tmp/pot.diff"; then
    echo "po/archery.pot is not up to date with the sources (run tools/update-po.sh):"
    sed -n 's/^< /  new in the sources: /p; s/^> /  gone from the sources: /p' "$tmp/pot.diff"
    status=1
fi

while read -r language; do
    [[ -z "$language" || "$language" == \#* ]] && continue
    po="po/$language.po"
    merged="$tmp/$language.po"
    msgmerge --quiet --no-fuzzy-matching "$po" "$tmp/now.pot" -o "$merged"
    if ! msgfmt --check -o /dev/null "$merged" 2>"$tmp/check.txt"; then
        echo "$po fails msgfmt --check against the sources:"
        sed 's/^/  /' "$tmp/check.txt"
        status=1
    fi
    untranslated="$(msgids --untranslated "$merged")"
    fuzzy="$(msgids --only-fuzzy "$merged")"
    if [[ -n "$untranslated" ]]; then
        echo "$po has no translation of:"
        sed 's/^/  /' <<<"$untranslated"
        status=1
    fi
    if [[ -n "$fuzzy" ]]; then
        echo "$po has only a fuzzy (unchecked) translation of:"
        sed 's/^/  /' <<<"$fuzzy"
        status=1
    fi
done <po/LINGUAS

if [[ $status == 0 ]]; then
    echo "every catalogue of po/LINGUAS translates every text of the sources"
else
    echo "to mend: tools/update-po.sh, translate what is named above, see docs/translating.md"
fi
exit $status
