#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Gives every source file of the repository its licence line, "SPDX-License-Identifier: MIT"
# in the file's own comment form, as its first line (after a "#!" or "#compdef" line, which
# must stay first). A file that has the line in its first three lines is left as it is, so
# running it again changes nothing.
# Usage: tools/add-spdx.sh          add the line where it is missing
#        tools/add-spdx.sh --check  change nothing; name each file without it and fail
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
check=0
[ "${1:-}" = "--check" ] && check=1

patterns=('*.c' '*.cpp' '*.h' '*.sh' '*.bash' 'CMakeLists.txt' '*.cmake' '*.6'
  'debian/rules' 'assets/shell/_archery')
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- "${patterns[@]}" | sort -u)
else
  mapfile -t files < <(find . -path './build*' -prune -o -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \
    -o -name '*.sh' -o -name '*.bash' -o -name CMakeLists.txt -o -name '*.cmake' -o -name '*.6' \) -print |
    sed 's|^\./||'; printf '%s\n' debian/rules assets/shell/_archery)
fi

# The licence line in the comment form of FILE.
line_for() {
  case "$1" in
  *.c | *.cpp | *.h) echo '// SPDX-License-Identifier: MIT' ;;
  *.6) echo '.\" SPDX-License-Identifier: MIT' ;;
  *) echo '# SPDX-License-Identifier: MIT' ;;
  esac
}

missing=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  head -n 3 "$f" | grep -q 'SPDX-License-Identifier:' && continue
  missing+=("$f")
  [ "$check" -eq 1 ] && continue
  spdx="$(line_for "$f")"
  first="$(head -n 1 "$f")"
  tmp="$(mktemp "$f.XXXXXX")"
  if [[ "$first" == '#!'* || "$first" == '#compdef'* ]]; then
    { printf '%s\n%s\n' "$first" "$spdx"; tail -n +2 "$f"; } > "$tmp"
  else
    { printf '%s\n' "$spdx"; cat "$f"; } > "$tmp"
  fi
  chmod --reference="$f" "$tmp"
  mv "$tmp" "$f"
done

if [ "$check" -eq 1 ]; then
  if [ ${#missing[@]} -gt 0 ]; then
    echo "spdx: ${#missing[@]} source file(s) lack the licence line (tools/add-spdx.sh adds it):" >&2
    printf '  %s\n' "${missing[@]}" >&2
    exit 1
  fi
  echo "spdx: all ${#files[@]} source files carry the licence line"
else
  echo "spdx: added the licence line to ${#missing[@]} of ${#files[@]} source files"
fi
