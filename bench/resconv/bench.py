#!/usr/bin/env python3
"""Benchmark of resconv against the disk work it cannot avoid and a plain
conversion in Python.

usage: bench.py RESCONV [--languages 16] [--sources 100] [--lines 2000]
                [--work /dev/shm] [--keep] [--compare OTHER-RESCONV] [--rounds 3]

Generates a tree of language folders with sources in mixed code pages and
UTF-8, in memory by default so that the disk's write-back does not swamp the
comparison, then times in rounds, one after another: resconv converting it
(with its peak memory; every XML file written anew) and io_floor.py doing only
its reads and writes; the least time of each counts, as the one that other
work on a shared machine added least to. plain_convert.py then converts it
once in Python, and its output must equal resconv's. With --compare, another
build of resconv (an older one) converts the same tree first in each round,
so that both are measured side by side in one run. Run it with the
native-release build's program.
"""
import argparse
import os
import random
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
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        raise subprocess.CalledProcessError(code, command)
    return wall, usage.ru_utime + usage.ru_stime


def timed_with_peak(command, cwd):
    """timed(), and the command's peak resident memory in bytes. GNU time
    starts it: a program started by Python itself would be charged with
    Python's own memory, which it shares until it runs the program."""
    with tempfile.NamedTemporaryFile("r") as report:
        wall, cpu = timed(["/usr/bin/time", "-q", "-f", "%M", "-o", report.name] + command, cwd)
        return wall, cpu, int(report.read().split()[-1]) * 1024


def converted_anew(resconv, tree):
    """timed_with_peak() of one conversion of the tree, every XML file written anew."""
    for path in files_ending(tree, ".xml"):
        os.remove(path)
    return timed_with_peak([os.path.abspath(resconv), "codepages.txt"], tree)


def least(rounds):
    """The least of each time of the rounds: the one that the machine's other
    work added least to."""
    return tuple(min(values) for values in zip(*rounds))


def with_largest_peak(rounds):
    """least() of the times, and the largest peak memory of any round, so
    that the rounds never make the memory look smaller than a run needs."""
    wall, cpu, _ = least(rounds)
    return wall, cpu, max(peak for _, _, peak in rounds)


def files_ending(tree, suffix):
    return [os.path.join(d, f) for d, _, files in os.walk(tree) for f in files
            if f.endswith(suffix)]


def same_bytes(first, second):
    with open(first, "rb") as a, open(second, "rb") as b:
        return a.read() == b.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("resconv")
    parser.add_argument("--languages", type=int, default=16)
    parser.add_argument("--sources", type=int, default=100)
    parser.add_argument("--lines", type=int, default=2000)
    parser.add_argument("--work", default="/dev/shm" if os.path.isdir("/dev/shm") else None,
                        help="where the tree is made (default: /dev/shm, in memory)")
    parser.add_argument("--keep", action="store_true", help="keep the generated tree")
    parser.add_argument("--compare", help="another resconv build, timed on the same tree first")
    parser.add_argument("--rounds", type=int, default=3,
                        help="rounds in turn of the compared build, resconv and the floor;"
                             " the least time of each counts")
    args = parser.parse_args()
    here = os.path.dirname(os.path.abspath(__file__))
    python = sys.executable
    work = tempfile.mkdtemp(prefix="resconv_bench_", dir=args.work)
    try:
        tree = os.path.join(work, "tree")
        size = generate(tree, args.languages, args.sources, args.lines)
        largest = max(os.path.getsize(p) for p in files_ending(tree, ".tbc"))
        print("tree: %d folders x %d sources x %d lines, %.1f MB of sources in %s"
              % (args.languages, args.sources, args.lines, size / 1e6, work))
        compared_rounds, convert_rounds, floor_rounds = [], [], []
        for _ in range(args.rounds):
            if args.compare:
                compared_rounds.append(converted_anew(args.compare, tree))
            convert_rounds.append(converted_anew(args.resconv, tree))
            # The floor takes the XML files' sizes, so it runs after resconv.
            floor_rounds.append(timed([python, os.path.join(here, "io_floor.py"), tree], work))
        compared = with_largest_peak(compared_rounds) if args.compare else None
        convert_wall, convert_cpu, convert_peak = with_largest_peak(convert_rounds)
        floor_wall, floor_cpu = least(floor_rounds)
        written = sum(os.path.getsize(p) for p in files_ending(tree, ".xml"))
        plain_wall, plain_cpu = timed(
            [python, os.path.join(here, "plain_convert.py"), tree,
             os.path.join(tree, "codepages.txt"), ".plain.xml"], work)
        outputs = files_ending(tree, ".plain.xml")
        differing = [p for p in outputs
                     if not same_bytes(p, p[:-len(".plain.xml")] + ".xml")]
        print("I/O floor:     %7.2f s wall, %7.2f s CPU" % (floor_wall, floor_cpu))
        print("resconv:       %7.2f s wall, %7.2f s CPU, peak memory %.1f MB"
              " (%.1f MB of XML written; largest source %.1f MB)"
              % (convert_wall, convert_cpu, convert_peak / 1e6, written / 1e6, largest / 1e6))
        print("plain Python:  %7.2f s wall, %7.2f s CPU" % (plain_wall, plain_cpu))
        print("resconv is %.2f x the I/O floor's wall time; the plain Python conversion"
              " %.2f x resconv's" % (convert_wall / floor_wall, plain_wall / convert_wall))
        # On a machine shared with other work the CPU times vary less.
        print("in CPU time: %.2f x the floor's; the plain Python conversion %.2f x resconv's"
              % (convert_cpu / floor_cpu, plain_cpu / convert_cpu))
        if compared:
            other_wall, other_cpu, other_peak = compared
            print("compared build: %7.2f s wall, %7.2f s CPU, peak memory %.1f MB"
                  % (other_wall, other_cpu, other_peak / 1e6))
            print("the compared build is %.2f x the I/O floor's wall time (%.2f x in CPU time);"
                  " the plain Python conversion %.2f x its"
                  % (other_wall / floor_wall, other_cpu / floor_cpu, plain_wall / other_wall))
        if differing:
            print("the plain conversion's output differs from resconv's in %d of %d files, e.g. %s"
                  % (len(differing), len(outputs), differing[0]))
            return 1
    finally:
        if args.keep:
            print("tree kept in", work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
