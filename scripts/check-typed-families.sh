#!/usr/bin/env bash
# A long run of the random families of tests/e2e/typed_families_test.cpp:
#   scripts/check-typed-families.sh [FAMILIES [FIRST_SEED [JOBS]]]
# (defaults 2000, 1, half the cores). BUILD_DIR names a build with the tests
# built (default: build). JOBS test processes take a share of the seeds
# each; the script prints each one's failures into LOG_DIR (default: a new
# temporary directory) and the figures of all of them together. The exit
# status is 1 when any family failed.
set -euo pipefail
cd "$(dirname "$0")/.."
families=${1:-2000}
first=${2:-1}
jobs=${3:-$(( ($(nproc) + 1) / 2 ))}
tests=${BUILD_DIR:-build}/tests/tessaform_tests
log_dir=${LOG_DIR:-$(mktemp -d -t typed-families-XXXXXX)}
[ -x "$tests" ] || { echo "no $tests: build the tests first" >&2; exit 2; }
mkdir -p "$log_dir"

share=$(( (families + jobs - 1) / jobs ))
started=$(date +%s)
for (( job = 0; job < jobs; job++ )); do
  seed=$(( first + job * share ))
  count=$(( families - job * share < share ? families - job * share : share ))
  (( count > 0 )) || break
  TESSAFORM_SEED=$seed TESSAFORM_FAMILIES=$count \
    "$tests" --gtest_filter=TypedFamiliesTest.* > "$log_dir/seeds-$seed.log" 2>&1 &
done
wait || true

# Each log ends its run with one line of figures; the kinds after ";" add up.
status=0
grep -h '^typed families:' "$log_dir"/seeds-*.log | awk -v seconds=$(( $(date +%s) - started )) '
  {
    sub(/; time: [0-9]+ s$/, "")
    n = split($0, parts, /; /)
    split(parts[1], head, /[:,] /)
    families += head[2]; documents += head[4]; refused += head[6]; failed += head[8]
    for (i = 2; i <= n; i++) { split(parts[i], kind, /: /); by[kind[1]] += kind[2] }
  }
  END {
    printf "families: %d, documents: %d, refused as by libxml2: %d, failed: %d\n",
           families, documents, refused, failed
    for (k in by) printf "  failed at %s: %d\n", k, by[k]
    printf "time: %d s\n", seconds
    exit failed > 0
  }' || status=$?
echo "failures in $log_dir"
exit $status
