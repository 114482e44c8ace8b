#!/usr/bin/env bash
# Builds the project and runs the whole test suite twice: once in build/ with
# warnings as errors, once in build-sanitize/ under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install-deps.sh
tessaform_install_deps

jobs=$(nproc)
run_suite() {
  local dir=$1
  shift
  echo "== building $dir"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSAFORM_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" --parallel "$jobs"
  echo "== testing $dir"
  ctest --test-dir "$dir" --output-on-failure --parallel "$jobs"
}

run_suite build
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-sanitize -DTESSAFORM_SANITIZE=ON
