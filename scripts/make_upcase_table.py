#!/usr/bin/env python3
"""Writes util/posix/upcase_runs.inc: the upper case of each UTF-16 unit as
Windows compares file names, from this machine's Python's Unicode data.

usage: make_upcase_table.py > util/posix/upcase_runs.inc

Windows upper-cases a name unit by unit (the file system's upcase table, and
CompareStringOrdinal with ignore-case): a unit of the Basic Multilingual
Plane maps to its simple upper case only where that upper case's simple lower
case is the unit again, so "µ", "ı", "ſ", "ς" and the title-case letters such
as "ǅ" stay as they are, and "ß" has no upper case; a unit of a surrogate pair
stays as it is. The runs cover units whose upper case is the unit plus the
same delta, every unit or every second one.
"""
import sys
import unicodedata


def simple_upper(c):
    upper = c.upper()
    if len(upper) == 1:
        return upper
    # Where the full upper case is longer, the simple one is the title case,
    # when that is one letter ("ᾳ" -> "ᾼ"); else there is none ("ß").
    title = c.title()
    return title if len(title) == 1 else c


def simple_lower(c):
    lower = c.lower()
    return lower if len(lower) == 1 else c


def upcase():
    mapping = {}
    for unit in range(0x10000):
        if 0xD800 <= unit < 0xE000:
            continue
        c = chr(unit)
        upper = simple_upper(c)
        if upper != c and ord(upper) < 0x10000 and simple_lower(upper) == c:
            mapping[unit] = ord(upper)
    return mapping


def runs(mapping):
    """[first, last, delta, stride] runs of units mapped by the same delta."""
    found = []
    for unit in sorted(mapping):
        delta = mapping[unit] - unit
        if found:
            last = found[-1]
            step = unit - last[1]
            if last[2] == delta and step in (1, 2) and last[3] in (0, step):
                last[1], last[3] = unit, step
                continue
        found.append([unit, unit, delta, 0])
    return [(first, last, delta, stride or 1) for first, last, delta, stride in found]


def main():
    table = runs(upcase())
    out = sys.stdout
    out.write("// Made by scripts/make_upcase_table.py from the Unicode %s data of Python %d.%d;\n"
              "// do not edit. The runs of util/posix/upcase_table.cpp.\n"
              % (unicodedata.unidata_version, *sys.version_info[:2]))
    out.write("constexpr std::array<TUpcaseRun, %d> Runs{{\n" % len(table))
    for first, last, delta, stride in table:
        out.write("    {0x%04X, 0x%04X, %d, %d},\n" % (first, last, delta, stride))
    out.write("}};\n")

if __name__ == "__main__":
    main()
