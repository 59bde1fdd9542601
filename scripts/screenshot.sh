#!/usr/bin/env bash
# Takes docs/screenshot.png and, in the dark style, docs/screenshot-dark.png: Ordwell under
# Xvfb on a prepared database (a product with its versions and items), showing the product's
# versions page, the items page of one version and the results of a search. Settings and data live in a temporary folder; the user's own are not touched.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
build="${ORDWELL_SCREENSHOT_BUILD:-build}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target ordwell -j "$(nproc)" >/dev/null

if [ -z "${ORDWELL_SCREENSHOT_INNER:-}" ]; then
  # Again, inside a virtual display of its own.
  exec env ORDWELL_SCREENSHOT_INNER=1 ORDWELL_SCREENSHOT_BUILD="$build" \
    xvfb-run -a -s "-screen 0 1280x900x24" bash "$0" "$@"
fi

work="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_CONFIG_HOME/ordwell" "$work/store"
cat > "$XDG_CONFIG_HOME/ordwell/registry.ini" <<INI
[Software\\Kalvoro\\Ordwell\\KeyValue\\]
OrdwellFR=True
OrdwellDSK=$work/store/
INI
db="$work/store/ordwell.db"

start_ordwell() {
  "$build/ordwell" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do
    window="$(xdotool search --onlyvisible --name '^Ordwell$' 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && return 0
    sleep 0.1
  done
  echo "screenshot: the Ordwell window did not appear" >&2
  exit 1
}
stop_ordwell() {
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
}

# The first start creates the database with its tables; then it gets its data.
start_ordwell
stop_ordwell
now="(julianday('now','localtime') - 2415018.5)"
sqlite3 "$db" <<SQL
INSERT INTO software (SoftwareName, CreatedTime, Status, Notes) VALUES
  ('Harbour Chart Viewer', $now - 120, 1, 'Nautical chart viewer for small harbours'),
  ('Tide Tables', $now - 60, 0, 'Tide predictions for the coast'),
  ('Berth Planner', $now - 30, 0, '');
INSERT INTO versions (SoftwareID, VersionNumber, VersionString, VersionName, Status, StartTime, EndTime) VALUES
  (1, 0, '1.0.0', 'First public release', 2, $now - 110, $now - 80),
  (1, 0, '1.1.0', 'Night colours and printing', 2, $now - 79, $now - 40),
  (1, 0, '1.2.0', 'Spring release', 1, $now - 39, $now - 39),
  (1, 0, '2.0.0', 'Vector charts', 0, $now - 5, $now - 5);
INSERT INTO Items (SoftwareID, VersionID, SortDescription, Notes, ItemType, Status, CreatedTime) VALUES
  (1, 3, 'Depth contours in metres and feet', 'A switch in the view menu; remember the choice.', 0, 1, $now - 38),
  (1, 3, 'Chart tiles flicker while zooming', 'Seen on slow disks; tiles are decoded twice.', 1, 1, $now - 30),
  (1, 3, 'Crash when a chart file is empty', 'An empty file now shows a message instead.', 2, 2, $now - 25),
  (1, 3, 'Print the legend with the chart', '', 0, 0, $now - 12),
  (1, 3, 'Buoy names cut off at high zoom', 'Labels are clipped by the tile border.', 1, 0, $now - 3);
SQL

# One picture per style: the GTK theme's light variant, then its dark one, which the pages
# follow too.
shoot() {
  local theme="$1" out="$2"
  GTK_THEME="$theme" start_ordwell
  sleep 3
  # The first product in the tree, below the search field: its versions page.
  xdotool mousemove --window "$window" 90 "${ORDWELL_TREE_Y:-84}" click 1
  sleep 2
  import -window "$window" "$work/versions.png"
  # A double-click on "Spring release" opens its items; the first item shows its notes.
  xdotool mousemove --window "$window" "${ORDWELL_VERSION_X:-600}" "${ORDWELL_VERSION_Y:-325}" click --repeat 2 --delay 80 1
  sleep 2
  xdotool mousemove --window "$window" "${ORDWELL_ITEM_X:-600}" "${ORDWELL_ITEM_Y:-300}" click 1
  sleep 1
  import -window "$window" "$work/items.png"
  # A search typed into the field above the tree (Ctrl+F), its results with the words marked.
  xdotool key ctrl+f
  xdotool type --delay 60 "chart"
  xdotool key Return
  sleep 2
  import -window "$window" "$work/search.png"
  stop_ordwell
  convert "$work/versions.png" \( "$work/items.png" -background '#8a9aa3' -splice 0x6 \) \
    \( "$work/search.png" -background '#8a9aa3' -splice 0x6 \) -append "$out"
  echo "screenshot: wrote $out"
}

mkdir -p docs
shoot Adwaita docs/screenshot.png
shoot Adwaita:dark docs/screenshot-dark.png
