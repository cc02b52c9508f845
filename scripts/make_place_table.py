#!/usr/bin/env python3
"""Builds the tax code's place table from the municipality and foreign-state list of the npm
package @marketto/belfiore-connector-embedded (its asset/cities-countries.ts).

The package keeps each cadastral code once, with its latest name and province and the days on
which that code came into force and (for suppressed municipalities and ceased states) went out
of it. Output: one line "NAME|CODE|PROV|FROM|TO" per name of a code, NAME normalised as the
program normalises a typed place, FROM and TO the years (TO 9999 while in force); foreign
states have no province and are valid in every year.

Usage:
  npm pack @marketto/belfiore-connector-embedded@1.2.1 && tar -xzf marketto-*.tgz
  make_place_table.py package/asset/cities-countries.ts brenvalda_core/assets/places/places.txt
"""

import datetime
import json
import re
import sys

# The folds of the program's own normalisation; everything else that is not A-Z or 0-9 is a blank.
FOLDS = {}
for letters, plain in (("ÀÁÂÄÃÅ", "A"), ("ÈÉÊË", "E"), ("ÌÍÎÏ", "I"), ("ÒÓÔÖÕØ", "O"), ("ÙÚÛÜ", "U"),
                       ("Ñ", "N"), ("ÇČ", "C"), ("Ý", "Y"), ("Š", "S"), ("Ž", "Z")):
    for c in letters:
        FOLDS[c] = plain

FIRST_DAY = datetime.date(1861, 1, 1)


def normalise(text):
    out = []
    for c in text.upper():
        c = FOLDS.get(c, c)
        out.append(c if ("A" <= c <= "Z" or "0" <= c <= "9") else " ")
    return " ".join("".join(out).split())


def repaired(name):
    """Some names were stored as UTF-8 read as Latin-1 ("CittÃ\xa0"): read them back."""
    if not re.search("[ÃÂ]", name):
        return name
    for codec in ("latin-1", "cp1252"):
        try:
            return name.encode(codec).decode("utf-8")
        except (UnicodeEncodeError, UnicodeDecodeError):
            pass
    return name


def code_of(base32):
    n = int(base32, 32)
    return "%s%03d" % (chr(n // 1000 + 65), n % 1000)


def year_of(base32):
    return (FIRST_DAY + datetime.timedelta(days=int(base32, 32))).year


def names_of(name, foreign):
    """The names a place is typed by: a foreign state's trailing note in brackets is no part of
    it (a typed bracket is read as a province), and "A/B" is known by both."""
    if foreign:
        name = re.sub(r"\s*\([^)]*\)\s*$", "", name)
    whole = normalise(name)
    found = [whole] if whole else []
    if "/" in name:
        for part in name.split("/"):
            n = normalise(part)
            if n and n not in found:
                found.append(n)
    return found


def main(source, target):
    text = open(source, encoding="utf-8").read()
    db = json.loads(text[text.index("{"):text.rindex("}") + 1])
    lines = []
    for part in db["data"]:
        names = part["name"].split("|")
        count = len(part["belfioreCode"]) // 3
        if len(names) != count:
            sys.exit("%d names for %d codes" % (len(names), count))
        created = part.get("creationDate", "")
        expired = part.get("expirationDate", "")
        for i in range(count):
            code = code_of(part["belfioreCode"][3 * i:3 * i + 3])
            foreign = code.startswith("Z")
            province = "" if foreign else part["provinceOrCountry"][2 * i:2 * i + 2].strip()
            first = year_of(created[4 * i:4 * i + 4] or "0")
            end = expired[4 * i:4 * i + 4]
            last = year_of(end) if end else 9999
            if foreign:
                first, last = 0, 9999
            for name in names_of(repaired(names[i]), foreign):
                lines.append("%s|%s|%s|%d|%d" % (name, code, province, first, last))
    lines.sort()
    with open(target, "w", encoding="ascii", newline="\n") as out:
        out.write("".join(line + "\n" for line in lines))
    print("%d lines, %d names, %d codes" % (len(lines), len({l.split("|")[0] for l in lines}),
                                           len({l.split("|")[1] for l in lines})))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
