#!/usr/bin/env python3
"""Copies the game's JSON files (which may carry // and /* */ comments) without their comments
and the whitespace between tokens, for the page's smaller download. Every token is kept as it
is written, so the game reads exactly the same values.

    web/pack_json.py SRC_DIR DST_DIR      (every *.json under SRC_DIR; other files are not copied)
"""
import pathlib
import sys


def pack(text):
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == '\\' else 1
            if j >= n:
                raise ValueError('a string is not closed')
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            if j < 0:
                raise ValueError('a comment is not closed')
            i = j + 2
        elif c in ' \t\r\n':
            # Whitespace only matters between two bare words or numbers.
            j = i
            while j < n and text[j] in ' \t\r\n':
                j += 1
            if out and j < n and out[-1][-1:].isalnum() and (text[j].isalnum() or text[j] in '-.'):
                out.append(' ')
            i = j
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def main():
    src, dst = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    for path in sorted(src.rglob('*.json')):
        target = dst / path.relative_to(src)
        target.parent.mkdir(parents=True, exist_ok=True)
        try:
            packed = pack(path.read_text(encoding='utf-8'))
        except ValueError as e:
            sys.exit(f'pack_json: {path}: {e}')
        target.write_text(packed, encoding='utf-8')


if __name__ == '__main__':
    main()
