"""The list of docs/images pictures and the pixel comparison, shared by render and compare."""

import os
import re
import shlex
import subprocess
import sys
from dataclasses import dataclass, field
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
MANIFEST = HERE / "pictures.txt"
TOOLS = ("screenshot", "gallery")
BOX = re.compile(r"^\d+,\d+,\d+x\d+$")
# Per channel, of 255: antialiased text may shift by that much between machines.
TOLERANCE = 8


@dataclass
class Picture:
    line: int
    name: str
    tool: str
    arguments: list
    ignored: list = field(default_factory=list)  # boxes "X,Y,WxH" left out of comparisons


def read_manifest(path=MANIFEST):
    """The pictures of the manifest. A line is

        FILE.png  screenshot|gallery  ARGUMENTS...  [| ignore X,Y,WxH ...]

    '#' starts a comment line; pictures that cannot be drawn again are listed there.
    """
    pictures = []
    for number, text in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), 1):
        if not text.strip() or text.lstrip().startswith("#"):
            continue
        command, _, extra = text.partition(" | ")
        words = shlex.split(command)
        ignored = extra.split()
        if (len(words) < 2 or words[1] not in TOOLS or not words[0].endswith(".png")
                or (ignored and (ignored[0] != "ignore" or not all(BOX.match(box) for box in ignored[1:])))):
            sys.exit(f"{path}:{number}: expected 'FILE.png screenshot|gallery ARGUMENTS [| ignore X,Y,WxH ...]'")
        pictures.append(Picture(number, words[0], words[1], words[2:], ignored[1:]))
    names = [picture.name for picture in pictures]
    twice = sorted({name for name in names if names.count(name) > 1})
    if twice:
        sys.exit(f"{path}: listed more than once: {', '.join(twice)}")
    return pictures


def problems_with(path=MANIFEST, images=ROOT / "docs" / "images"):
    """What keeps the manifest from matching docs/images: a picture named
    nowhere (neither a line nor a comment), a line whose file is not there."""
    pictures = read_manifest(path)
    listed = {picture.name for picture in pictures}
    commented = set()
    for text in Path(path).read_text(encoding="utf-8").splitlines():
        if text.lstrip().startswith("#"):
            commented.update(re.findall(r"[\w.-]+\.png", text))
    present = {file.name for file in Path(images).glob("*.png")}
    problems = [f"{name}: in {images} but not in the manifest" for name in sorted(present - listed - commented)]
    problems += [f"{name}: in the manifest but not in {images}" for name in sorted(listed - present)]
    return problems


def find_differ(build_dir=None):
    """picture_diff of the given build, else of this checkout's builds (it is built with the tests)."""
    candidates = [os.environ.get("PICTURE_DIFF")]
    if build_dir:
        candidates.append(Path(build_dir) / "bin" / "picture_diff")
    candidates += [ROOT / "build" / preset / "bin" / "picture_diff" for preset in ("ci", "default")]
    for candidate in candidates:
        if candidate and Path(candidate).is_file():
            return str(candidate)
    sys.exit("picture_diff not found: build it (cmake --build build/ci --target picture_diff) or set PICTURE_DIFF")


def differ_command(differ, tolerance, ignored=()):
    command = [differ, "--tolerance", str(tolerance)]
    for box in ignored:
        command += ["--ignore", box]
    return command


def compare(differ, first, second, tolerance, ignored=(), mark=None):
    """(same, text): picture_diff's verdict on two files."""
    command = differ_command(differ, tolerance, ignored)
    if mark:
        command += ["--mark", str(mark)]
    result = subprocess.run(command + [str(first), str(second)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True)
    text = result.stdout.strip()
    if result.returncode not in (0, 1):
        return False, text or f"picture_diff failed ({result.returncode})"
    return result.returncode == 0, text
