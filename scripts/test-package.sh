#!/usr/bin/env bash
# Builds the Debian package from this checkout in build-package/, installs it
# with apt into a fresh minimal Debian 12 root, and there does what a user of
# the package does: builds and runs examples/consumer with CMake and
# examples/consumer-make with make and pkg-config, and reads the manual page.
# Needs root, and the Debian archive named in this machine's apt sources.
# Prints a summary; exits 0 only if every check passed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install-deps.sh
source scripts/lib/debian-root.sh
tessaform_install_deps dpkg-dev debootstrap

if [ "$(id -u)" -ne 0 ]; then
  echo "== scripts/test-package.sh needs root (debootstrap, chroot, mount)"
  exit 1
fi

build=build-package
log=$PWD/$build/test-package.log
mkdir -p "$build"
: >"$log"
started=$SECONDS
summary=()
failed=0

# Runs a step with its output in the log, and shows the log's end if it fails.
step() {
  local name=$1
  shift
  local begun=$SECONDS status
  echo "== $name"
  # Outside any condition, so that errexit holds inside the subshell.
  set +e
  (set -e; "$@") >>"$log" 2>&1
  status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    echo "== $name failed; the end of $log:"
    tail -n 40 "$log"
    exit 1
  fi
  summary+=("$(printf '%-34s %4ds' "$name" $((SECONDS - begun)))")
}

if ! archive=$(debian_root_archive bookworm); then
  echo "== no Debian archive in /etc/apt/sources.list or sources.list.d"
  exit 1
fi

build_package() {
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTESSAFORM_BUILD_TESTS=OFF
  cmake --build "$build" --parallel "$(nproc)"
  rm -f "$build"/tessaform_*.deb
  (cd "$build" && cpack -G DEB)
}
step "build the package" build_package
deb=$(ls "$build"/tessaform_*.deb)
echo "== $deb"

root=$(mktemp -d /var/tmp/tessaform-root.XXXXXX)
# Ends what still runs in the root, unmounts whatever is mounted there,
# debootstrap's mounts too, and removes the root only once nothing is, so that
# host files stay untouched; a root it cannot release makes the run fail.
cleanup() {
  local status=$?
  trap - EXIT
  if ! debian_root_release "$root" && [ "$status" -eq 0 ]; then status=1; fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin \
    HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

make_root() {
  debootstrap --variant=minbase bookworm "$root" "$archive"
  # The archive is a snapshot, whose Release files have expired.
  echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99snapshot"
  cp -L /etc/resolv.conf /etc/hosts "$root/etc/"
  mount -t proc proc "$root/proc"
  mount --bind /dev "$root/dev"
}
step "make a Debian 12 root" make_root

install_package() {
  mkdir -p "$root/tmp/package"
  cp "$deb" "$root/tmp/package/"
  in_root apt-get update
  # Recommends are installed, as apt does by default, so pkg-config comes too.
  in_root apt-get install -y "/tmp/package/$(basename "$deb")" cmake make g++ man-db
}
step "install it with apt" install_package

# A clean copy of the examples, without what a build in place left.
mkdir -p "$root/root/examples"
cp examples/consumer/CMakeLists.txt examples/consumer/config.xml examples/consumer/main.cpp \
  --parents "$root/root"
cp examples/consumer-make/Makefile --parents "$root/root"

expected_consumer=$(cat examples/consumer/expected-output.txt)

# check NAME EXPECTED COMMAND...: passes when COMMAND succeeds and prints
# EXPECTED, or, for EXPECTED starting with "~", prints every line after it.
check() {
  local name=$1 expected=$2
  shift 2
  local begun=$SECONDS output verdict=PASS
  echo "== $name"
  if ! output=$("$@" 2>&1); then
    verdict=FAIL
  elif [ "${expected:0:1}" = "~" ]; then
    local line
    while IFS= read -r line; do
      grep -qF -- "$line" <<<"$output" || verdict=FAIL
    done <<<"${expected:1}"
  elif [ "$output" != "$expected" ]; then
    verdict=FAIL
  fi
  {
    echo "== $name: $verdict"
    printf '%s\n' "$output"
  } >>"$log"
  if [ "$verdict" = FAIL ]; then
    failed=1
    printf '%s\n' "$output" | tail -n 20
  fi
  summary+=("$(printf '%-34s %4ds  %s' "$name" $((SECONDS - begun)) "$verdict")")
}

cmake_consumer() {
  in_root sh -c '{ cmake -S /root/examples/consumer -B /root/build-cmake &&
    cmake --build /root/build-cmake; } >/root/build-cmake.log 2>&1 || {
    cat /root/build-cmake.log; exit 1; }' &&
    in_root /root/build-cmake/consumer /root/examples/consumer/config.xml
}
check "CMake consumer" "$expected_consumer" cmake_consumer

make_consumer() {
  in_root make -s -C /root/examples/consumer-make >/dev/null &&
    in_root sh -c 'cd /root/examples/consumer-make && ./consumer ../consumer/config.xml'
}
check "Makefile consumer with pkg-config" "$expected_consumer" make_consumer

# The message of a run without a sample, and its exit status.
generator_without_sample() {
  local status=0
  in_root tessaform || status=$?
  echo "exit status $status"
}
check "tessaform without a sample" "XML file not exist !

exit status 1" generator_without_sample

check "man tessaform" '~TESSAFORM(1)
tessaform - write a C++ parser class for XML files shaped like a sample
tessaform_generate(app config.xml)
$(pkg-config --cflags --libs tessaform) -o app
EXIT STATUS' in_root env MANPAGER=cat MANWIDTH=100 man tessaform

echo
echo "== summary (log: $log)"
printf '  %s\n' "${summary[@]}"
printf '  %-34s %4ds\n' "total" $((SECONDS - started))
if [ "$failed" -ne 0 ]; then
  echo "== some checks FAILED"
  exit 1
fi
echo "== all checks passed"
