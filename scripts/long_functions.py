#!/usr/bin/env python3
"""Lists the functions of a tree that run longer than a number of lines.

Usage: scripts/long_functions.py [--over 80,100,150] [--list N] PATH...
Prints how many functions (lambdas counted inside the function that holds
them) exceed each limit, then, with --list, every function longer than N
lines, longest first. Needs Universal Ctags.
"""
import argparse
import json
import subprocess
import sys


def functions(paths):
    out = subprocess.run(
        ["ctags", "-R", "--languages=C++", "--kinds-C++=f", "--fields=+ne",
         "--output-format=json", "-f", "-", *paths],
        check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        tag = json.loads(line)
        if tag.get("_type") != "tag" or "end" not in tag:
            continue
        if tag["name"].startswith("__anon"):
            continue
        name = tag["name"]
        if tag.get("scope") and tag.get("scopeKind") == "class":
            name = tag["scope"] + "::" + name
        yield tag["end"] - tag["line"] + 1, tag["path"], tag["line"], name


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--over", default="80,100,150")
    parser.add_argument("--list", type=int)
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()
    found = sorted(functions(args.paths), reverse=True)
    limits = [int(x) for x in args.over.split(",")]
    print("  ".join(f">{n}: {sum(1 for f in found if f[0] > n)}" for n in limits))
    if args.list is not None:
        for length, path, line, name in found:
            if length > args.list:
                print(f"{length:5}  {path}:{line}  {name}")


if __name__ == "__main__":
    sys.exit(main())
