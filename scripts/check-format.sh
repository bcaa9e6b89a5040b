#!/usr/bin/env bash
# Checks that every C and C++ source and header in the repository follows the project's format
# (.clang-format): any difference fails and is named by file and line. Installs clang-format where
# it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-missing.sh clang-format
if ! git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hh' '*.hpp' '*.hxx' |
    xargs -0 -r clang-format --dry-run --Werror; then
    echo "The files named above differ from the project's format: clang-format -i FILE puts one in it." >&2
    exit 1
fi
echo "Every source file follows the project's format."
