#!/usr/bin/env python3
"""Benchmark of resconv against the floor of copying the same tree.

usage: bench.py RESCONV [--languages 40] [--sources 100] [--lines 2000] [--keep]

Generates a tree of language folders with sources in mixed code pages and
UTF-8, then times from one run each: `cp -r` of the tree, and resconv
converting it. Run it with the native-release build's program.
"""
import argparse
import os
import random
import resource
import shutil
import subprocess
import sys
import tempfile
import time

# (code page, characters the texts are made of)
LANGUAGES = [
    (1252, "abcdefghijklmnopqrstuvwxyz ÄÖÜäöüßéèàç"),
    (1251, "абвгдежзийклмнопрстуфхцчшщыэюя АБВГДЕЖ"),
    (1250, "aábcčdďeéěfghiíjklmnňoóprřsštťuúůvyýzž "),
    (1253, "αβγδεζηθικλμνξοπρστυφχψω ΑΒΓΔ"),
    (932, "あいうえおかきくけこさしすせそ日本語文字 "),
    (936, "的一是不了人我在有他这中大来上个国 "),
    (949, "가나다라마바사아자차카타파하한국어 "),
    (950, "的一是不了人我在有他這中大來上個國 "),
]
UTF8_EVERY = 4  # every fourth language folder holds UTF-8 sources


def source(code_page, letters, utf8, lines, rng):
    parts = [b"\xef\xbb\xbf"] if utf8 else []
    for number in range(lines):
        text = "".join(rng.choice(letters) for _ in range(rng.randint(10, 40)))
        if number % 50 == 0:
            text += ' <"quoted"> & more'
        line = "SpvxString%05d=%s\r\n" % (number, text)
        parts.append(line.encode("utf-8" if utf8 else "cp%d" % code_page))
    return b"".join(parts)


def generate(root, languages, sources, lines):
    rng = random.Random(1)
    table = []
    total = 0
    for index in range(languages):
        code_page, letters = LANGUAGES[index % len(LANGUAGES)]
        name = "lang%02d" % index
        table.append("%s=%d" % (name, code_page))
        folder = os.path.join(root, name)
        os.makedirs(folder)
        # A few distinct contents per folder keep generation quick.
        contents = [source(code_page, letters, index % UTF8_EVERY == 0, lines, rng)
                    for _ in range(4)]
        for number in range(sources):
            data = contents[number % len(contents)]
            with open(os.path.join(folder, "res%03d.tbc" % number), "wb") as f:
                f.write(data)
            total += len(data)
    with open(os.path.join(root, "codepages.txt"), "w") as f:
        f.write("\r\n".join(table) + "\r\n")
    return total


def timed(command, cwd):
    """Wall time and CPU time (user + system) of one run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("resconv")
    parser.add_argument("--languages", type=int, default=40)
    parser.add_argument("--sources", type=int, default=100)
    parser.add_argument("--lines", type=int, default=2000)
    parser.add_argument("--keep", action="store_true", help="keep the generated tree")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="resconv_bench_")
    try:
        tree = os.path.join(work, "tree")
        size = generate(tree, args.languages, args.sources, args.lines)
        print("tree: %d folders x %d sources x %d lines, %.1f MB of sources"
              % (args.languages, args.sources, args.lines, size / 1e6))
        copy_wall, copy_cpu = timed(["cp", "-r", tree, os.path.join(work, "copy")], work)
        convert_wall, convert_cpu = timed([os.path.abspath(args.resconv), "codepages.txt"], tree)
        written = sum(os.path.getsize(os.path.join(d, f)) for d, _, files in os.walk(tree)
                      for f in files if f.endswith(".xml"))
        print("cp -r:   %7.2f s wall, %7.2f s CPU" % (copy_wall, copy_cpu))
        print("resconv: %7.2f s wall, %7.2f s CPU  (%.1f MB of XML written)"
              % (convert_wall, convert_cpu, written / 1e6))
        print("ratio:   %7.2f x the copy's wall time" % (convert_wall / copy_wall))
    finally:
        if args.keep:
            print("tree kept in", work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
