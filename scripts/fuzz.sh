#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer,
# float-cast-overflow included) and runs each for SECONDS (default 60) in one process, starting
# from the committed corpus in fuzz/corpus/<target>/; exits non-zero on any crash,
# sanitizer report or failed check, and prints how many inputs each target ran.
#
# The committed corpus is only read: new inputs go to the build folder ($build/corpus/),
# so CI runs leave the checkout as it was. With --merge the grown inputs are merged
# deliberately: committed and grown inputs are minimised with -merge=1 into a fresh folder
# that replaces fuzz/corpus/<target>/ (commit the result).
#   usage: scripts/fuzz.sh [--merge] [SECONDS] [TARGET...]   (FUZZ_BUILD_DIR overrides build-fuzz)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
merge=0
if [ "${1:-}" = "--merge" ]; then
  merge=1
  shift
fi
seconds="${1:-60}"
[ $# -gt 0 ] && shift
build="${FUZZ_BUILD_DIR:-build-fuzz}"
targets=(fuzz_command_url fuzz_split_params fuzz_post_params fuzz_resource_path
         fuzz_page_builders fuzz_report fuzz_json)
[ $# -gt 0 ] && targets=("$@")

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORDWELL_BUILD_FUZZ=ON -DORDWELL_LIBS_ONLY=ON -DORDWELL_BUILD_TESTS=OFF "${launcher[@]}" \
  >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for target in "${targets[@]}"; do
  seeds="fuzz/corpus/$target"
  work="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  mkdir -p "$work" "$artifacts"
  echo "fuzz: $target for ${seconds}s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$seeds" \
      >"$build/$target.log" 2>&1; then
    failed+=("$target")
    tail -n 40 "$build/$target.log"
    continue
  fi
  grep -E '^stat::number_of_executed_units|^stat::average_exec_per_sec|^Done' \
    "$build/$target.log" | tr '\n' ' '
  echo
  if [ "$merge" -eq 1 ]; then
    merged="$build/merged/$target"
    rm -rf "$merged"
    mkdir -p "$merged"
    "$build/fuzz/$target" -merge=1 -timeout=20 -rss_limit_mb=2048 "$merged" "$seeds" "$work" \
      >"$build/$target.merge.log" 2>&1
    # Replaced only once the merge has succeeded.
    rm -rf "$seeds"
    mv "$merged" "$seeds"
    echo "fuzz: $target corpus merged: $(ls "$seeds" | wc -l) inputs in $seeds"
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: failed: ${failed[*]} (inputs in $build/artifacts/)" >&2
  exit 1
fi
echo "fuzz: all ${#targets[@]} targets ran ${seconds}s each without a finding"
