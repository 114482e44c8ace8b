#!/usr/bin/env bash
# Builds the project and runs the whole test suite three times: with warnings
# as errors in build/ (g++), whose generator must give tests/data's expected
# files, and in build-clang/ (clang++), then in
# build-sanitize/ as a debug build under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the thread tests under ThreadSanitizer in
# build-tsan/. Then, where clang's fuzzer runtime is present, fuzzes the
# pipeline, the runtime, the typed reader and the typed generator for a
# minute each in build-fuzz/.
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
  ctest --test-dir "$dir" --output-on-failure --no-tests=error --parallel "$jobs"
}

run_suite build -DCMAKE_CXX_COMPILER=g++
echo "== checking tests/data against build"
bash tests/data/regenerate.sh --check build
run_suite build-clang -DCMAKE_CXX_COMPILER=clang++
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_suite build-sanitize -DTESSAFORM_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

# The thread tests alone under ThreadSanitizer, in a build of their own.
echo "== building build-tsan"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSAFORM_WERROR=ON \
  -DTESSAFORM_TSAN=ON >/dev/null
cmake --build build-tsan --parallel "$jobs" --target tessaform_thread_test tessaform_binding_test
echo "== testing build-tsan"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure --no-tests=error \
  -R '^(ThreadTest|BindingThreadTest)[.]'

fuzzer_probe=$(mktemp -d)
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  > "$fuzzer_probe/probe.cpp"
if clang++ -fsanitize=fuzzer "$fuzzer_probe/probe.cpp" -o "$fuzzer_probe/probe" 2>/dev/null; then
  run_suite build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DTESSAFORM_FUZZ=ON -DTESSAFORM_BUILD_TESTS=OFF
else
  echo "== no fuzzer runtime for clang++: fuzzing skipped"
fi
rm -rf "$fuzzer_probe"
