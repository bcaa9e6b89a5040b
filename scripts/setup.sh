#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing) and configures and builds
# the project into build/. Used by run.sh and test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-multimedia-dev libgl-dev
    libsqlcipher-dev libsodium-dev libzip-dev libssl-dev libfontconfig-dev
    poppler-utils fonts-dejavu-core xvfb xauth
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
# Another build folder and further options for a build of its own (the sanitizer build).
build_dir="${KV_BUILD_DIR:-build}"
read -r -a extra <<< "${KV_CMAKE_ARGS:-}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_WERROR="$werror" "${extra[@]}" >/dev/null
cmake --build "$build_dir" --parallel
