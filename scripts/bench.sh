#!/usr/bin/env bash
# Builds the benchmarks (Release, into build-bench/) and runs them, then prints the
# comparisons: GetItemList against the same SELECT through the SQLite C API, ExportSoftware
# against the sqlite3 shell's HTML output of the same rows, how both grow from 1,000 to
# 1,000,000 items, and the memory one export takes.
# The first run generates the benchmark databases (about 460 MB, under
# build-bench/bench/data, or under $ORDWELL_BENCH_DATA when set); later runs reuse them.
# Extra arguments go to Google Benchmark, e.g. --benchmark_filter=GetItemList.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORDWELL_BUILD_BENCH=ON \
  -DORDWELL_BUILD_TESTS=OFF -DORDWELL_LIBS_ONLY=ON >/dev/null
cmake --build build-bench --target ordwell_data_bench ordwell_export_memory -j "$(nproc)"
build-bench/bench/ordwell_data_bench "$@"
echo
build-bench/bench/ordwell_export_memory

# Search on 200,000 items: the first search (index built) and later ones, against SQLite's
# own LIKE scan of the same texts; then the results page of about 500 items in the real
# window (a full build in build-bench-window, run under xvfb-run), against the 5,000-item page.
echo
cmake --build build-bench --target ordwell_search_bench -j "$(nproc)"
build-bench/bench/ordwell_search_bench
if command -v xvfb-run >/dev/null; then
  cmake -S . -B build-bench-window -DCMAKE_BUILD_TYPE=Release -DORDWELL_BUILD_BENCH=ON \
    -DORDWELL_BUILD_TESTS=OFF >/dev/null
  cmake --build build-bench-window --target ordwell_search_window_bench -j "$(nproc)"
  ORDWELL_BENCH_DATA="${ORDWELL_BENCH_DATA:-$root/build-bench/bench/data}" \
    xvfb-run -a -s "-screen 0 1280x1024x24" build-bench-window/bench/ordwell_search_window_bench
fi
