#!/usr/bin/env bash
# Installs the Debian packages the project builds with, those that are missing only.
# With --list, prints them instead, one a line (scripts/check-deps.sh reads them).
set -euo pipefail

# zlib1g-dev: Debian's assimp CMake target links libz.so by its path, yet libassimp-dev does not
# depend on the package that holds it.
packages=(cmake make g++ clang-format clang-tidy libboost-dev libboost-thread-dev libimath-dev
          libgtest-dev libgmock-dev libbenchmark-dev pkg-config libassimp-dev zlib1g-dev
          assimp-testmodels clang libclang-rt-14-dev libosd-dev liblz4-dev libexpat1-dev)

if [ "${1:-}" = "--list" ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} > 0)); then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    echo "Installing: ${missing[*]}"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
