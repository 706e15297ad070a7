#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Brings the message catalogues up to date with the sources: po/archery.pot made anew by
# xgettext from every text marked N_() in the C++ sources and from the desktop entry and the
# app metadata, then each po/<language>.po merged with it (new texts come in untranslated,
# changed ones fuzzy). Then translate what msgfmt reports (docs/translating.md).
#   tools/update-po.sh          update the template and the catalogues
#   tools/update-po.sh --pot F  only write the template to F (the translation test's check)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

pot="po/archery.pot"
only_pot=0
if [[ "${1:-}" == "--pot" ]]; then
    pot="$2"
    only_pot=1
fi

sources="$(mktemp)"
trap 'rm -f "$sources" "$pot.code" "$pot.desktop"' EXIT
find engine game scenes sdk app \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort >"$sources"
common=(--package-name=archery --sort-by-file
        --from-code=UTF-8)
xgettext "${common[@]}" -C --keyword= --keyword=N_ --add-comments=TRANSLATORS: -f "$sources" -o "$pot.code"
# The app metadata is a template CMake fills with the version (.xml.in); xgettext knows it as
# app metadata by its name, so it reads a copy named as installed, at the same place.
metainfo="$(mktemp -d)"
trap 'rm -rf "$sources" "$pot.code" "$pot.desktop" "$metainfo"' EXIT
mkdir -p "$metainfo/assets/desktop"
cp assets/desktop/archery.desktop "$metainfo/assets/desktop/"
cp assets/desktop/io.github.archery.Archery.metainfo.xml.in \
    "$metainfo/assets/desktop/io.github.archery.Archery.metainfo.xml"
case "$pot" in /*) out_desktop="$pot.desktop" ;; *) out_desktop="$root/$pot.desktop" ;; esac
(cd "$metainfo" && xgettext "${common[@]}" assets/desktop/archery.desktop \
    assets/desktop/io.github.archery.Archery.metainfo.xml -o "$out_desktop")
# Both in UTF-8 (the sources are), and no date: a template made again from the same sources
# is the same file.
sed -i 's/charset=CHARSET/charset=UTF-8/' "$pot.code" "$pot.desktop"
msgcat --use-first "$pot.code" "$pot.desktop" | sed '/^"POT-Creation-Date: /d' >"$pot"
[[ $only_pot == 1 ]] && exit 0

while read -r language; do
    [[ -z "$language" || "$language" == \#* ]] && continue
    msgmerge --quiet --update --backup=none --no-fuzzy-matching "po/$language.po" "$pot"
done <po/LINGUAS
echo "updated $pot and the catalogues of po/LINGUAS"
