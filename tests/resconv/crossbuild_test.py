#!/usr/bin/env python3
"""Runs the native and the Windows build of resconv on the same generated
sources and checks that they write the same XML files, byte for byte, and
report the same lines as errors.

usage: crossbuild_test.py NATIVE_PROGRAM WINDOWS_PROGRAM [--wine-run SCRIPT]

The sources hold, for each Windows code page the two builds must agree on,
every single byte from 0x20 to 0xFF and every pair of a byte from 0x81 to
0xFE with any other byte (valid and invalid double-byte sequences), lone lead
bytes, and lead bytes before a zero byte. Pairs whose second byte is a
control character go into a source per control character, as does each lead
byte before a zero byte: where the control stays a character of its own it is
an error of its line, and a source stops at its first error.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

CODE_PAGES = [874, 932, 936, 949, 950] + list(range(1250, 1259))
LINE_BREAKS = (0x0A, 0x0D)
CONTROLS = [byte for byte in range(0x01, 0x20) if byte not in LINE_BREAKS]
LEADS = range(0x81, 0xFF)


def source_lines():
    """name=text lines of bytes without controls; names are unique and plain ASCII."""
    everything = bytes(range(0x20, 0x100))
    yield b"all=" + everything
    yield b"reversed=" + everything[::-1]
    for byte in range(0x20, 0x100):
        yield b"s%02X=%c" % (byte, byte)
    for lead in LEADS:
        for trail in range(0x20, 0x100):
            yield b"p%02X%02X=%c%c" % (lead, trail, lead, trail)
        yield b"l%02X=x%c" % (lead, lead)
        yield b"t%02X=%c%c%c" % (lead, lead, lead, lead)


def sources():
    """(file name, lines) of every source of a code page's folder."""
    yield "all.tbc", list(source_lines())
    for trail in CONTROLS:
        yield "c%02X.tbc" % trail, [b"p%02X%02X=%c%c" % (lead, trail, lead, trail) for lead in LEADS]
    for lead in LEADS:
        yield "z%02X.tbc" % lead, [b"z%02X=%c\x00A" % (lead, lead)]


# The same for every code page: made once.
SOURCES = list(sources())


def write_tree(root):
    table = []
    for code_page in CODE_PAGES:
        folder = os.path.join(root, "cp%d" % code_page)
        os.makedirs(folder)
        for name, lines in SOURCES:
            with open(os.path.join(folder, name), "wb") as f:
                f.write(b"\r\n".join(lines) + b"\r\n")
        table.append(b"CP%d=%d" % (code_page, code_page))
    with open(os.path.join(root, "codepages.txt"), "wb") as f:
        f.write(b"\r\n".join(table) + b"\r\n")


def run(command, folder):
    """The errors reported, each as its source's folder and name and what it says."""
    # Output to a file: a Wine server started by the run keeps pipes open after it ends.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        done = subprocess.run(command + ["codepages.txt"], cwd=folder, stdout=out, stderr=err,
                              timeout=1800)
        err.seek(0)
        errors = err.read().decode("latin-1").replace("\r\n", "\n")
        if done.returncode not in (0, 2):
            out.seek(0)
            sys.exit("%s failed (%d):\n%s%s" % (command[-1], done.returncode,
                                                 out.read().decode("latin-1"), errors))
    reported = set()
    for line in errors.splitlines():
        found = re.fullmatch(r"Cannot convert .*[\\/](cp\d+)[\\/](\w+\.tbc)(.*)", line)
        if not found:
            sys.exit("%s reported an unexpected error: %s" % (command[-1], line))
        reported.add(found.groups())
    return reported


def read_or_none(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def first_difference(native, windows):
    for number, (a, b) in enumerate(zip(native.split(b"\r\n"), windows.split(b"\r\n")), 1):
        if a != b:
            return "line %d:\n  native:  %r\n  windows: %r" % (number, a, b)
    return "lengths %d and %d" % (len(native), len(windows))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("native")
    parser.add_argument("windows")
    parser.add_argument("--wine-run", default=os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "wine-run"))
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="resconv_crossbuild_")
    try:
        native_root = os.path.join(work, "native")
        windows_root = os.path.join(work, "windows")
        write_tree(native_root)
        shutil.copytree(native_root, windows_root)
        native_errors = run([os.path.abspath(args.native)], native_root)
        windows_errors = run([os.path.abspath(args.wine_run), os.path.abspath(args.windows)],
                             windows_root)
        failures = 0
        for code_page in CODE_PAGES:
            written = 0
            for source, _ in SOURCES:
                name = os.path.join("cp%d" % code_page, source[:-4] + ".xml")
                native = read_or_none(os.path.join(native_root, name))
                windows = read_or_none(os.path.join(windows_root, name))
                written += native is not None
                if native != windows:
                    failures += 1
                    print("%s differs at %s" % (name, "one of them is missing"
                                                if native is None or windows is None
                                                else first_difference(native, windows)))
            print("code page %d: %d XML files written" % (code_page, written))
        for error in sorted(native_errors ^ windows_errors):
            failures += 1
            print("reported by %s only: %s" % ("native" if error in native_errors else "windows",
                                               " ".join(error)))
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
