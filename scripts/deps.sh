#!/usr/bin/env bash
# Installs the Debian packages the project builds with, those that are missing only.
set -euo pipefail

packages=(cmake make g++ clang-format clang-tidy libboost-dev libboost-thread-dev libimath-dev
          libgtest-dev libgmock-dev libbenchmark-dev pkg-config libassimp-dev assimp-testmodels
          clang libclang-rt-14-dev libosd-dev)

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
