#!/usr/bin/env bash
# Rewrites the expected outputs of every case folder from a run of the
# generator, or, with --check, compares a fresh run with them. Every case runs
# in a scratch tree first: a failed case changes nothing, and the new files
# replace the old ones only once every case has run. Review the diff before
# committing it.
#
#   usage: tests/data/regenerate.sh [--check] [BUILD_DIR [DATA_DIR]]
#     BUILD_DIR  the CMake build whose src/tessaform runs (default: build)
#     DATA_DIR   the folder of case folders (default: this script's folder)
#
# A case folder holds its input and the expected output of one run on it:
# what the run prints, stdout.txt, and every file it writes.
#   - A folder of a parser holds exactly one sample, *.xml, and the run is
#     `tessaform SAMPLE`.
#   - A folder of the typed mode, typed_*, holds its samples, *.xml, and
#     the file `arguments`: the run's arguments, one a line: --typed, the
#     options, then the samples in the order that they are read.
# The build must carry the default contact address, as the expected files
# do. Exits 0 when all is written (or, with --check, when all is equal), 1
# otherwise.
set -euo pipefail

readonly golden_contact=tessaform@example.org
me=$(basename "$0")

fail() {
  echo "$me: $*" >&2
  exit 1
}

check=0
if [ "${1:-}" = --check ]; then
  check=1
  shift
fi
[ $# -le 2 ] || fail "usage: $me [--check] [BUILD_DIR [DATA_DIR]]"
build=${1:-build}
data=${2:-$(dirname "$0")}
[ -d "$data" ] || fail "no data folder $data"
data=$(cd "$data" && pwd)

# The generator, which must exist and carry the goldens' contact address.
exe=$build/src/tessaform
if [ ! -f "$exe" ] || [ ! -x "$exe" ]; then
  fail "no executable generator at $exe (build $build first)"
fi
exe=$(cd "$(dirname "$exe")" && pwd)/tessaform
contact=$(sed -n 's/^TESSAFORM_CONTACT:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null) ||
  fail "no CMakeCache.txt in $build"
if [ "$contact" != "$golden_contact" ]; then
  fail "$build is configured with TESSAFORM_CONTACT='$contact', but the expected files" \
    "carry $golden_contact; make a build with the default, e.g." \
    "cmake -S . -B build-golden -DTESSAFORM_CONTACT=$golden_contact &&" \
    "cmake --build build-golden --target tessaform, and pass build-golden"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The one sample of a case folder.
sample_of() {
  local folder=$1 samples
  shopt -s nullglob
  samples=("$folder"/*.xml)
  shopt -u nullglob
  [ ${#samples[@]} -eq 1 ] ||
    fail "case $(basename "$folder") holds ${#samples[@]} samples (*.xml); it needs exactly one"
  printf '%s\n' "${samples[0]}"
}

# The arguments of a case's run, one a line.
arguments_of() {
  local folder=$1
  if [ -f "$folder/arguments" ]; then
    cat "$folder/arguments"
  else
    basename "$(sample_of "$folder")"
  fi
}

# Runs the generator on a case's input in scratch/CASE, as the golden tests do.
run_case() {
  local name=$1 work status=0 listed arguments
  listed=$(arguments_of "$data/$name")
  [ -n "$listed" ] || fail "case $name: its arguments file is empty"
  mapfile -t arguments <<<"$listed"
  work=$scratch/$name
  mkdir "$work"
  find "$data/$name" -maxdepth 1 -type f \( -name '*.xml' -o -name arguments \) -exec cp {} "$work/" \;
  (cd "$work" && "$exe" "${arguments[@]}" >stdout.txt 2>"$scratch/$name.stderr") ||
    status=$?
  if [ "$status" -ne 0 ]; then
    fail "case $name: the generator exited with status $status:" \
      "$(tr -s '\n' ' ' <"$work/stdout.txt")$(cat "$scratch/$name.stderr")"
  fi
  [ ! -s "$scratch/$name.stderr" ] ||
    fail "case $name: the generator wrote to stderr: $(cat "$scratch/$name.stderr")"
}

# Replaces a case's expected files by the ones of its scratch run.
swap_in() {
  local name=$1
  find "$data/$name" -maxdepth 1 -type f ! -name '*.xml' ! -name arguments -delete
  find "$scratch/$name" -maxdepth 1 -type f ! -name '*.xml' ! -name arguments \
    -exec cp {} "$data/$name/" \;
}

cases=()
for folder in "$data"/*/; do
  [ -d "$folder" ] && cases+=("$(basename "$folder")")
done
[ ${#cases[@]} -gt 0 ] || fail "no case folders in $data"

for name in "${cases[@]}"; do
  run_case "$name"
done

if [ "$check" -eq 1 ]; then
  differ=0
  for name in "${cases[@]}"; do
    diff -ru "$data/$name" "$scratch/$name" || differ=1
  done
  [ "$differ" -eq 0 ] || fail "the expected files differ from a run of $exe (diff above)"
  echo "$me: ${#cases[@]} cases equal to a run of $exe"
else
  for name in "${cases[@]}"; do
    swap_in "$name"
  done
  echo "$me: ${#cases[@]} cases rewritten; review them with git diff"
fi
