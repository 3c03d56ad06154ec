#!/usr/bin/env bash
# Builds Scrivette with its tests and runs every test (GUI tests offscreen).
# SCRIVETTE_PRESET picks another configure preset (CI uses "ci": the same
# build with warnings as errors).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
preset=${SCRIVETTE_PRESET:-dev}
bash scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)"
