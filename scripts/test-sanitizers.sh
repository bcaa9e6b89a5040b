#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ and runs every test there, leak checks on: any report fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
# The compiler's warnings are the plain build's to judge: with the sanitizers it warns of values it
# cannot follow through their checks.
KV_BUILD_DIR=build-sanitize KV_CMAKE_ARGS="-DKV_SANITIZE=ON -DKV_WERROR=OFF -DKV_BUILD_BENCHMARKS=OFF" scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer-leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)" "$@"
