#!/usr/bin/env bash
# Checks the layering of src/ against the build itself: the layer table is read from the CMake
# files (each library's folder and its target_link_libraries), so it is written in one place.
#  1. A file includes project headers only from its own library's folder and the folders of
#     the libraries that library links, directly or through others. Every include form counts:
#     "#include", "# include", quotes and angle brackets.
#  2. A library that links no GTK or WebKit, directly or through others, includes neither.
#  3. A library links only the libraries and packages whose headers its files include.
#  4. No file outside src/data/sqlite names a sqlite3_ function or type.
#  5. The data is reached through the store (data/Store.h): outside src/data no file holds a
#     connection or runs a statement, and only the program's start and end (app/Init*,
#     app/OrdwellMain.cpp, app/Lifecycle.*) name GlobalDataBase or GlobalDataAccess.
#  6. The data rooms hold the database as the interface (data/db): only data/sqlite and the
#     jobs that work on SQLite files themselves (backups, a backup's content, restore staging,
#     the search cache's own read-only connection, the store's restore) name TSQLiteDatabase.
# Prints each breach; exits 1 when there is one.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

breaches=0
breach() {
  echo "check-layers: $1"
  breaches=$((breaches + 1))
}

# Each CMake file as statements, one per line: "add_library(name STATIC a.cpp b.cpp)".
statements() { sed 's/#.*//' "$1" | tr '\n' ' ' | sed -E 's/[[:space:]]+/ /g; s/\)/)\n/g'; }

declare -A lib_dir lib_sources lib_links
while IFS= read -r cmake; do
  dir="$(dirname "$cmake")"
  while IFS= read -r line; do
    if [[ "$line" =~ ^\ ?add_(library|executable)\(([A-Za-z0-9_-]+)\ (.*)\)$ ]]; then
      name="${BASH_REMATCH[2]}"
      rest="${BASH_REMATCH[3]}"
      lib_dir[$name]="${dir#src/}"
      [ "$dir" = "." ] && lib_dir[$name]="."
      files=""
      for word in $rest; do
        case "$word" in
          STATIC | SHARED | OBJECT | INTERFACE | WIN32) ;;
          # A source list in a variable (a glob): every .cpp of the folder.
          '${'*) files="$files $(find "$dir" -maxdepth 1 -name '*.cpp' | sed 's#^\./##' | tr '\n' ' ')" ;;
          *) [ -f "$dir/$word" ] && files="$files $(realpath --relative-to=. "$dir/$word")" ;;
        esac
      done
      lib_sources[$name]="$files"
    elif [[ "$line" =~ ^\ ?target_link_libraries\(([A-Za-z0-9_-]+)\ (.*)\)$ ]]; then
      name="${BASH_REMATCH[1]}"
      for word in ${BASH_REMATCH[2]}; do
        case "$word" in PUBLIC | PRIVATE | INTERFACE) ;; *) lib_links[$name]="${lib_links[$name]:-} $word" ;; esac
      done
    fi
  done < <(statements "$cmake")
done < <({ echo CMakeLists.txt; find src -name CMakeLists.txt; } | sed 's#^\./##')

# The libraries (and packages) a library reaches through its links.
declare -A reach_cache
reach() {
  local name="$1"
  if [ -z "${reach_cache[$name]+set}" ]; then
    local all="" dep
    for dep in ${lib_links[$name]:-}; do
      all="$all $dep"
      [ -n "${lib_dir[$dep]+set}" ] && all="$all $(reach "$dep")"
    done
    reach_cache[$name]="$(tr ' ' '\n' <<<"$all" | sort -u | tr '\n' ' ')"
  fi
  echo "${reach_cache[$name]}"
}

# The library folders, longest first, to find the folder a path belongs to.
mapfile -t folders < <(for name in "${!lib_dir[@]}"; do
  d="${lib_dir[$name]}"
  [ "$d" != "." ] && echo "$d"
done | sort -u | awk '{ print length, $0 }' | sort -rn | cut -d' ' -f2-)
folder_of() {
  local path="$1" folder
  for folder in "${folders[@]}"; do
    case "$path" in "$folder"/*) echo "$folder" && return ;; esac
  done
  echo ""
}
top_folders=" $(for f in "${folders[@]}"; do echo "${f%%/*}"; done | sort -u | tr '\n' ' ') "

# Every project include of a file: "folder<TAB>header" per line; a quoted include that names
# no project folder is written as "?<TAB>header".
includes() {
  sed -n -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^">]+)[">].*/\1\2/p' "$1" |
    while IFS= read -r inc; do
      quote="${inc:0:1}"
      header="${inc:1}"
      case "$top_folders" in
        *" ${header%%/*} "*) [[ "$header" == */* ]] && printf '%s\t%s\n' "$(folder_of "$header")" "$header" && continue ;;
      esac
      [ "$quote" = '"' ] && printf '?\t%s\n' "$header"
    done
}

# Each header belongs to the library that builds its .cpp; one without a .cpp to the library
# of its folder that includes it, or to every library of its folder.
declare -A lib_headers
while IFS= read -r header; do
  owners=""
  for name in "${!lib_sources[@]}"; do
    case " ${lib_sources[$name]} " in *" ${header%.h}.cpp "*) owners="$name" ;; esac
  done
  if [ -z "$owners" ]; then
    base="$(basename "$header")"
    for name in "${!lib_sources[@]}"; do
      [ "src/${lib_dir[$name]}" = "$(dirname "$header")" ] || continue
      # shellcheck disable=SC2086
      grep -q -E "include[[:space:]]*[<\"]([a-z/]*/)?$base[>\"]" ${lib_sources[$name]} /dev/null && owners="$owners $name"
    done
  fi
  if [ -z "$owners" ]; then
    for name in "${!lib_sources[@]}"; do
      [ "src/${lib_dir[$name]}" = "$(dirname "$header")" ] && owners="$owners $name"
    done
  fi
  for name in $owners; do lib_headers[$name]="${lib_headers[$name]:-} $header"; done
done < <(find src -name '*.h' | sed 's#^\./##')

gui_headers='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(gtk|gtkmm|gdk|gdkmm|webkit2|jsc|glibmm|giomm|atk)'
declare -A package_headers=(
  [PkgConfig::SQLITE3]='^[[:space:]]*#[[:space:]]*include[[:space:]]*<sqlite3.h>'
  [PkgConfig::LIBPQ]='^[[:space:]]*#[[:space:]]*include[[:space:]]*<libpq-fe.h>'
  [PkgConfig::WEBKIT]='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(webkit2|jsc)/'
  [PkgConfig::GTKMM]='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(gtkmm|gdkmm|glibmm|giomm|gtk|gdk)'
)

declare -A checked
for name in $(tr ' ' '\n' <<<"${!lib_dir[*]}" | sort); do
  dir="${lib_dir[$name]}"
  reached="$(reach "$name")"
  allowed=" "
  [ "$dir" != "." ] && allowed=" $dir "
  for dep in $reached; do [ -n "${lib_dir[$dep]+set}" ] && allowed="$allowed${lib_dir[$dep]} "; done
  gui_free=1
  case " $reached " in *" PkgConfig::GTKMM "* | *" PkgConfig::WEBKIT "*) gui_free=0 ;; esac
  # Its sources, with its headers (a header-only use is still a use).
  files="${lib_sources[$name]} ${lib_headers[$name]:-}"
  used=" "
  for file in $files; do
    while IFS=$'\t' read -r folder header; do
      if [ "$folder" = "?" ]; then
        breach "$file includes \"$header\": write includes from src/"
        continue
      fi
      used="$used$folder "
      case "$allowed" in
        *" $folder "*) ;;
        *) breach "$file (in $name) includes \"$header\": $name does not link the library of $folder" ;;
      esac
    done < <(includes "$file")
    if [ "$gui_free" = 1 ]; then
      while IFS= read -r hit; do breach "$file:$hit: $name links no GTK or WebKit"; done < <(grep -n -E "$gui_headers" "$file" || true)
    fi
    checked[$file]=1
  done
  for dep in ${lib_links[$name]:-}; do
    if [ -n "${lib_dir[$dep]+set}" ]; then
      case "$used" in *" ${lib_dir[$dep]} "*) ;; *) breach "$name links $dep but includes nothing from ${lib_dir[$dep]}/" ;; esac
    elif [ -n "${package_headers[$dep]+set}" ]; then
      # shellcheck disable=SC2086
      grep -q -E "${package_headers[$dep]}" $files /dev/null || breach "$name links $dep but includes none of its headers"
    fi
  done
done

# Every file of src/ belongs to a library or a program.
while IFS= read -r file; do
  [ -n "${checked[$file]+set}" ] || breach "$file belongs to no library or program of the build"
done < <(find src -name '*.h' -o -name '*.cpp' | sed 's#^\./##' | sort)

# 4. SQLite is called only in data/sqlite: the other rooms talk to the database through data/db.
while IFS= read -r hit; do
  breach "$hit: only data/sqlite calls SQLite"
done < <(grep -rn -E '\bsqlite3_[a-z_]+' src --include='*.h' --include='*.cpp' | grep -v '^src/data/sqlite/' || true)

# 5. The store is the one doorway to the data.
start_files='^src/app/(Init[A-Za-z]*|OrdwellMain|Lifecycle)\.(h|cpp):'
while IFS= read -r hit; do
  breach "$hit: outside data/ the two globals are reached through the store (data/Store.h)"
done < <(grep -rnwE 'GlobalDataBase|GlobalDataAccess' src --include='*.h' --include='*.cpp' |
  grep -v '^src/data/' | grep -vE "$start_files" || true)
while IFS= read -r hit; do
  breach "$hit: outside data/ no file holds a connection or runs a statement: ask the store"
done < <(grep -rnwE 'TSQLiteDatabase|IKDbConnection|IKDbStatement|TKDbTable|TKDbTransaction|FileDataBase|RepositoryDataBase|GetTable|GetTableString|ExecSQL' \
  src --include='*.h' --include='*.cpp' | grep -v '^src/data/' || true)

# 6. Only data/sqlite and the SQLite-only jobs name the SQLite connection.
sqlite_jobs='^src/data/(sqlite/|safety/(BackUp|BackUpContents|Restore)\.(h|cpp):|search/SearchCache\.(h|cpp):|Store\.(h|cpp):)'
while IFS= read -r hit; do
  breach "$hit: the data rooms hold the database as IKDbConnection (data/db); a job on the SQLite file itself asks FileDataBase()"
done < <(grep -rnw 'TSQLiteDatabase' src --include='*.h' --include='*.cpp' | grep -vE "$sqlite_jobs" || true)

if [ "$breaches" -gt 0 ]; then
  echo "check-layers: $breaches breach(es) of the layering (see DEVELOPERS.md)"
  exit 1
fi
echo "check-layers: the layering holds"
