#!/usr/bin/env bash
# Installs everything LUMO needs on Debian 12 (as root) and builds the plug-in, its tests and tools into build/.
set -euo pipefail
cd "$(dirname "$0")"

export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q \
    cmake ninja-build g++ pkg-config xvfb locales \
    juce-modules-source \
    libgtest-dev libgmock-dev libbenchmark-dev
if ! command -v npm > /dev/null; then
    apt-get install -y -q nodejs npm
fi

# Open fonts from the npm registry, pinned by package-lock.json.
if [ -f package-lock.json ]; then
    npm ci --no-audit --no-fund
fi

launcher=()
if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}"
cmake --build build
