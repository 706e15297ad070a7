#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# check-skips.sh BUILD_DIR: fails when a test of the last ctest run in BUILD_DIR skipped itself
# for a reason that tests/skips-allowed.txt does not name. A skip hides a path that never ran,
# so only reasons that belong to the machine and that no setup step can change are allowed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
log="$1/Testing/Temporary/LastTest.log"
allowed="$root/tests/skips-allowed.txt"
[[ -f "$log" ]] || { echo "check-skips: no test log at $log" >&2; exit 1; }

# "name<TAB>reason" for every skip: gtest prints "file:line: Skipped", then the reason.
skips="$(awk '
  / Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); name = $0; next }
  /:[0-9]+: Skipped$/ { getline reason; print name "\t" reason }
' "$log")"
[[ -n "$skips" ]] || exit 0

status=0
while IFS=$'\t' read -r name reason; do
  ok=0
  while IFS= read -r line; do
    [[ -z "$line" || "$line" == \#* ]] && continue
    [[ "$reason" == *"$line"* ]] && { ok=1; break; }
  done < "$allowed"
  if [[ $ok == 1 ]]; then
    echo "check-skips: $name skipped (allowed): $reason"
  else
    echo "check-skips: $name skipped for a reason tests/skips-allowed.txt does not allow: $reason" >&2
    status=1
  fi
done <<< "$skips"
exit $status
