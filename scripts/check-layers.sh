#!/usr/bin/env bash
# Checks the layering of src/: a folder includes headers only from itself and the folders
# below it, the GTK/WebKit-free libraries include neither, and each library links only the
# libraries whose headers its sources include. Prints each breach; exits 1 when there is one.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root/src"

# The folders each folder may include from (its own included), lowest first.
declare -A allowed=(
  [base]="base"
  [data]="base data"
  [engine]="base engine"
  [engine/webkit]="base engine engine/webkit"
  [browser]="base data engine browser"
  [script]="base engine script"
  [ui]="base data engine engine/webkit browser script ui"
  [app]="base data engine engine/webkit browser script ui app"
)
# System headers that mark a GTK or WebKit dependency.
gui_headers='^#include <(gtk|gtkmm|gdk|gdkmm|webkit2|jsc|glibmm|giomm|atk)'

breaches=0
breach() {
  echo "check-layers: $1"
  breaches=$((breaches + 1))
}

# The project folder a quoted include names: "engine/webkit/X.h" -> engine/webkit.
include_folder() {
  case "$1" in
    engine/webkit/*) echo "engine/webkit" ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

folder_of() {
  case "$1" in
    engine/webkit/*) echo "engine/webkit" ;;
    # The programs' thin main files sit on top, with the entries.
    */*) echo "${1%%/*}" ;;
    *) echo "app" ;;
    *) echo "${1%%/*}" ;;
  esac
}

# 1. Includes point down.
while IFS= read -r file; do
  folder="$(folder_of "$file")"
  [ -n "${allowed[$folder]+set}" ] || { breach "$file: folder $folder is not in the layer table"; continue; }
  while IFS= read -r inc; do
    target="$(include_folder "$inc")"
    [ -z "$target" ] && { breach "$file includes \"$inc\": write includes from src/"; continue; }
    case " ${allowed[$folder]} " in
      *" $target "*) ;;
      *) breach "$file includes \"$inc\": $folder may not include from $target" ;;
    esac
  done < <(sed -n -E 's/^#include "([^"]+)".*/\1/p' "$file")
done < <(find . -path ./engine/webkit -prune -o -name '*.h' -print -o -name '*.cpp' -print | sed 's#^\./##'; find engine/webkit -name '*.h' -o -name '*.cpp')

# 2. The libraries without GTK and WebKit include neither.
for folder in base data engine browser script; do
  while IFS= read -r hit; do
    breach "$hit: $folder is free of GTK and WebKit"
  done < <(find "$folder" -path engine/webkit -prune -o \( -name '*.h' -o -name '*.cpp' \) -print |
    xargs grep -n -E "$gui_headers" /dev/null || true)
done

# 3. Each library links only what its sources use. A library's block in its CMakeLists is
# flattened to one line: "add_library(name STATIC a.cpp b.cpp)" and "target_link_libraries(
# name PUBLIC x y)".
flatten() { tr '\n' ' ' <"$1" | sed -E 's/\)/)\n/g'; }
# Which headers betray the use of an outside package.
declare -A package_headers=(
  [PkgConfig::SQLITE3]='^#include <sqlite3.h>'
  [PkgConfig::WEBKIT]='^#include <(webkit2|jsc)/'
  [PkgConfig::GTKMM]='^#include <(gtkmm|gdkmm|glibmm|giomm|gtk|gdk)'
)
while IFS= read -r cmake; do
  dir="$(dirname "$cmake")"
  while IFS= read -r lib; do
    # Its sources: listed files, or every .cpp of the folder for a glob.
    sources="$(flatten "$cmake" | grep -E "add_library\($lib " | head -n 1 |
      sed -E "s/.*add_library\($lib (STATIC|SHARED|OBJECT)? *//; s/\).*//")"
    if grep -q 'GLOB' <<<"$sources" || grep -q 'ORDWELL_.*SOURCES' <<<"$sources"; then
      files="$(find "$dir" -maxdepth 1 -name '*.cpp')"
    else
      files="$(for s in $sources; do [ -f "$dir/$s" ] && echo "$dir/$s"; done)"
    fi
    # With the headers of the folder: a header-only dependency is still a use.
    files="$files $(find "$dir" -maxdepth 1 -name '*.h')"
    links="$(flatten "$cmake" | grep -E "target_link_libraries\($lib " | head -n 1 |
      sed -E "s/.*target_link_libraries\($lib (PUBLIC|PRIVATE|INTERFACE)? *//; s/\).*//")"
    for dep in $links; do
      case "$dep" in
        ordwell_*)
          depdir="$(grep -l -E "add_library\($dep " $(find . -name CMakeLists.txt) | head -n 1)"
          depfolder="$(dirname "${depdir#./}")"
          # shellcheck disable=SC2086
          if ! grep -q -E "^#include \"$depfolder/" $files; then
            breach "$lib links $dep but includes nothing from $depfolder/"
          fi
          ;;
        PkgConfig::SQLITE3 | PkgConfig::WEBKIT | PkgConfig::GTKMM)
          # shellcheck disable=SC2086
          if ! grep -q -E "${package_headers[$dep]}" $files; then
            breach "$lib links $dep but includes none of its headers"
          fi
          ;;
      esac
    done
  done < <(flatten "$cmake" | sed -n -E 's/.*add_library\((ordwell_[a-z_]+) .*/\1/p')
done < <(find . -name CMakeLists.txt | sed 's#^\./##')

if [ "$breaches" -gt 0 ]; then
  echo "check-layers: $breaches breach(es) of the layering (see DEVELOPERS.md)"
  exit 1
fi
echo "check-layers: the layering holds"
