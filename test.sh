#!/usr/bin/env bash
# Installs what is missing, builds the program and its tests (with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test through CTest, with a throwaway PostgreSQL/PostGIS
# server for the remote-layer tests.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh test
# The folders include only what lies below them (fails with the offending include lines).
python3 scripts/check-layout.py
BUILD=${VELDMARK_TEST_BUILD:-build-test}
build_start=$SECONDS
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELDMARK_SANITIZE=ON -DVELDMARK_TESTS=ON
cmake --build "$BUILD"
build_seconds=$((SECONDS - build_start))
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(pwd)/tests/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
PGSERVER="$(pwd)/scripts/postgis-test-server.sh"
eval "$("$PGSERVER" start)"
trap '"$PGSERVER" stop || true' EXIT
export VELDMARK_TEST_PG_REQUIRED=1
cd "$BUILD"
tests_start=$SECONDS
status=0
ctest --output-on-failure -j "$(nproc)" "$@" || status=$?
tests_seconds=$((SECONDS - tests_start))
# CTest runs a suite per test: name the failing cases themselves.
if [ "$status" -ne 0 ] && [ -f Testing/Temporary/LastTest.log ]; then
  failed=$(sed -n 's/^\[  FAILED  \] \([^ ]*\.[^ ]*\).*/\1/p' Testing/Temporary/LastTest.log | sort -u)
  [ -n "$failed" ] && printf 'Failing test cases:\n%s\n' "$(echo "$failed" | sed 's/^/  /')"
fi
# The office suites share one LibreOffice, which now and then fails a suite on a loaded machine.
# When they alone failed, they are run once more against a fresh office (the failures above stay
# shown); any other failure fails the run at once.
if [ "$status" -ne 0 ] && [ -s Testing/Temporary/LastTestsFailed.log ]; then
  office=$(ctest -N -L office | sed -n 's/^ *Test *#[0-9]*: //p' | sort)
  others=$(cut -d: -f2- Testing/Temporary/LastTestsFailed.log | sort | comm -23 - <(echo "$office"))
  if [ -z "$others" ]; then
    echo "Only office suites failed: running them once more with a fresh office"
    retry_start=$SECONDS
    if ctest --output-on-failure --rerun-failed; then status=0; fi
    tests_seconds=$((tests_seconds + SECONDS - retry_start))
  fi
fi
minutes() { printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); }
echo "Build took $(minutes "$build_seconds") ($(nproc) cores)"
echo "Tests took $(minutes "$tests_seconds")"
exit "$status"
