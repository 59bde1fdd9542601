#!/usr/bin/env bash
# Checks the desktop integration and the Debian package made from BUILD_DIR (default build):
# the package builds (scripts/package.sh) and lintian finds no error in it; unpacked into a
# temporary root, its desktop and AppStream files pass their validators, its manual page
# names every option of --help, and its programs run from there: `ordwell --version` (its
# first line and licence notice) and `--help`, and `--check-install` of both programs finds
# the window program, the pages and the help beside them. Ends with "package checks: F tests
# failed out of T", the form of ctest's summary that scripts/test.sh adds up; exits 1 when a
# check failed.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build="${1:-build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

total=0
failed=0
# check NAME COMMAND...: runs the command, shows its output only when it fails.
check() {
  local name="$1"
  shift
  total=$((total + 1))
  if "$@" >"$work/out" 2>&1; then
    echo "package check passed: $name"
  else
    failed=$((failed + 1))
    echo "package check FAILED: $name"
    cat "$work/out"
  fi
}

unpacked="$work/root"
built() {
  local deb
  deb="$(bash scripts/package.sh "$build" "$work" | tail -n 1)" || return 1
  dpkg-deb -x "$deb" "$unpacked" && echo "$deb" >"$work/deb"
}
# The unpacked programs must not touch the user's files.
isolated() {
  env HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
    DISPLAY= "$@"
}
version_runs() {
  local expected
  expected="Ordwell $(sed -n -E 's/^CMAKE_PROJECT_VERSION:[A-Z]+=(.*)/\1/p' "$build/CMakeCache.txt")"
  isolated "$unpacked/usr/bin/ordwell" --version >"$work/version" || return 1
  # The first line names the version; the licence notice follows it.
  [ "$(head -n 1 "$work/version")" = "$expected" ] && grep -q "GPL version 3 or later" "$work/version"
}
pages_found() {
  local lib="$unpacked/usr/lib/ordwell/"
  isolated "$unpacked/usr/bin/ordwell" --check-install | grep -qF "\"$lib\"" &&
    isolated "$lib/ordwell-window" --check-install | grep -qF "\"$lib\""
}
# Each option of --help has an entry of its own: the line after a .TP names it.
manual_has_every_option() {
  local page option missing=0
  page="$(zcat "$unpacked/usr/share/man/man1/ordwell.1.gz" | awk 'last == ".TP" { print } { last = $0 }')"
  for option in $(isolated "$unpacked/usr/bin/ordwell" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    if ! grep -qF -- "$(sed 's/-/\\-/g' <<<"$option")" <<<"$page"; then
      echo "the manual page has no entry for $option"
      missing=1
    fi
  done
  return $missing
}

check "the package builds and unpacks" built
if [ -f "$work/deb" ]; then
  check "lintian finds no error" lintian --fail-on error "$(cat "$work/deb")"
  check "desktop-file-validate" desktop-file-validate "$unpacked"/usr/share/applications/*.desktop
  check "appstreamcli validate --no-net" appstreamcli validate --no-net \
    "$unpacked"/usr/share/metainfo/*.metainfo.xml
  check "the manual page has an entry for every option" manual_has_every_option
  check "ordwell --version runs from the package" version_runs
  check "ordwell --help runs from the package" isolated "$unpacked/usr/bin/ordwell" --help
  check "both programs find the pages and help in the package" pages_found
fi
echo "package checks: $failed tests failed out of $total"
[ "$failed" -eq 0 ]
