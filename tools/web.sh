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
ninja -C "$out" -j"${GRIDKEEP_JOBS:-6}" gridkeep gridkeep_store_check gridkeep_page

# PNG icons for launchers that take no SVG, drawn from the samurai's portrait
# by the desktop's SVG loader, on the manifest's background colour.
icons="$out/host/web_icons"
if [ ! -x "$icons" ] || [ tools/web_icons.c -nt "$icons" ]; then
  mkdir -p "$out/host"
  # shellcheck disable=SC2046
  cc -O2 -Wall -Werror -o "$icons" tools/web_icons.c $(pkg-config --cflags --libs SDL2_image)
fi
bg=$(sed -n 's/.*"background_color": *"#\([0-9a-fA-F]\{6\}\)".*/\1/p' web/manifest.webmanifest)
"$icons" content/sprites/heroes/samurai.svg "${bg:?no background_color in web/manifest.webmanifest}" \
  "$out/icon-192.png:192" "$out/icon-512.png:512" "$out/apple-touch-icon.png:180"
echo "web: built $out/index.html"

if [ "${1:-}" = serve ]; then
  exec node tools/web-serve.mjs "$out" "${2:-8080}"
fi
