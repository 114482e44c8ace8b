#!/usr/bin/env bash
# Rewrites the expected outputs of every case folder from a run of the
# generator. Review the diff before committing it.
#   usage: tests/data/regenerate.sh [build-dir]   (default: build)
set -euo pipefail
data=$(cd "$(dirname "$0")" && pwd)
exe=$(cd "${1:-build}" && pwd)/src/tessaform
for case in "$data"/*/; do
  sample=$(ls "$case"*.xml)
  work=$(mktemp -d)
  cp "$sample" "$work/"
  (cd "$work" && "$exe" "$(basename "$sample")" > stdout.txt) || true
  find "$case" -maxdepth 1 -type f ! -name '*.xml' -delete
  find "$work" -maxdepth 1 -type f ! -name '*.xml' -exec cp {} "$case" \;
  rm -rf "$work"
done
