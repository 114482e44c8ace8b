#!/usr/bin/env bash
# Makes sure that what building and testing need is here. Sourced by the
# other scripts. On Debian and its derivatives, apt-get installs the missing
# packages; elsewhere the script names what is missing and stops.
set -euo pipefail

# What each Debian package brings, as the check for it on machines without
# dpkg: a command on PATH, or a pkg-config module. The fuzzer runtime has no
# such check; without it, fuzzing is skipped and says so.
declare -A TESSAFORM_PACKAGE_CHECK=(
  [cmake]="command cmake"
  [make]="command make"
  [g++]="command g++"
  [clang]="command clang++"
  [pkg-config]="command pkg-config"
  [libxml2-dev]="module libxml-2.0"
  [libgtest-dev]="module gtest"
  [valgrind]="command valgrind"
)

tessaform_is_debian_like() {
  command -v dpkg-query >/dev/null && command -v apt-get >/dev/null
}

tessaform_has_package() {
  local package=$1
  if tessaform_is_debian_like; then
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"
    return
  fi
  local check=${TESSAFORM_PACKAGE_CHECK[$package]:-}
  case $check in
    "command "*) command -v "${check#command }" >/dev/null ;;
    "module "*) command -v pkg-config >/dev/null && pkg-config --exists "${check#module }" ;;
    *) return 0 ;;  # nothing to check it by here
  esac
}

tessaform_install_deps() {
  local wanted=(cmake make g++ clang libclang-rt-dev pkg-config libxml2-dev libgtest-dev valgrind "$@")
  local missing=()
  local package
  for package in "${wanted[@]}"; do
    tessaform_has_package "$package" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if tessaform_is_debian_like; then
    echo "== installing missing packages: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
      "${missing[@]}"
    return
  fi
  local needed=()
  for package in "${missing[@]}"; do
    # Without valgrind, its test is skipped and says so.
    [ "$package" = valgrind ] || needed+=("${TESSAFORM_PACKAGE_CHECK[$package]}")
  done
  if [ ${#needed[@]} -gt 0 ]; then
    printf '== missing, please install what provides:'
    printf ' [%s]' "${needed[@]}"
    echo
    exit 1
  fi
}
