#!/usr/bin/env bash
# Runs the README's test command in a throw-away minimal Debian root of the
# given suite, to prove that the project's own scripts install all they need
# on a bare system: first as root in /root, then as a normal user in a home
# that only that user may enter. Needs root and debootstrap; the archive is the
# one that this machine's apt sources name. Not part of CI.
#
#   bash scripts/test-in-debian.sh SUITE      (e.g. bookworm, unstable)
set -euo pipefail
# The braces make bash read the whole file before it runs any of it, so that
# the file may change (an edit, a pull) while a run goes on.
{

suite=${1:-}
if [ -z "$suite" ] || [ $# -ne 1 ]; then
  echo "usage: $0 SUITE   (e.g. bookworm, unstable)" >&2
  exit 2
fi
[ "$(id -u)" -eq 0 ] || { echo "$0: must run as root (debootstrap, chroot, mount)" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "$0: debootstrap is not installed" >&2; exit 2; }

repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse --short HEAD)

source "$repo/scripts/lib/debian-root.sh"
archive=$(debian_root_archive "$suite") ||
  { echo "$0: no Debian archive found in the apt sources" >&2; exit 2; }

work=$(mktemp -d --tmpdir "tessaform-$suite.XXXXXX")
root=$work/root
child=

# Ends what still runs in the root (only this script starts anything there),
# unmounts all below it and removes it, whatever the exit; a root it cannot
# release makes the run fail.
cleanup() {
  local status=$?
  trap - EXIT INT TERM
  set +e
  [ -n "$child" ] && kill -KILL -- "-$child" 2>/dev/null
  if ! debian_root_release "$root" "$work" && [ "$status" -eq 0 ]; then status=1; fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Runs a command in the background, as a job of its own process group, and
# waits: a signal then reaches the trap at once, not after the command, and
# the trap can end the whole job (debootstrap runs outside the root).
set -m
waited() {
  local status=0
  "$@" </dev/null &
  child=$!
  wait "$child" || status=$?
  child=
  return "$status"
}

# Runs a command in the root with a clean environment and no stdin; set
# RUN_AS=uid:gid to run it as that user.
in_root() {
  local user=() home=/root
  if [ -n "${RUN_AS:-}" ]; then
    user=(--userspec="$RUN_AS" --groups="${RUN_AS#*:}")
    home=$(chroot "$root" getent passwd "${RUN_AS%%:*}" | cut -d: -f6)
  fi
  chroot "${user[@]}" "$root" /usr/bin/env -i HOME="$home" LANG=C.UTF-8 CI=true \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@" </dev/null
}

# Runs a setup step quietly, printing its log only when it fails.
quietly() {
  local log=$work/step.log
  if ! waited "$@" >"$log" 2>&1; then
    echo "== failed: $*" >&2
    tail -n 40 "$log" >&2
    return 1
  fi
}

echo "== commit $commit, suite $suite, root $root"
echo "== debootstrap (minbase)"
quietly debootstrap --variant=minbase "$suite" "$root" "$archive"

# The archive is a snapshot, so its Release files are past their Valid-Until.
rm -f "$root"/etc/apt/sources.list.d/*
echo "deb $archive $suite main" >"$root/etc/apt/sources.list"
echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99snapshot"
# No service may start inside the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 0755 "$root/usr/sbin/policy-rc.d"

echo "== mounting /proc, /dev and /tmp"
mount -t proc proc "$root/proc"
mount -t tmpfs -o mode=0755,nosuid dev "$root/dev"
for node in null zero full random urandom tty; do
  touch "$root/dev/$node"
  mount --bind "/dev/$node" "$root/dev/$node"
done
ln -s /proc/self/fd "$root/dev/fd"
ln -s /proc/self/fd/0 "$root/dev/stdin"
ln -s /proc/self/fd/1 "$root/dev/stdout"
ln -s /proc/self/fd/2 "$root/dev/stderr"
mkdir "$root/dev/pts" "$root/dev/shm"
mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
# A pseudo-terminal lets apt and dpkg log; nothing else needs one.
if mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts" 2>/dev/null; then
  ln -s pts/ptmx "$root/dev/ptmx"
fi
mount -t tmpfs -o mode=1777,nosuid,nodev tmp "$root/tmp"

echo "== installing git and ca-certificates"
quietly in_root apt-get update
quietly in_root env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends git ca-certificates

# The committed HEAD travels as a bundle that every user can read.
git -C "$repo" bundle create "$root/srv/tessaform.bundle" HEAD 2>/dev/null
chmod 0644 "$root/srv/tessaform.bundle"
chmod 0700 "$root/root"

clone_and_test='git -c advice.detachedHead=false clone -q /srv/tessaform.bundle "$HOME/tessaform" &&
  cd "$HOME/tessaform" && bash scripts/run-tests.sh'

# Runs a command with its output both shown and kept in a log.
logged() {
  local log=$1
  shift
  "$@" 2>&1 | tee "$log"
}

# Runs one phase: clone, then the README's test command.
phase_status=()
phase_seconds=()
run_phase() {
  local number=$1 title=$2 start=$SECONDS status=0
  echo "== phase $number: $title"
  waited logged "$work/phase$number.log" in_root bash -c "$clone_and_test" || status=$?
  phase_seconds[number]=$((SECONDS - start))
  phase_status[number]=$status
}

run_phase 1 "as root in /root/tessaform"

chroot "$root" useradd --create-home --home-dir /home/tester --shell /bin/bash tester
chmod 0700 "$root/home/tester"
RUN_AS="$(chroot "$root" id -u tester):$(chroot "$root" id -g tester)"
run_phase 2 "as user tester in /home/tester/tessaform (home mode 0700)"
RUN_AS=

# Summary: versions, then each phase's result, time and CTest totals.
version() { chroot "$root" dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo "not installed"; }
first_line() { in_root "$@" 2>/dev/null | head -n 1 || true; }
echo
echo "================ summary: Debian $suite, commit $commit"
echo "libxml2-dev: $(version libxml2-dev)"
echo "g++:         $(first_line g++ --version)"
echo "clang++:     $(first_line clang++ --version)"
echo "cmake:       $(first_line cmake --version)"
failed=0
for number in 1 2; do
  if [ "${phase_status[number]}" -eq 0 ]; then result=PASS; else result="FAIL (status ${phase_status[number]})"; failed=1; fi
  printf 'phase %s: %s in %dm%02ds\n' "$number" "$result" \
    $((phase_seconds[number] / 60)) $((phase_seconds[number] % 60))
  # CTest's totals, its failures by name and how many tests did not run.
  awk 'function skips() { if (skipped) print "  " dir ": " skipped " did not run, e.g." first; skipped = 0 }
       /^== testing / { skips(); dir = $3 }
       /tests passed, .* tests failed out of/ { print "  " dir ": " $0 }
       /^The following tests FAILED:/ { listing = "failed"; next }
       /^The following tests did not run:/ { listing = "skipped"; next }
       listing == "failed" && /^[ \t]+[0-9]+ - / { print "  " dir " FAILED:" $0; next }
       listing == "skipped" && /^[ \t]+[0-9]+ - / { if (!skipped++) { first = $0; sub(/^[ \t]+[0-9]+ -/, "", first) }; next }
       { listing = "" }
       END { skips() }' "$work/phase$number.log"
  # A phase can stop before any test runs: name the step and its first error.
  if [ "${phase_status[number]}" -ne 0 ]; then
    echo "  last step: $(grep '^== ' "$work/phase$number.log" | tail -n 1)"
    grep -m 1 -E 'error:|Error [0-9]|^E: ' "$work/phase$number.log" | sed 's/^/  first error: /' || true
  fi
done
exit "$failed"
}
