#!/usr/bin/env bash
# Set up, check, build and run every test; exits non-zero on any failure.
#   0. scripts/check.sh: the layering of src/ and the formatting;
#   1. the Release build into build/ with every test, GUI tests under one virtual X server,
#      then the Debian package made from it, validated and run (scripts/check-package.sh);
#   2. a sanitizer build into build-asan/ (AddressSanitizer, UndefinedBehaviorSanitizer,
#      LeakSanitizer) of the GTK/WebKit-free libraries and their unit tests;
#   3. when clang is there, each fuzz target for 60 s (scripts/fuzz.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
bash scripts/check.sh
# setup.sh installed PostgreSQL: its tests fail instead of skipping when no server can start.
export ORDWELL_REQUIRE_POSTGRES="${ORDWELL_REQUIRE_POSTGRES:-1}"
jobs="$(nproc)"
start=$SECONDS
stage() { echo "test.sh: $1 ($((SECONDS - start)) s so far)"; }
# Adds up ctest's "N% tests passed, F tests failed out of T" lines for the closing summary.
passed=0
failed=0
count() {
  local line
  line="$(grep -E '[0-9]+ tests failed out of [0-9]+' "$1" | tail -n 1)"
  local f t
  f="$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")"
  t="$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")"
  passed=$((passed + t - f))
  failed=$((failed + f))
}
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DORDWELL_BUILD_TESTS=ON >/dev/null
cmake --build build -j "$jobs"
# GUI tests need a display: the whole suite runs under one virtual X server. -noreset keeps
# it from resetting between two tests, when a test starting then could not connect.
(cd build && xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j "$jobs" --timeout 300) | tee "$log"
count "$log"
stage "normal build and tests passed"

# The desktop and AppStream files, the manual page and the Debian package made from build/:
# its checks print their count in ctest's form.
bash scripts/check-package.sh build | tee "$log"
count "$log"
stage "package checks passed"

# The GUI tests stay in the normal build: WebKitGTK does not run cleanly in an instrumented
# program. What we observed with every GUI test built with the sanitizers: UndefinedBehavior-
# Sanitizer's vptr check fires inside JavaScriptCore (its shared_ptr release resolves to the
# instrumented copy in our binary), failing the script-extension tests; LeakSanitizer reports
# leaks whose stacks lie wholly in fontconfig, the accessibility bridge (D-Bus) and
# JavaScriptCore; and the pages run in WebKit's web process, which is not instrumented at all.
# Apart from those system-library reports the window tests showed no ASan error. The sanitizer
# build therefore covers everything without GTK and WebKit: the libraries (base, data, engine,
# browser core, script), the `ordwell` command line and their tests, which drive the browser
# core through the fake engine and the command line as a real process, and the reliability
# tests.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DORDWELL_LIBS_ONLY=ON -DORDWELL_SANITIZE=ON \
  -DORDWELL_BUILD_TESTS=ON >/dev/null
cmake --build build-asan -j "$jobs"
(
  cd build-asan
  export ASAN_OPTIONS=detect_leaks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ctest --output-on-failure -j "$jobs" --timeout 600
) | tee "$log"
count "$log"
stage "sanitizer build and tests passed"

if command -v clang++ >/dev/null 2>&1; then
  bash scripts/fuzz.sh 60
  stage "fuzzing passed"
else
  echo "test.sh: clang not found, fuzzing skipped"
fi
echo "test.sh: $passed passed, $failed failed"
