#!/usr/bin/env python3
"""Prints the characters of the given string tables that the page's main
font lacks and its fallback font is cut down to: every character from the
CJK blocks up (U+2E80 and beyond), each once, in code point order.

Usage: web/font_text.py OUT TABLE.json...
"""
import sys


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    chars = set()
    for path in sys.argv[2:]:
        with open(path, encoding="utf-8") as f:
            chars.update(c for c in f.read() if ord(c) >= 0x2E80)
    with open(sys.argv[1], "w", encoding="utf-8") as out:
        out.write("".join(sorted(chars)))


main()
