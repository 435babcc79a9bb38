#!/usr/bin/env bash
# Runs one libFuzzer target for a number of seconds: ./fuzz.sh TARGET SECONDS
# Targets are the fuzz/fuzz_*.cpp files without prefix and extension. Leaks count as findings, and
# an input that takes longer than 10 s is one too.
set -euo pipefail
cd "$(dirname "$0")"
if [ $# -lt 2 ]; then
  echo "usage: ./fuzz.sh TARGET SECONDS   (targets: $(ls fuzz/fuzz_*.cpp | sed 's|fuzz/fuzz_||;s|\.cpp||' | tr '\n' ' '))"
  exit 2
fi
VELDMARK_DEPS_EXTRA="clang libclang-rt-14-dev" ./scripts/deps.sh
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELDMARK_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
# The machine is often shared: at most VELDMARK_JOBS (4) compile jobs.
cmake --build build-fuzz -j "${VELDMARK_JOBS:-4}" --target "fuzz_$1"
mkdir -p "build-fuzz/corpus/$1"
seeds=()
[ -d "fuzz/corpus/$1" ] && seeds=("fuzz/corpus/$1")
export ASAN_OPTIONS=detect_leaks=1
# What the libraries keep until exit is no finding (the same list the tests use).
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(pwd)/tests/lsan.supp}
exec "./build-fuzz/fuzz/fuzz_$1" -max_total_time="$2" -timeout=10 -detect_leaks=1 \
  "build-fuzz/corpus/$1" "${seeds[@]}"
