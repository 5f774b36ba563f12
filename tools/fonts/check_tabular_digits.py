#!/usr/bin/python3
"""Copies the UI font files into the data folder after checking their digits.

Qt 6.4 cannot switch OpenType features at run time, so the roster grid relies
on the font's default digits being tabular (all ten with one advance). IBM Plex
Sans ships them that way and has no `tnum` feature to apply. The files are
copied byte for byte: the font's licence reserves its name for unmodified
copies, so a font whose digits needed changing would have to be renamed, and
the build stops instead of doing that silently.

usage: check_tabular_digits.py OUT_DIR FONT.ttf... [--license FILE --license-name NAME]
"""

import argparse
import shutil
import sys
from pathlib import Path

from fontTools.ttLib import TTFont

DIGITS = [ord(c) for c in "0123456789"]


def digit_advances(font):
    cmap = font.getBestCmap()
    missing = [chr(d) for d in DIGITS if d not in cmap]
    if missing:
        return None
    hmtx = font["hmtx"]
    return {hmtx[cmap[d]][0] for d in DIGITS}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out_dir")
    parser.add_argument("fonts", nargs="+")
    parser.add_argument("--license")
    parser.add_argument("--license-name", default="OFL.txt")
    args = parser.parse_args()

    out = Path(args.out_dir)
    out.mkdir(parents=True, exist_ok=True)
    for source in map(Path, args.fonts):
        advances = digit_advances(TTFont(source))
        if advances is None or len(advances) != 1:
            sys.exit(f"{source}: the default digits are not tabular (advances {advances})")
        shutil.copyfile(source, out / source.name)
    if args.license:
        shutil.copyfile(args.license, out / args.license_name)


if __name__ == "__main__":
    main()
