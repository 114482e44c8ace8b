#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that building and testing need
# and that this machine does not have yet. Sourced by the other scripts.
set -euo pipefail

tessaform_install_deps() {
  local wanted=(cmake make g++ clang libclang-rt-dev pkg-config libxml2-dev libgtest-dev valgrind "$@")
  local missing=()
  local package
  for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "== installing missing packages: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}
