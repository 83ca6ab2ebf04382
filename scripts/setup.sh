#!/usr/bin/env bash
# Set-up on a fresh Debian machine: installs what is missing, then configures and builds into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc)"
