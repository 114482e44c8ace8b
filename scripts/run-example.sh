#!/usr/bin/env bash
# Builds the generator and runs it on the bundled sample examples/config.xml.
# The generator writes into its current directory, so it runs in
# build/example-output.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install-deps.sh
tessaform_install_deps

echo "== building build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$(nproc)" --target tessaform >/dev/null

mkdir -p build/example-output
cd build/example-output
echo "== tessaform examples/config.xml"
../src/tessaform ../../examples/config.xml

for file in ConfigParser.h ConfigParser.cpp; do
  echo
  echo "== $PWD/$file"
  tr -d '\r' < "$file"
  [ -z "$(tail -c1 "$file")" ] || echo  # the source ends without a line end
done
