#!/usr/bin/env bash
# Builds Scrivette with its tests and runs every test (GUI tests offscreen).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh --test
cmake --preset dev >/dev/null
cmake --build --preset dev
ctest --preset dev -j "$(nproc)"
