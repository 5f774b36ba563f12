#!/usr/bin/env python3
"""Line and branch coverage of the reader functions, per file.

    report.py READERS_LIST EXPORT_JSON SOURCE_DIR

READERS_LIST names the readers: "path" for every function of a file, or
"path: regex" for the functions whose (demangled) name matches. EXPORT_JSON
is `llvm-cov export -format=text` of the replay. A line counts as llvm-cov
counts it (from the file's segments), within the lines of a reader function;
each branch has two sides."""

import json
import os
import re
import subprocess
import sys


def read_list(path):
    entries = []
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            name, _, pattern = line.partition(":")
            entries.append((name.strip(), re.compile(pattern.strip()) if pattern.strip() else None))
    return entries


def line_counts(segments):
    """Line -> execution count for the mapped lines, as llvm-cov's LineCoverageStats."""
    counts = {}
    by_line = {}
    for segment in segments:
        by_line.setdefault(segment[0], []).append(segment)
    if not segments:
        return counts
    wrapped = None
    last = max(by_line)
    for line in range(segments[0][0], last + 1):
        starts = by_line.get(line, [])
        region_starts = [s for s in starts if s[3] and s[4] and not s[5]]
        skipped = bool(starts) and not starts[0][3] and starts[0][4]
        mapped = not skipped and ((wrapped is not None and wrapped[3]) or region_starts)
        if mapped:
            count = wrapped[2] if wrapped is not None and wrapped[3] else 0
            for segment in region_starts:
                count = max(count, segment[2])
            counts[line] = count
        if starts:
            wrapped = starts[-1]
    return counts


def demangle(names):
    result = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True, check=True)
    return result.stdout.split("\n")


def main():
    readers_path, export_path, source_dir = sys.argv[1:4]
    readers = read_list(readers_path)
    with open(export_path, encoding="utf-8") as export:
        data = json.load(export)["data"][0]
    files = {}
    for entry in data["files"]:
        name = os.path.normpath(entry["filename"])
        if name.startswith(source_dir + "/"):
            files[name[len(source_dir) + 1:]] = entry
    functions = data["functions"]
    names = demangle([f["name"] for f in functions])

    total_lines = total_hit = total_sides = total_taken = 0
    rows = []
    missing = []
    for path, pattern in readers:
        entry = files.get(path)
        if entry is None:
            missing.append(path)
            continue
        counts = line_counts(entry["segments"])
        lines = set()
        branches = {}
        matched = 0
        for function, name in zip(functions, names):
            if not function["filenames"] or function["filenames"][0] != entry["filename"]:
                continue
            if pattern is not None and not pattern.search(name):
                continue
            matched += 1
            code = [r for r in function["regions"] if r[5] == 0 and r[7] == 0]
            if code:
                lines.update(range(min(r[0] for r in code), max(r[2] for r in code) + 1))
            for branch in function.get("branches", []):
                if branch[6] != 0:
                    continue
                key = tuple(branch[:4])
                previous = branches.get(key, (0, 0))
                branches[key] = (max(previous[0], branch[4]), max(previous[1], branch[5]))
        if matched == 0:
            missing.append(path + (" (" + pattern.pattern + ")" if pattern else ""))
            continue
        mapped = [line for line in lines if line in counts]
        hit = sum(1 for line in mapped if counts[line] > 0)
        sides = 2 * len(branches)
        taken = sum((t > 0) + (f > 0) for t, f in branches.values())
        rows.append((path, hit, len(mapped), taken, sides))
        total_lines += len(mapped)
        total_hit += hit
        total_sides += sides
        total_taken += taken

    def percent(part, whole):
        return "    -" if whole == 0 else f"{100.0 * part / whole:5.1f}"

    width = max([len(r[0]) for r in rows] + [5])
    print(f"{'file':<{width}}  {'lines':>13}  {'%':>5}  {'branches':>13}  {'%':>5}")
    for path, hit, lines, taken, sides in rows:
        print(f"{path:<{width}}  {hit:>6}/{lines:<6}  {percent(hit, lines)}  {taken:>6}/{sides:<6}  {percent(taken, sides)}")
    print(f"{'all readers':<{width}}  {total_hit:>6}/{total_lines:<6}  {percent(total_hit, total_lines)}  "
          f"{total_taken:>6}/{total_sides:<6}  {percent(total_taken, total_sides)}")
    for path in missing:
        print(f"not in the build or no such function: {path}", file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
