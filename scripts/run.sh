#!/usr/bin/env bash
# Set up, build (Release, into build/) and start Ordwell.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DORDWELL_BUILD_TESTS=OFF >/dev/null
cmake --build build --target ordwell -j "$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; starting Ordwell under xvfb-run -a (nothing will be visible)"
  exec xvfb-run -a build/ordwell "$@"
fi
exec build/ordwell "$@"
