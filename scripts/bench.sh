#!/usr/bin/env bash
# Builds the benchmarks (Release, into build-bench/) and runs them, then prints the
# comparisons: GetItemList against the same SELECT through the SQLite C API, ExportSoftware
# against the sqlite3 shell's HTML output of the same rows, how both grow from 1,000 to
# 1,000,000 items, and the memory one export takes; then the command line as whole
# processes against the shell (report, growth with the table, fixed cost).
# The first run generates the benchmark databases (about 460 MB, under
# build-bench/bench/data, or under $ORDWELL_BENCH_DATA when set); later runs reuse them.
# Extra arguments go to Google Benchmark, e.g. --benchmark_filter=GetItemList.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORDWELL_BUILD_BENCH=ON \
  -DORDWELL_BUILD_TESTS=OFF -DORDWELL_LIBS_ONLY=ON >/dev/null
cmake --build build-bench --target ordwell_data_bench ordwell_export_memory ordwell \
  ordwell_process_bench -j "$(nproc)"
build-bench/bench/ordwell_data_bench "$@"
echo
build-bench/bench/ordwell_export_memory

# The command line as whole processes: the report of the interleaved database (20 products,
# 2,000 versions, 200,000 items) against sqlite3 -html of the same rows, the same report
# from a ten times larger table, and the fixed cost of --version / --backup / --export
# against sqlite3 --version (time and peak memory), and --search of a word in most items (its
# index kept between runs) against one LIKE scan by the shell. The first run generates both databases
# (about 1 GB).
echo
build-bench/bench/ordwell_process_bench build-bench/ordwell
# The shared database, on a PostgreSQL server the benchmark starts and stops itself (skipped,
# saying why, when PostgreSQL is not installed): the restore of the interleaved database onto
# it, its report against psql -H of the same rows, a version's items read from the server
# against the file, and 20 processes importing 500 items each at once against pgbench running
# the item INSERT 10,000 times over 20 connections. Then the time until another program's
# commit shows in a real window on the server (its tree, and its page read again), against a
# bare libpq client LISTENing on the same channel receiving the same commit's notification:
# that needs GTK and WebKit, hence the window's build, under Xvfb when there is no display.
window=(env)
if [ -z "${DISPLAY:-}" ]; then window=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset"); fi
echo
echo "== The shared database =="
cmake --build build-bench --target ordwell_server_bench -j "$(nproc)"
build-bench/bench/ordwell_server_bench build-bench/ordwell
cmake -S . -B build-bench-window -DCMAKE_BUILD_TYPE=Release -DORDWELL_BUILD_BENCH=ON \
  -DORDWELL_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench-window --target ordwell_server_window_bench -j "$(nproc)"
"${window[@]}" build-bench-window/bench/ordwell_server_window_bench 20
# The window's figures: BuildItemsPage against the same SELECT stepped through the C API;
# the 5,000-item page in the real window, from the request to WebKit's "load finished" (no
# anchor: the goal is under 300 ms); start-up to the first page against a bare GTK3 +
# WebKitGTK window loading the same page, whole processes in turn: time (each pair's ratio
# too), peak memory of the program's process and of all its processes, and their CPU time.
# These need GTK and WebKit, hence a build of their own; under Xvfb when there is no display.
echo
echo "== The window =="
cmake -S . -B build-bench-window -DCMAKE_BUILD_TYPE=Release -DORDWELL_BUILD_BENCH=ON \
  -DORDWELL_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench-window -j "$(nproc)" --target ordwell_pages_bench \
  ordwell_window_bench ordwell_bare_window ordwell_process_pair
bench_bin=build-bench-window/bench
"$bench_bin/ordwell_pages_bench" --benchmark_filter='BuildItemsPage|ItemsPageFloor' 2>&1 |
  sed -n '/same SELECT stepped/,$p'
echo "The 5,000-item page in the window (goal: under 300 ms, scrolling smooth):"
"${window[@]}" "$bench_bin/ordwell_window_bench" 5 --pages | sed 's/^/    /'
# Long pages: the first paint and the page whole and usable, against a bare WebKitGTK view of
# the same final document without its script, and the largest frame gap while scrolled from
# the first screen on; the machine's load beside them, as the figures follow it.
echo "Long items pages, ours / bare view (goals: 5,000 items first paint within 300 ms, whole"
echo "within 1.5x; 500 items first paint within 100 ms, whole within 1.2x; no frame gap over 50 ms):"
for items in 500 5000; do
  echo "    load:$(uptime | sed 's/.*load average://')"
  "${window[@]}" "$bench_bin/ordwell_window_bench" 5 --figures "$items" | sed 's/^/    /'
done
echo "Start-up to the first page, Ordwell / bare GTK3 + WebKitGTK window (goal: at most 1.05 in"
echo "each of five runs; memory of all processes, UI, web and network, at most 1.05):"
"${window[@]}" "$bench_bin/ordwell_process_pair" 5 Ordwell "bare window" -- \
  "$bench_bin/ordwell_window_bench" 1 --first-page --vs "$bench_bin/ordwell_bare_window"
# Search on 200,000 items, against SQLite's own LIKE scan of the same texts: the first search
# after a start (the index taken from the user's cache, and read from every row when there is
# none), one after an item was edited (the index takes in the one row) and later ones, the
# index's memory against an FTS5 index of the same texts (and that FTS5 search's own times);
# `ordwell --search` as a whole process is a row of the process comparisons above. Then the
# results page of about 500 items in the real window (a full build in build-bench-window, run
# under xvfb-run), against the 5,000-item page.
echo
cmake --build build-bench --target ordwell_search_bench -j "$(nproc)"
build-bench/bench/ordwell_search_bench
if command -v xvfb-run >/dev/null; then
  cmake -S . -B build-bench-window -DCMAKE_BUILD_TYPE=Release -DORDWELL_BUILD_BENCH=ON \
    -DORDWELL_BUILD_TESTS=OFF >/dev/null
  cmake --build build-bench-window --target ordwell_search_window_bench -j "$(nproc)"
  echo "search results page (goals: first paint within 100 ms, whole within 1.5x the bare view);"
  echo "    load:$(uptime | sed 's/.*load average://')"
  ORDWELL_BENCH_DATA="${ORDWELL_BENCH_DATA:-$root/build-bench/bench/data}" \
    xvfb-run -a -s "-screen 0 1280x1024x24" build-bench-window/bench/ordwell_search_window_bench
fi
