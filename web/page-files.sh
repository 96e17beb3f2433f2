#!/usr/bin/env bash
# Makes the files the page packs into its download, smaller than the desktop's where the page
# can do with less: the scenes and other JSON without comments or spacing (web/pack_json.py),
# the sounds at 16 kHz and a lower Vorbis quality, and the interface font cut down to the
# characters the game's texts use. The pictures go as they are.
#
#   web/page-files.sh OUT_DIR       (writes OUT_DIR/content and OUT_DIR/font.ttf; the stamp
#                                    OUT_DIR.stamp is touched only when a file changed)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out=${1:?usage: page-files.sh OUT_DIR}
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
# Debian's own python, where the font tools are installed.
python=/usr/bin/python3

new="$out.new"
rm -rf "$new"
mkdir -p "$new/content/audio"
"$python" "$root/web/pack_json.py" "$root/content" "$new/content"
(cd "$root/content" && find . -type f ! -name '*.json' ! -path './audio/*' -exec cp --parents {} "$new/content" \;)
# A sound is encoded again only when its source changed (each encoding differs in its stream's
# serial number, so an unchanged sound keeps its last file).
for f in "$root"/content/audio/*.ogg; do
    name=$(basename "$f")
    if [ "$out/content/audio/$name" -nt "$f" ]; then
        cp -p "$out/content/audio/$name" "$new/content/audio/$name"
    else
        sox -q "$f" -r 16000 -c 1 -C -1 "$new/content/audio/$name"
    fi
done

# Every character of the game's texts (the content and the code that writes text), with the
# printable ASCII and Latin-1 ranges and common punctuation besides, so that a name a player
# types still shows.
"$python" - "$root" >"$new/font-text.txt" <<'PY'
import pathlib, sys
root = pathlib.Path(sys.argv[1])
chars = set()
for folder in ('content', 'game', 'app', 'engine'):
    for path in (root / folder).rglob('*'):
        if path.suffix in ('.json', '.cpp', '.hpp') and path.is_file():
            chars |= set(path.read_text(encoding='utf-8'))
print(''.join(sorted(c for c in chars if ord(c) >= 32)))
PY
# Without the text shaper, the text painter kerns from the font's own 'kern' table: it stays.
"$python" -m fontTools.subset "$font" --text-file="$new/font-text.txt" \
    --unicodes="U+0020-007E,U+00A0-00FF,U+2010-2027,U+2030-203A,U+20AC,U+2122,U+FFFD" \
    --notdef-outline --legacy-kern --drop-tables+=GSUB,GPOS,GDEF,MATH,FFTM \
    --output-file="$new/font.ttf" 2>/dev/null
rm "$new/font-text.txt"

if [ -d "$out" ] && diff -rq "$new" "$out" >/dev/null; then
    rm -rf "$new"
else
    rm -rf "$out"
    mv "$new" "$out"
    touch "$out.stamp"
fi
