#!/usr/bin/env bash
# The browser build: tools/web.sh builds build-web/ (index.html, the wasm and
# the packed content); tools/web.sh serve [PORT] also serves it, on every
# address of this machine, for a phone on the same network.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${GRIDKEEP_WEB_DIR:-build-web}
export NODE_PATH=/usr/share/nodejs  # Debian's emscripten finds its node modules here

if ! command -v emcmake >/dev/null; then
  echo "web: emscripten is missing; run tools/setup.sh" >&2
  exit 1
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
mkdir -p "$out"
if ! emcmake cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >"$out/configure.log" 2>&1; then
  cat "$out/configure.log" >&2
  exit 1
fi
ninja -C "$out" -j"${GRIDKEEP_JOBS:-6}" gridkeep gridkeep_store_check
echo "web: built $out/index.html"

if [ "${1:-}" = serve ]; then
  exec node tools/web-serve.mjs "$out" "${2:-8080}"
fi
