#!/usr/bin/env bash
# Runs tests/data/regenerate.sh on copies of tests/data with builds that must
# make it fail: each run must exit 1, say which case and why, and leave every
# case folder as it was. Then, with this build's generator, --check must find
# changed expected files and a rewrite must bring back the committed ones.
#   usage: regenerate_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
script=$source_dir/tests/data/regenerate.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0

fault() {
  echo "FAIL: $*"
  failed=1
}

# A build directory as regenerate.sh reads it: CMakeCache.txt and, unless the
# body is "-", src/tessaform as a shell script with that body.
make_build() {
  local name=$1 contact=$2 body=$3 mode=$4
  mkdir -p "$tmp/$name/src"
  printf 'TESSAFORM_CONTACT:STRING=%s\n' "$contact" >"$tmp/$name/CMakeCache.txt"
  [ "$body" = - ] && return
  printf '#!/bin/sh\n%s\n' "$body" >"$tmp/$name/src/tessaform"
  chmod "$mode" "$tmp/$name/src/tessaform"
}
# A stand-in that writes a parser of its own for every sample; the stand-in
# expands its argument, not this script.
# shellcheck disable=SC2016
writes='echo "/fake"; echo fake >"${1%.xml}Parser.h"'
make_build none tessaform@example.org - -
make_build not-executable tessaform@example.org "$writes" 0644
make_build fails-on-shop tessaform@example.org \
  "[ \"\$1\" = shop.xml ] && { echo 'Fail to load XML Doc !'; echo; exit 1; }; $writes" 0755
make_build warns tessaform@example.org "echo oops >&2; $writes" 0755
make_build other-contact you@example.com "$writes" 0755
make_build differs tessaform@example.org "$writes" 0755

# A fresh copy of tests/data in $tmp/NAME, changed as the row says.
copy_data() {
  local name=$1 change=$2
  rm -rf "${tmp:?}/$name"
  cp -r "$source_dir/tests/data" "$tmp/$name"
  case "$change" in
    -) ;;
    two-samples) cp "$tmp/$name/config/config.xml" "$tmp/$name/capitals/second.xml" ;;
    no-sample) rm "$tmp/$name/empty/empty.xml" ;;
    no-arguments) : >"$tmp/$name/typed_feed/arguments" ;;
    *) echo "unknown change $change" >&2; exit 2 ;;
  esac
}

# label | build | mode | change to the data | what the message must say
rows=(
  "check without a build|none|--check|-|no executable generator at .*/none/src/tessaform"
  "rewrite without a build|none||-|no executable generator at .*/none/src/tessaform"
  "rewrite with a generator that is no executable|not-executable||-|no executable generator"
  "rewrite when one case fails|fails-on-shop||-|case only_lists: .*status 1.*Fail to load XML Doc !"
  "check when one case fails|fails-on-shop|--check|-|case only_lists: .*status 1"
  "rewrite when the generator writes to stderr|warns||-|case capitals: .*stderr.*oops"
  "rewrite with another contact address|other-contact||-|TESSAFORM_CONTACT='you@example.com'.*cmake -S"
  "rewrite with two samples in a case|differs||two-samples|case capitals holds 2 samples"
  "rewrite with no sample in a case|differs||no-sample|case empty holds 0 samples"
  "rewrite with a typed case of no arguments|differs||no-arguments|case typed_feed: its arguments file is empty"
  "check with a generator that writes other files|differs|--check|-|differ from a run"
)
for row in "${rows[@]}"; do
  IFS='|' read -r label build mode change message <<<"$row"
  copy_data data "$change"
  cp -r "$tmp/data" "$tmp/before"
  mode_args=()
  [ -z "$mode" ] || mode_args=("$mode")
  status=0
  output=$(bash "$script" "${mode_args[@]}" "$tmp/$build" "$tmp/data" 2>&1) || status=$?
  [ "$status" -eq 1 ] || fault "$label: exit status $status, expected 1"
  grep -qE -- "$message" <<<"$output" || fault "$label: no message /$message/ in: $output"
  diff -r "$tmp/before" "$tmp/data" >/dev/null || fault "$label: the case folders changed"
  rm -rf "${tmp:?}/before"
done

# With the real generator: only where this build carries the goldens' address.
if ! grep -qx 'TESSAFORM_CONTACT:STRING=tessaform@example.org' "$build_dir/CMakeCache.txt"; then
  echo "skipped the runs of this build's generator: its contact address is not the default"
else
  copy_data data -
  bash "$script" --check "$build_dir" "$tmp/data" >/dev/null ||
    fault "check of the committed files: exit status $?, expected 0"
  echo changed >>"$tmp/data/config/ConfigParser.h"
  echo stale >"$tmp/data/config/OldParser.h"
  cp -r "$tmp/data" "$tmp/before"
  status=0
  output=$(bash "$script" --check "$build_dir" "$tmp/data" 2>&1) || status=$?
  [ "$status" -eq 1 ] || fault "check of changed files: exit status $status, expected 1"
  grep -q -- '^-changed' <<<"$output" || fault "check of changed files: no diff in: $output"
  grep -q -- 'OldParser.h' <<<"$output" || fault "check of changed files: the stale file unnamed"
  diff -r "$tmp/before" "$tmp/data" >/dev/null || fault "check of changed files changed them"
  bash "$script" "$build_dir" "$tmp/data" >/dev/null || fault "rewrite: exit status $?"
  diff -r "$source_dir/tests/data" "$tmp/data" || fault "rewrite: not the committed files"
fi

[ "$failed" -eq 0 ] && echo "all regenerate.sh checks passed"
exit "$failed"
