#!/usr/bin/env bash
# Which archive scripts/lib/debian-root.sh picks from apt sources of both
# formats, for the Debian roots of test-in-debian.sh and test-package.sh.
#   usage: debian_root_test.sh SOURCE_DIR
set -euo pipefail
source "$1/scripts/lib/debian-root.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0

# expect LABEL SUITE ARCHIVE FILE CONTENT [FILE CONTENT]...: with only those
# files below etc/apt, the archive for SUITE is ARCHIVE ("-": none is found).
expect() {
  local label=$1 suite=$2 want=$3 apt=$tmp/$1 got
  shift 3
  mkdir -p "$apt/sources.list.d"
  while [ $# -gt 0 ]; do
    printf '%s\n' "$2" >"$apt/$1"
    shift 2
  done
  got=$(debian_root_archive "$suite" "$apt") || got=-
  if [ "$got" != "$want" ]; then
    echo "FAIL: $label: got $got, expected $want"
    failed=1
  fi
}

security='Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main'

expect "deb822 after a security stanza" bookworm http://deb.debian.org/debian \
  sources.list.d/debian.sources "$security

Types: deb
# http://snapshot.debian.org/archive/debian/20250520T000000Z
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main"
expect "stanzas with Enabled: no and false" bookworm http://c/debian \
  sources.list.d/debian.sources "Types: deb
URIs: http://a/debian
Suites: bookworm
Enabled: no

Types: deb
URIs: http://b/debian
Suites: bookworm
Enabled: false

Types: deb
URIs: http://c/debian
Suites: bookworm
Enabled: yes"
expect "deb-src only, then a tab and a multi-line field" bookworm http://b/debian \
  sources.list.d/debian.sources "Types: deb-src
URIs: http://a/debian
Suites: bookworm

Types:	deb-src	deb
URIs:
 http://b/debian/
 http://c/debian
Suites: bookworm"
expect "a suite's own mirror before another suite's" bookworm http://b/debian \
  sources.list.d/debian.sources "Types: deb
URIs: http://a/debian
Suites: trixie

Types: deb
URIs: http://b/debian
Suites: bookworm"
expect "a suite not in the sources: the first mirror" unstable http://a/debian \
  sources.list.d/debian.sources "$security

Types: deb
URIs: http://a/debian
Suites: bookworm"
expect "one-line entries with options and comments" bookworm http://m/debian \
  sources.list "# deb http://commented/debian bookworm main
deb-src http://src/debian bookworm main
deb http://security.debian.org/debian-security bookworm-security main
deb [arch=amd64 signed-by=/usr/share/keyrings/k.gpg] http://m/debian/ bookworm main # here"
expect "deb822 before one-line files" bookworm http://deb822/debian \
  sources.list "deb http://oneline/debian bookworm main" \
  sources.list.d/debian.sources "Types: deb
URIs: http://deb822/debian
Suites: bookworm"
expect "security archives only" bookworm - sources.list.d/debian.sources "$security"
expect "no sources at all" bookworm -

[ "$failed" -eq 0 ] && echo "all archive choices right"
exit "$failed"
