#!/usr/bin/env bash
# Sets up, builds and starts Kestrova Home from its program folder (build/KestrovaHome/).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/KestrovaHome/KestrovaHome "$@"
