#!/usr/bin/env bash
# Installs what is missing, builds the program and its tests (with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test through CTest, with a throwaway PostgreSQL/PostGIS
# server for the remote-layer tests.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh test
BUILD=${VELDMARK_TEST_BUILD:-build-test}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELDMARK_SANITIZE=ON -DVELDMARK_TESTS=ON
cmake --build "$BUILD"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
PGSERVER="$(pwd)/scripts/postgis-test-server.sh"
eval "$("$PGSERVER" start)"
trap '"$PGSERVER" stop || true' EXIT
export VELDMARK_TEST_PG_REQUIRED=1
cd "$BUILD"
ctest --output-on-failure -j "$(nproc)" "$@"
