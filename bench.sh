#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them; each line gives a figure against a peer
# measured in the same run, its goal and whether it holds, and the last line the worst ratio to
# goal (the largest ratio / goal: at most 1 when every goal holds).
# Usage: ./bench.sh [--large]   (--large: 1,000,000 parcels instead of 100,000; not for CI)
# The machine's load is printed before and after: the ratios swing with other work. The build
# takes CMAKE_BUILD_PARALLEL_LEVEL jobs where it is set (on a shared machine).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh bench
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELDMARK_TESTS=OFF -DVELDMARK_BENCH=ON
cmake --build build-bench
# The server-table bench reads a throwaway PostgreSQL/PostGIS server, as the tests do.
PGSERVER="$(pwd)/scripts/postgis-test-server.sh"
eval "$("$PGSERVER" start)"
trap '"$PGSERVER" stop || true' EXIT
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
worst=0
# The benchmarks built from bench/bench_*.cpp (a build folder may hold others from before).
for src in bench/bench_*.cpp; do
  b="build-bench/bench/$(basename "$src" .cpp)"
  [ -f "$b" ] && [ -x "$b" ] || continue
  out=$("$b" "$@")
  echo "$out"
  while read -r r g; do
    worst=$(awk -v w="$worst" -v r="$r" -v g="$g" 'BEGIN{q=r/g; print (q>w)?q:w}')
  done < <(echo "$out" | sed -n 's/.*ratio \([0-9.]*\), goal \([0-9.]*\).*/\1 \2/p')
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
printf 'worst ratio to goal %.3f\n' "$worst"
