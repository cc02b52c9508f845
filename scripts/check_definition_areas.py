#!/usr/bin/env python3
"""Fails on a function of the core declared in one area and defined in another.

An area's header promises what the area holds; a definition elsewhere (a lower area's class
with a member defined in a higher one) is an include edge the include check cannot see: the
lower area then needs the higher one to link. Needs Universal Ctags.
"""
import json
import os
import shutil
import subprocess
import sys
from collections import defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORE = "brenvalda_core/src"


def ctags():
    for name in ("ctags-universal", "ctags"):
        if shutil.which(name):
            return name
    sys.exit("check_definition_areas: Universal Ctags is missing (scripts/setup.sh installs it)")


def area(path):
    parts = path.split("/")
    return parts[2] if len(parts) > 3 else None


def main():
    out = subprocess.run(
        [ctags(), "-R", "--languages=C++", "--kinds-C++=fp", "--fields=+nKs", "--output-format=json", "-f", "-", CORE],
        check=True, capture_output=True, text=True, cwd=ROOT).stdout
    declared = defaultdict(set)
    defined = []
    for line in out.splitlines():
        tag = json.loads(line)
        if tag.get("_type") != "tag" or "scope" not in tag or tag["scope"].startswith("__anon"):
            continue
        name = tag["scope"] + "::" + tag["name"]
        where = area(tag["path"])
        if tag["kind"] == "prototype" and tag["path"].endswith(".h"):
            declared[name].add(where)
        elif tag["kind"] == "function" and tag["path"].endswith(".cpp"):
            defined.append((name, where, tag["path"], tag["line"]))
    bad = 0
    for name, where, path, line in defined:
        areas = declared.get(name)
        if areas and where not in areas:
            print(f"{path}:{line}: {name} is declared in {', '.join(sorted(areas))} but defined in {where}", file=sys.stderr)
            bad = 1
    return bad


if __name__ == "__main__":
    sys.exit(main())
