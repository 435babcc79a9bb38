#!/usr/bin/env bash
# Makes the README's picture of the main window (docs/main-window.png): builds the program and the
# small grabbing tool (scripts/screenshot) in Release, writes a table of plots with GDAL, starts
# the program's main window on the offscreen platform with the table open and the ribbon on the
# page "Кадастр", and saves the window as it is drawn.
# Usage: scripts/make-screenshot.sh [output.png] [ribbon page]
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=$(realpath -m "${1:-docs/main-window.png}")
PAGE=${2:-Кадастр}
BUILD=${VELDMARK_SHOT_BUILD:-build-shot}
./scripts/deps.sh run
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELDMARK_TESTS=OFF -DVELDMARK_SCREENSHOT=ON >/dev/null
cmake --build "$BUILD" --target veldmark veldmark-screenshot veldmark_resources

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# Three plots, a road and a quarter around them, in metres of a plane system.
cat >"$WORK/plots.mif" <<'EOF'
Version 300
Charset "WindowsCyrillic"
Delimiter ","
CoordSys NonEarth Units "m" Bounds (0, 0) (10000, 10000)
Columns 1
  name Char(20)
Data

Region 1
  5
1000 1000
1060 1010
1070 1080
1010 1075
1000 1000
    Pen (2,2,0)
    Brush (2,12648384,16777215)
Region 1
  5
1060 1010
1130 1000
1140 1070
1070 1080
1060 1010
    Pen (2,2,0)
    Brush (2,12648384,16777215)
Region 1
  6
1010 1075
1070 1080
1140 1070
1150 1140
1020 1150
1010 1075
    Pen (2,2,0)
    Brush (2,16769152,16777215)
Pline 4
980 990
1100 985
1160 1000
1180 1160
    Pen (3,2,8421504)
EOF
printf '"1"\n"2"\n"3"\n"road"\n' >"$WORK/plots.mid"
ogr2ogr -f "MapInfo File" "$WORK/plots.tab" "$WORK/plots.mif" >/dev/null
mkdir -p "$(dirname "$OUT")"
QT_QPA_PLATFORM=offscreen "$BUILD/veldmark-screenshot" "$(realpath "$BUILD/veldmark")" "$OUT" "$PAGE" "$WORK/plots.tab"
echo "Written: $OUT"
