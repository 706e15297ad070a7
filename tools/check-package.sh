#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks a built package as a player gets it: extracts archery_*.deb into a folder, and there
#  - the package's version is the game's --version and the metainfo's newest release;
#  - the extracted game plays tools/demo.script headless from another folder, with the assets
#    and modules it was installed with (a screenshot loads the drawing module);
#  - the manual page renders through man and groff without a warning, and lists --help's options;
#  - the desktop entry and the metainfo pass desktop-file-validate and appstreamcli --pedantic;
#  - the installed bash and zsh completions complete the extracted game's options and scenes.
# Usage: tools/check-package.sh DEB
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deb="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check-package: $*" >&2
  exit 1
}

dpkg-deb -x "$deb" "$work/root"
usr="$work/root/usr"
game="$usr/games/archery"
[ -x "$game" ] || fail "no executable at /usr/games/archery"

version="$(dpkg-deb -f "$deb" Version)"
[ "$("$game" --version)" = "archery $version" ] || fail "--version says '$("$game" --version)', the package $version"
metainfo="$usr/share/metainfo/io.github.archery.Archery.metainfo.xml"
newest="$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1)"
[ "$newest" = "<release version=\"$version\"" ] || fail "the metainfo's newest release is $newest, the package $version"

# From a folder of its own, far from the source tree and the extracted files.
mkdir -p "$work/elsewhere"
cd "$work/elsewhere"
"$game" --headless --script "$root/tools/demo.script" --trace trace.jsonl --data-dir data \
  --screenshot shot.png > run.txt 2>&1 || fail "the extracted game failed the demo: $(cat run.txt)"
assets="$(realpath "$usr/share/archery/assets")"
grep -q "\"log\":\"assets from $assets\"" trace.jsonl || fail "the game did not use its installed assets: $(head -n 3 trace.jsonl)"
grep -q '^{"f":400,"state":' trace.jsonl || fail "the demo did not run to its end: $(tail -n 2 trace.jsonl)"
[ -s shot.png ] || fail "no screenshot: the drawing module in /usr/lib/archery did not load"
echo "check-package: the extracted game played the demo ($(wc -l < trace.jsonl) trace lines)"

gunzip -c "$usr/share/man/man6/archery.6.gz" > "$work/archery.6"
bash "$root/tests/shell/manual-test.sh" "$game" "$work/archery.6"
desktop-file-validate "$usr/share/applications/archery.desktop"
appstreamcli validate --pedantic --no-net "$metainfo"
bash "$root/tests/shell/completion-test.sh" "$game" "$usr/share/bash-completion/completions/archery" \
  "$usr/share/zsh/vendor-completions/_archery" | tail -n 1
echo "check-package: $(basename "$deb") passed"
