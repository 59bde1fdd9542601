#!/usr/bin/env bash
# Set up, build and run every test; exits non-zero on any failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
jobs="$(nproc)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DORDWELL_BUILD_TESTS=ON >/dev/null
cmake --build build -j "$jobs"
# GUI tests need a display: the whole suite runs under one virtual X server.
cd build
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs" --timeout 300
