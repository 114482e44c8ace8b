#!/usr/bin/env bash
# Builds tessaform and the runtime of its parsers in Release into build-bench/
# and the benchmark harness into build-bench/harness/, then measures tessaform
# and the programs it generates against xmllint, xmlstarlet and hand-written
# readers. Options go to the harness (see bench/README.md); the report is
# also kept in build-bench/results.md.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install-deps.sh
# pugixml is the benchmark's alone: a reader that the typed one is compared with.
tessaform_install_deps libxml2-utils xmlstarlet libpugixml-dev

# Figures only mean something next to the code they were taken on.
describe_revision() {
  if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "unknown"
    return
  fi
  local revision
  revision=$(git rev-parse --short HEAD)
  GIT_OPTIONAL_LOCKS=0 git diff --quiet HEAD -- src runtime || revision+=" with uncommitted changes"
  echo "$revision"
}

# The machine may be shared: four jobs at most.
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4
echo "== building build-bench/"
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTESSAFORM_BUILD_TESTS=OFF >/dev/null
cmake --build build-bench --parallel "$jobs" --target tessaform tessaform_runtime >/dev/null
cmake -S bench -B build-bench/harness -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench/harness --parallel "$jobs" >/dev/null

{
  echo "- revision: $(describe_revision)"
  build-bench/harness/tessaform-bench "$@"
} | tee build-bench/results.md
