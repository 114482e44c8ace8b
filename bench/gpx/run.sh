#!/usr/bin/env bash
# Streams the points of a ~96 MB GPX file (gpx/trk/trkseg/trkpt) with
# ReadEach<Trkpt> and reports the peak memory, next to a whole Read of the
# same file. The binding is generated from a small GPX sample of the same
# generator; the target for the stream is under 10 MB.
#
#   bash bench/gpx/run.sh [BUILD_DIR] [SCRATCH_DIR]
#
# BUILD_DIR is a build tree of tessaform with tessaform and its runtime built
# (default build-bench); SCRATCH_DIR (default BUILD_DIR/gpx) takes the files.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build-bench}")
scratch=$(realpath -m "${2:-$build/gpx}")
size=96000000
limit_kib=10240

[ -x "$build/src/tessaform" ] || { echo "no tessaform in $build/src" >&2; exit 1; }
mkdir -p "$scratch/generated"
# The sample is named gpx.xml, so that the binding is GpxBinding.h, namespace gpx.
python3 bench/gpx/make-gpx.py "$scratch/generated/gpx.xml" 1000
[ "$(stat -c %s "$scratch/points.xml" 2>/dev/null || echo 0)" -gt "$size" ] ||
  python3 bench/gpx/make-gpx.py "$scratch/points.xml" "$size"
(cd "$scratch/generated" && "$build/src/tessaform" --typed gpx.xml && rm gpx.xml)
cp bench/gpx/driver.cpp "$scratch/generated/"
cmake -S bench/parser -B "$scratch/program" -DTESSAFORM_BUILD="$build" \
  -DGENERATED_DIR="$scratch/generated" -DPROGRAM=gpx >/dev/null
cmake --build "$scratch/program" >/dev/null

echo "file: $(stat -c %s "$scratch/points.xml") bytes"
"$scratch/program/gpx" read "$scratch/points.xml"
line=$("$scratch/program/gpx" stream "$scratch/points.xml")
echo "$line"
peak=$(sed -n 's/.*peak RSS \([0-9]*\) KiB.*/\1/p' <<<"$line")
if [ "$peak" -lt "$limit_kib" ]; then
  echo "ReadEach<Trkpt>: peak RSS $peak KiB, under $limit_kib KiB: met"
else
  echo "ReadEach<Trkpt>: peak RSS $peak KiB, not under $limit_kib KiB: missed"
  exit 1
fi
