#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing) and configures and builds
# the project into build/. Used by run.sh and test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-multimedia-dev libgl-dev
    libsqlcipher-dev libsodium-dev libzip-dev libssl-dev libfontconfig-dev libxcb1-dev libxkbcommon-dev libxkbcommon-x11-dev libxtst-dev
    poppler-utils fonts-dejavu-core xvfb xauth openbox
)
scripts/install-missing.sh "${packages[@]}"

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
# Another build folder and further options for a build of its own (the sanitizer build).
build_dir="${KV_BUILD_DIR:-build}"
read -r -a extra <<< "${KV_CMAKE_ARGS:-}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_WERROR="$werror" "${extra[@]}" >/dev/null
cmake --build "$build_dir" --parallel
