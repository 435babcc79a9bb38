#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them; each prints its ratio against a peer
# measured in the same run, and the last line gives the worst ratio.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh bench
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELDMARK_TESTS=OFF -DVELDMARK_BENCH=ON
cmake --build build-bench
worst=0
for b in build-bench/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  out=$("$b")
  echo "$out"
  for r in $(echo "$out" | sed -n 's/.*ratio \([0-9.]*\).*/\1/p'); do
    worst=$(awk -v a="$worst" -v b="$r" 'BEGIN{print (b>a)?b:a}')
  done
done
echo "worst ratio $worst"
