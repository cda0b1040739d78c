#!/usr/bin/env python3
"""Runs the native and the Windows build of resconv on the same generated
sources and checks that they write the same XML files, byte for byte.

usage: crossbuild_test.py NATIVE_PROGRAM WINDOWS_PROGRAM [--wine-run SCRIPT]

The sources hold, for each Windows code page the two builds must agree on,
every single byte from 0x20 to 0xFF and every pair of a byte from 0x81 to
0xFE with any other byte (valid and invalid double-byte sequences), lone lead
bytes, and lead bytes before a zero byte.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

CODE_PAGES = [874, 932, 936, 949, 950] + list(range(1250, 1259))
LINE_BREAKS = (0x0A, 0x0D)


def source_lines():
    """name=text lines of bytes; names are unique and plain ASCII."""
    everything = bytes(range(0x20, 0x100))
    yield b"all=" + everything
    yield b"reversed=" + everything[::-1]
    for byte in range(0x20, 0x100):
        yield b"s%02X=%c" % (byte, byte)
    for lead in range(0x81, 0xFF):
        for trail in range(0x01, 0x100):
            if trail not in LINE_BREAKS:
                yield b"p%02X%02X=%c%c" % (lead, trail, lead, trail)
        yield b"l%02X=x%c" % (lead, lead)
        yield b"z%02X=%c\x00A" % (lead, lead)
        yield b"t%02X=%c%c%c" % (lead, lead, lead, lead)


def write_tree(root):
    lines = b"\r\n".join(source_lines()) + b"\r\n"
    table = []
    for code_page in CODE_PAGES:
        folder = os.path.join(root, "cp%d" % code_page)
        os.makedirs(folder)
        with open(os.path.join(folder, "all.tbc"), "wb") as f:
            f.write(lines)
        table.append(b"CP%d=%d" % (code_page, code_page))
    with open(os.path.join(root, "codepages.txt"), "wb") as f:
        f.write(b"\r\n".join(table) + b"\r\n")


def run(command, folder):
    # Output to a file: a Wine server started by the run keeps pipes open after it ends.
    with tempfile.TemporaryFile() as out:
        done = subprocess.run(command + ["codepages.txt"], cwd=folder, stdout=out,
                              stderr=subprocess.STDOUT, timeout=1800)
        out.seek(0)
        if done.returncode != 0:
            sys.exit("%s failed (%d):\n%s" % (command[-1], done.returncode,
                                              out.read().decode("latin-1")))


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
        run([os.path.abspath(args.native)], native_root)
        run([os.path.abspath(args.wine_run), os.path.abspath(args.windows)], windows_root)
        failures = 0
        for code_page in CODE_PAGES:
            name = os.path.join("cp%d" % code_page, "all.xml")
            with open(os.path.join(native_root, name), "rb") as f:
                native = f.read()
            with open(os.path.join(windows_root, name), "rb") as f:
                windows = f.read()
            if native == windows:
                print("code page %d: the same %d bytes" % (code_page, len(native)))
            else:
                failures += 1
                print("code page %d differs at %s" % (code_page, first_difference(native, windows)))
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
