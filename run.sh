#!/usr/bin/env bash
# Installs what is missing, builds Veldmark in Release and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELDMARK_TESTS=OFF
cmake --build build --target veldmark
exec ./build/veldmark "$@"
