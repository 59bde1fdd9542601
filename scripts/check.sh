#!/usr/bin/env bash
# The checks that come before every commit and before the tests: the layering of src/ and
# the formatting of every C++ file. Exits non-zero on the first check that fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash scripts/check-layers.sh

mapfile -t sources < <(git ls-files 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' \
  'bench/*.h' 'bench/*.cpp' 'fuzz/*.h' 'fuzz/*.cpp')
if ! clang-format --dry-run -Werror "${sources[@]}"; then
  echo "check: the files above are not formatted: run clang-format -i on them"
  exit 1
fi
echo "check: ${#sources[@]} files formatted"
