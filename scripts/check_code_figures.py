#!/usr/bin/env python3
"""Holds two figures of the code at their ceilings, which may only fall.

- functions over 80 lines (lambdas counted inside the function that holds them), per tree of
  product code; tests and benchmarks are not counted;
- function-local statics that are not constant, per tree: state every window and every test of
  the process shares (the program keeps such state in StoreState or AppState instead).

Usage: scripts/check_code_figures.py [--list]
Fails when a figure is above its ceiling in scripts/code_figures_ceiling.txt, and asks for the
ceiling to be lowered when it fell below it. --list prints what is counted. Needs Universal
Ctags.
"""
import json
import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CEILINGS = os.path.join("scripts", "code_figures_ceiling.txt")
LONG = 80


def ctags():
    for name in ("ctags-universal", "ctags"):
        if shutil.which(name):
            return name
    sys.exit("check_code_figures: Universal Ctags is missing (scripts/setup.sh installs it)")


def tags(paths, kinds, fields):
    out = subprocess.run(
        [ctags(), "-R", "--languages=C++", f"--kinds-C++={kinds}", *fields,
         "--output-format=json", "-f", "-", *paths],
        check=True, capture_output=True, text=True, cwd=ROOT).stdout
    for line in out.splitlines():
        tag = json.loads(line)
        if tag.get("_type") == "tag":
            yield tag


def long_functions(tree):
    for tag in tags([tree], "f", ["--fields=+ne"]):
        if "end" not in tag or tag["name"].startswith("__anon"):
            continue
        length = tag["end"] - tag["line"] + 1
        if length > LONG:
            yield f'{tag["path"]}:{tag["line"]}: {tag["name"]}, {length} lines'


def mutable_statics(tree):
    for tag in tags([tree], "l", ["--fields=+n", "--fields-C++=+{properties}"]):
        if "static" not in tag.get("properties", "").split(","):
            continue
        pattern = tag.get("pattern", "")
        if tag.get("typeref", "").startswith("typename:const ") or "constexpr" in pattern or "thread_local" in pattern:
            continue
        yield f'{tag["path"]}:{tag["line"]}: {tag["name"]}'


FIGURES = {"long functions": long_functions, "mutable statics": mutable_statics}


def main():
    listing = "--list" in sys.argv[1:]
    failed = False
    with open(os.path.join(ROOT, CEILINGS)) as f:
        rows = [line.split("#")[0].rsplit(None, 1) for line in f]
    for row in rows:
        if not row:
            continue
        what, ceiling = row[0].strip(), int(row[1])
        figure, tree = what.split(" in ")
        found = list(FIGURES[figure](tree))
        if listing:
            for line in found:
                print(line)
        if len(found) > ceiling:
            print(f"{figure} in {tree}: {len(found)}, above the ceiling of {ceiling} ({CEILINGS}):", file=sys.stderr)
            for line in found:
                print("  " + line, file=sys.stderr)
            failed = True
        elif len(found) < ceiling:
            print(f"{figure} in {tree}: {len(found)}, below the ceiling of {ceiling}: lower it in {CEILINGS}.", file=sys.stderr)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
