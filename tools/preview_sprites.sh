#!/usr/bin/env bash
# Contact sheets of every sprite in content/sprites, rasterised by the same SVG
# loader the game uses (SDL_image), plus a lint of the features that loader
# cannot draw.
#
#   tools/preview_sprites.sh [OUT_DIR]        (default /tmp/gridkeep_sprites)
#
# Writes OUT_DIR/sheet_<folder>.png for each sprite folder, OUT_DIR/sheet_all.png,
# OUT_DIR/sheet_phone.png (everything at one third size, roughly how big it is
# on a phone held upright) and OUT_DIR/png/<folder>_<name>.png per sprite.
# Needs: gcc, libsdl2-image-dev, imagemagick (montage). Exit 1 on any lint or
# render failure.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
sprites="$root/content/sprites"
out="${1:-/tmp/gridkeep_sprites}"
mkdir -p "$out/bin" "$out/png" "$out/phone"

for tool in gcc pkg-config montage; do
    command -v "$tool" >/dev/null || { echo "preview_sprites: needs $tool" >&2; exit 2; }
done

renderer="$out/bin/preview_sprites"
if [[ ! -x "$renderer" || "$here/preview_sprites.c" -nt "$renderer" ]]; then
    # shellcheck disable=SC2046
    gcc -O2 -o "$renderer" "$here/preview_sprites.c" $(pkg-config --cflags --libs SDL2_image)
fi

mapfile -t files < <(find "$sprites" -name '*.svg' | sort)
if [[ ${#files[@]} -eq 0 ]]; then
    echo "preview_sprites: no sprites under $sprites" >&2
    exit 1
fi

# --- lint -------------------------------------------------------------------
status=0
forbidden='<(filter|mask|clipPath|text|tspan|image|use|pattern|style|foreignObject|marker|symbol|switch)[ >/]|xlink:href|href=|url\((http|data)'
for f in "${files[@]}"; do
    rel="${f#"$root"/}"
    head_tag="$(tr '\n' ' ' < "$f" | grep -o '<svg[^>]*>' | head -n1 || true)"
    for attr in width height viewBox; do
        if ! grep -q " $attr=\"" <<<"$head_tag"; then
            echo "lint: $rel: <svg> has no $attr" >&2
            status=1
        fi
    done
    if grep -Eq "$forbidden" "$f"; then
        echo "lint: $rel: uses a feature the game's loader cannot draw:" >&2
        grep -Eno "$forbidden" "$f" | head -n3 >&2
        status=1
    fi
    # The game's loader ignores unitless bounding-box gradient coordinates (the
    # gradient collapses to its last stop): write them as percentages, or use
    # gradientUnits="userSpaceOnUse".
    bad_grad="$(grep -Eo '<(linear|radial)Gradient[^>]*>' "$f" | grep -v userSpaceOnUse |
        grep -E '\b(x1|y1|x2|y2|cx|cy|r|fx|fy)="[-0-9.]+"' || true)"
    if [[ -n "$bad_grad" ]]; then
        echo "lint: $rel: gradient coordinates must be percentages: $(head -n1 <<<"$bad_grad")" >&2
        status=1
    fi
    # every url(#id) must point at an id defined in the same file
    while read -r ref; do
        [[ -z "$ref" ]] && continue
        if ! grep -q "id=\"$ref\"" "$f"; then
            echo "lint: $rel: url(#$ref) has no definition" >&2
            status=1
        fi
    done < <(grep -o 'url(#[^)]*)' "$f" | sed 's/url(#\(.*\))/\1/' | sort -u)
done

# --- render -----------------------------------------------------------------
rm -f "$out"/png/*.png "$out"/phone/*.png
if ! "$renderer" "$out/png" "${files[@]}" > "$out/render.log"; then
    grep '^fail' "$out/render.log" >&2 || true
    status=1
fi
"$renderer" "$out/phone" --scale 0.3333 "${files[@]}" > "$out/render_phone.log" || true

# --- contact sheets ---------------------------------------------------------
font=()
if convert -list font 2>/dev/null | grep -q 'Font: DejaVu-Sans$'; then
    font=(-font DejaVu-Sans)
fi
sheet() { # name, background, tile geometry, pngs...
    local name="$1" bg="$2" geom="$3"
    shift 3
    montage -background "$bg" -fill '#e8ecff' "${font[@]}" -pointsize 13 \
        -label '%t' "$@" -tile 6x -geometry "$geom" "$out/sheet_$name.png"
}
folders=()
for d in "$sprites"/*/; do
    folders+=("$(basename "$d")")
done
for folder in "${folders[@]}"; do
    shopt -s nullglob
    pngs=("$out/png/${folder}_"*.png)
    shopt -u nullglob
    [[ ${#pngs[@]} -eq 0 ]] && continue
    sheet "$folder" '#4a5068' '220x220>+10+10' "${pngs[@]}"
done
sheet all '#4a5068' '150x150>+6+6' "$out"/png/*.png
sheet phone '#2a2f44' '120x120>+6+6' "$out"/phone/*.png

count=${#files[@]}
echo "preview_sprites: $count sprites; sheets in $out (sheet_<folder>.png, sheet_all.png, sheet_phone.png)"
exit "$status"
