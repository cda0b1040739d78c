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
an error of its line, and a source stops at its first error. A folder of
UTF-8 sources holds, one per source, byte sequences that are not UTF-8 or
encode a surrogate or a noncharacter (errors of their line), and one of the
characters next to them (copied as they are).

The table is saved as Notepad saves it, with a byte-order mark, and has
blanks around "=" and names in another letter case than their folders, in
Greek and Cyrillic too; a folder of sources that no line names and a line
that names no folder are reported alike by both builds. A second tree has a
table in the ANSI code page (Windows-1252 for both builds here).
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

UTF8_FOLDER = "cputf8"
BOM = b"\xef\xbb\xbf"
NOT_UTF8 = [b"\xff", b"\x80", b"\xc0\xaf", b"\xe0\x80\xaf", b"\xf0\x8f\xbf\xbf",
            b"\xf4\x90\x80\x80", b"\xf8\x88\x80\x80\x80", b"\xe3\x81", b"\xe3\x81x",
            b"\xed\xa0\x80", b"\xed\xbf\xbf", b"\xef\xbf\xbe", b"\xef\xbf\xbf", b"\xef\xb7\x90",
            b"\xef\xb7\xaf", b"\xf0\x9f\xbf\xbe", b"\xf4\x8f\xbf\xbf"]
UTF8_SOURCES = [("u%02d.tbc" % number, [b"ok=x", b"bad=a" + sequence + b"z"])
                for number, sequence in enumerate(NOT_UTF8)]
UTF8_SOURCES.append(("edges.tbc", [b"edges=" + "\x7f\x80\ud7ff\ue000\ufdcf\ufdf0\ufffd"
                                              "\U00010000\U0010fffd".encode()]))
FOLDERS = [("cp%d" % code_page, code_page, SOURCES) for code_page in CODE_PAGES]
FOLDERS.append((UTF8_FOLDER, 1252, UTF8_SOURCES))
# Folders and the names their table lines give them, letter case as Windows ignores it.
NAMED_SOURCES = [("s.tbc", [b"a=" + bytes(range(0xC0, 0x100))])]
NAMED_FOLDERS = [("ελληνικά", "ΕΛΛΗΝΙΚΆ", 1253), ("Русский", "рУССКИЙ", 1251),
                 ("Ωμέγα 開発", "ωΜΈΓΑ 開発", 1253)]
FOLDERS += [(folder, code_page, NAMED_SOURCES) for folder, _, code_page in NAMED_FOLDERS]
# A folder of sources without a line, and a line without a folder.
NO_LINE_FOLDER = "ελληνικα"
UNUSED_LINE = "Grek = 1253"
FOLDERS.append((NO_LINE_FOLDER, None, NAMED_SOURCES))
# The tree whose table is in the ANSI code page.
ANSI_FOLDERS = [("FRANÇAIS", NAMED_SOURCES)]
ANSI_TABLE = "Français = 1252\r\n".encode("cp1252")


def write_sources(root, folders):
    for folder_name, _, sources_of_folder in folders:
        folder = os.path.join(root, folder_name)
        os.makedirs(folder)
        utf8 = folder_name == UTF8_FOLDER
        for name, lines in sources_of_folder:
            with open(os.path.join(folder, name), "wb") as f:
                f.write((BOM if utf8 else b"") + b"\r\n".join(lines) + b"\r\n")


def write_tree(root):
    write_sources(root, FOLDERS)
    table = ["%s%s%d" % (folder_name.upper(), " = " if code_page % 2 else "=", code_page)
             for folder_name, code_page, _ in FOLDERS[:len(CODE_PAGES) + 1]]
    table += ["%s = %d" % (name, code_page) for _, name, code_page in NAMED_FOLDERS]
    table.append(UNUSED_LINE)
    with open(os.path.join(root, "codepages.txt"), "wb") as f:
        f.write(BOM + "\r\n".join(table).encode() + b"\r\n")
    ansi_root = os.path.join(root, "ansi")
    write_sources(ansi_root, [(folder, None, sources) for folder, sources in ANSI_FOLDERS])
    with open(os.path.join(ansi_root, "codepages.txt"), "wb") as f:
        f.write(ANSI_TABLE)


def run(command, folder):
    """The errors reported, each as its source's folder and name and what it says, and
    the other lines on standard error, their paths below the folder made relative."""
    # Output to a file: a Wine server started by the run keeps pipes open after it ends.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        environment = {k: v for k, v in os.environ.items() if k != "RESCONV_DEFAULT_CODEPAGE"}
        done = subprocess.run(command + ["codepages.txt"], cwd=folder, stdout=out, stderr=err,
                              env=environment, timeout=1800)
        err.seek(0)
        errors = err.read().decode("utf-8", "replace").replace("\r\n", "\n")
        if done.returncode not in (0, 2):
            out.seek(0)
            sys.exit("%s failed (%d):\n%s%s" % (command[-1], done.returncode,
                                                 out.read().decode("latin-1"), errors))
    reported = set()
    shown_folders = (folder, "Z:" + folder.replace("/", "\\"))
    for line in errors.splitlines():
        found = re.fullmatch(r"Cannot convert .*[\\/](cp\w+)[\\/](\w+\.tbc)(.*)", line)
        if found:
            reported.add(found.groups())
        elif line.startswith(("No line of ", "Warning: ")):
            for shown in shown_folders:
                line = line.replace(shown, "<tree>")
            reported.add(("table", line.replace("\\", "/"), ""))
        else:
            sys.exit("%s reported an unexpected error: %s" % (command[-1], line))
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
        native_command = [os.path.abspath(args.native)]
        windows_command = [os.path.abspath(args.wine_run), os.path.abspath(args.windows)]
        native_errors = run(native_command, native_root)
        windows_errors = run(windows_command, windows_root)
        native_errors |= run(native_command, os.path.join(native_root, "ansi"))
        windows_errors |= run(windows_command, os.path.join(windows_root, "ansi"))
        failures = 0
        compared = FOLDERS + [(os.path.join("ansi", folder), 1252, sources)
                              for folder, sources in ANSI_FOLDERS]
        for folder, code_page, sources_of_folder in compared:
            written = 0
            for source, _ in sources_of_folder:
                name = os.path.join(folder, source[:-4] + ".xml")
                native = read_or_none(os.path.join(native_root, name))
                windows = read_or_none(os.path.join(windows_root, name))
                written += native is not None
                if native != windows:
                    failures += 1
                    print("%s differs at %s" % (name, "one of them is missing"
                                                if native is None or windows is None
                                                else first_difference(native, windows)))
            print("%s: %d XML files written" % (folder, written))
            # The table's rules: a folder its line names is converted, one without is not.
            if (code_page is None) != (written == 0):
                failures += 1
                print("%s: %s" % (folder, "converted without a table line" if written
                                  else "not converted although its table line names it"))
        expected = {
            ("table", 'No line of "codepages.txt" names the language "%s" of the folder '
                      "<tree>/%s: its sources are left as they were" % (NO_LINE_FOLDER,
                                                                        NO_LINE_FOLDER), ""),
            ("table", 'Warning: line %d of "codepages.txt", "%s", names no folder of sources '
                      "below <tree>" % (len(CODE_PAGES) + 1 + len(NAMED_FOLDERS) + 1,
                                        UNUSED_LINE), "")}
        for error in sorted(expected - native_errors):
            failures += 1
            print("not reported: %s" % error[1])
        # Each UTF-8 source that is not UTF-8 is an error of its second line.
        refused = {(UTF8_FOLDER, name) for name, lines in UTF8_SOURCES if len(lines) > 1}
        for folder, name in sorted(refused - {(f, n) for f, n, _ in native_errors}):
            failures += 1
            print("not reported: %s/%s" % (folder, name))
        for error in sorted(native_errors ^ windows_errors):
            failures += 1
            print("reported by %s only: %s" % ("native" if error in native_errors else "windows",
                                               " ".join(error)))
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
