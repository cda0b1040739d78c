#!/usr/bin/env python3
"""End-to-end tests of the built resconv program on small source trees.

usage: e2e_test.py PROGRAM [--wine-run SCRIPT]

With --wine-run the program is the Windows build and runs under Wine; its
paths then read Z:\\... and its lines end in CR LF.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

PROGRAM = None
WINE_RUN = None

DECLARATION = b'<?xml version="1.0" encoding="utf-8"?>\r\n'
# The Windows build's usage line names the product's file; the native one the
# name the program was started by.
WINDOWS_USAGE = "Usage: resconv.exe codepages.txt\n"


def version():
    """Major, minor and release of the one version in CMakeLists.txt."""
    cmake_lists = os.path.join(os.path.dirname(__file__), "..", "..", "CMakeLists.txt")
    with open(cmake_lists) as f:
        return re.search(r"project\(\S+ VERSION (\d+\.\d+\.\d+)", f.read()).group(1)
TABLE = b"russian=1251\r\ngreek=1253\r\nthai=874\r\n"


def expected_xml(code_page, entries):
    """The XML file for (name, text) pairs whose bytes are already escaped."""
    if not entries:
        return DECLARATION + b'<Resources CodePage="%d"/>\r\n' % code_page
    lines = [b'<Resources CodePage="%d">' % code_page]
    lines += [b'  <StrRes Name="%s" Text="%s"/>' % entry for entry in entries]
    lines.append(b"</Resources>")
    return DECLARATION + b"".join(line + b"\r\n" for line in lines)


def text_of(file):
    file.seek(0)
    return file.read().decode("latin-1").replace("\r\n", "\n")


class ResconvTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="resconv_e2e_")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)

    # -- helpers -----------------------------------------------------------

    def write(self, relative, data):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def read(self, relative):
        with open(os.path.join(self.root, relative), "rb") as f:
            return f.read()

    def shown(self, relative):
        """A path below the test folder as the program prints it."""
        path = os.path.join(self.root, relative)
        return "Z:" + path.replace("/", "\\") if WINE_RUN else path

    def usage(self):
        return WINDOWS_USAGE if WINE_RUN else "Usage: resconv codepages.txt\n"

    def run_resconv(self, *args, env=None, program=None):
        command = ([WINE_RUN] if WINE_RUN else []) + [program or PROGRAM, *args]
        full_env = dict(os.environ, **(env or {}))
        # Files rather than pipes: a Wine server started by the run keeps its
        # handles open for a while after the program has ended.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            done = subprocess.run(command, cwd=self.root, stdout=out, stderr=err, env=full_env,
                                  timeout=600)
            return done.returncode, text_of(out), text_of(err)

    def convert(self, *args, env=None):
        code, out, err = self.run_resconv(*args, env=env)
        self.assertEqual(code, 0, "stdout: %s\nstderr: %s" % (out, err))
        return out

    # -- command line ------------------------------------------------------

    def test_usage_without_a_table_file(self):
        self.write("russian/a.tbc", b"a=b\r\n")
        os.makedirs(os.path.join(self.root, "folder.txt"))
        for args in ([], ["missing.txt"], ["missing.txt", "russian"], ["folder.txt"]):
            with self.subTest(args=args):
                self.assertEqual(self.run_resconv(*args), (0, self.usage(), ""))
        self.assertFalse(os.path.exists(os.path.join(self.root, "russian/a.xml")))

    def test_options_of_the_native_build(self):
        if WINE_RUN:
            self.skipTest("the Windows build takes its arguments as they stand")
        self.write("codepages.txt", TABLE)
        self.write("russian/a.tbc", b"a=b\r\n")
        unknown = "Try 'resconv --help' for more information.\n"
        cases = [
            (["--version"], "resconv %s\n" % version(), ""),
            (["--version", "--help"], "resconv %s\n" % version(), ""),
            (["-x"], self.usage(), "resconv: unrecognized option '-x'\n" + unknown),
            (["codepages.txt", "russian", "--bogus"], self.usage(),
             "resconv: unrecognized option '--bogus'\n" + unknown),
            (["-x", "--help"], self.usage(), "resconv: unrecognized option '-x'\n" + unknown),
            (["--", "--help"], self.usage(), ""),  # a table file named --help
        ]
        for args, out, err in cases:
            with self.subTest(args=args):
                self.assertEqual(self.run_resconv(*args), (0, out, err))
        self.assertFalse(os.path.exists(os.path.join(self.root, "russian/a.xml")))

    def test_help_tells_what_the_program_reads_and_how_it_ends(self):
        if WINE_RUN:
            self.skipTest("the Windows build takes its arguments as they stand")
        for args in (["--help"], ["-h"], ["codepages.txt", "--help"]):
            with self.subTest(args=args):
                code, out, err = self.run_resconv(*args)
                self.assertEqual((code, err), (0, ""))
                self.assertTrue(out.startswith("Usage: resconv [OPTION]... codepages.txt [LANGUAGE]\n"),
                                out)
                for part in ("--version", "RESCONV_DEFAULT_CODEPAGE", "Exit status:", "  1  "):
                    self.assertIn(part, out)

    def test_names_beginning_with_a_dash_follow_two_dashes(self):
        if WINE_RUN:
            self.skipTest("the Windows build takes its arguments as they stand")
        self.write("-table.txt", b"-odd=1251\r\n")
        self.write("s.tbc", b"a=\xe0\r\n")
        self.convert("--", "-table.txt", "-odd")
        self.assertEqual(self.read("s.xml"), expected_xml(1251, [(b"a", "а".encode())]))

    def test_usage_line_names_the_program_as_started(self):
        if WINE_RUN:
            self.skipTest("the Windows build names the product's file")
        link = os.path.join(self.root, "convert-resources")
        os.symlink(PROGRAM, link)
        self.assertEqual(self.run_resconv(program=link),
                         (0, "Usage: convert-resources codepages.txt\n", ""))

    def test_windows_build_takes_options_as_file_names(self):
        if not WINE_RUN:
            self.skipTest("the native build reads options")
        for args in (["--help"], ["-x"], ["--version"]):
            with self.subTest(args=args):
                self.assertEqual(self.run_resconv(*args), (0, WINDOWS_USAGE, ""))

    # -- output form ---------------------------------------------------------

    def test_two_lines_give_five_lines(self):
        self.write("codepages.txt", TABLE)
        self.write("russian/strings.tbc", b"Hello=\xcf\xf0\xe8\xe2\xe5\xf2\r\nBye=\xcf\xee\xea\xe0\r\n")
        out = self.convert("codepages.txt")
        self.assertEqual(self.read("russian/strings.xml"), expected_xml(1251, [
            (b"Hello", "Привет".encode()), (b"Bye", "Пока".encode())]))
        self.assertEqual(out, "russian:\nstrings.tbc -> %s\n\n\n"
                         % self.shown("russian/strings.xml"))

    def test_nested_folders_print_their_names_and_an_empty_line_each(self):
        self.write("codepages.txt", TABLE)
        self.write("a/greek/s.tbc", b"x=\xe1\r\n")
        out = self.convert("codepages.txt")
        self.assertEqual(out, "a:\ngreek:\ns.tbc -> %s\n\n\n\n" % self.shown("a/greek/s.xml"))
        self.assertEqual(self.read("a/greek/s.xml"), expected_xml(1253, [(b"x", "α".encode())]))

    def test_lines_that_give_no_element_and_equals_signs_in_texts(self):
        self.write("codepages.txt", TABLE)
        self.write("russian/s.tbc", b"no equals sign\r\n=starts\nends=\r\n\r\na=b=c\rlast=one")
        self.convert("codepages.txt")
        self.assertEqual(self.read("russian/s.xml"),
                         expected_xml(1251, [(b"a", b"b=c"), (b"last", b"one")]))

    def test_source_without_convertible_lines_gives_an_empty_root(self):
        self.write("codepages.txt", TABLE)
        self.write("russian/s.tbc", b"x\r\n=y\r\n")
        self.write("russian/empty.tbc", b"")
        self.convert("codepages.txt")
        for name in ("s.xml", "empty.xml"):
            self.assertEqual(self.read("russian/" + name), expected_xml(1251, []))

    def test_special_characters_are_escaped_in_short_and_long_texts(self):
        self.write("codepages.txt", TABLE)
        text = b'a<b & "c" &quot; d>e'
        long_text = text * 4
        self.write("russian/s.tbc", b"n<1=" + text + b"\r\nlong=" + long_text + b"\r\n")
        self.convert("codepages.txt")
        escaped = b"a&#60;b &#38; &#34;c&#34; &#34; d&#62;e"
        self.assertEqual(self.read("russian/s.xml"), expected_xml(1251, [
            (b"n&#60;1", escaped), (b"long", escaped * 4)]))

    # -- code pages ----------------------------------------------------------

    def test_folder_name_finds_its_table_line_in_any_case(self):
        self.write("codepages.txt", b"RUSSIAN=1251\r\nGreek=1253\r\n")
        self.write("rUSSIAN/s.tbc", b"a=\xe0\r\n")
        self.write("GREEK/s.tbc", b"a=\xe1\r\n")
        self.convert("codepages.txt")
        self.assertEqual(self.read("rUSSIAN/s.xml"), expected_xml(1251, [(b"a", "а".encode())]))
        self.assertEqual(self.read("GREEK/s.xml"), expected_xml(1253, [(b"a", "α".encode())]))

    def test_files_in_the_starting_folder_take_the_language_argument(self):
        self.write("s.tbc", b"a=b\r\n")
        cases = [(TABLE, ["russian"], 1251), (TABLE, ["Greek", "ignored"], 1253),
                 (TABLE, [], 0), (TABLE + b"=874\r\n", [], 874)]
        for table, args, code_page in cases:
            with self.subTest(table=table, args=args):
                self.write("codepages.txt", table)
                self.convert("codepages.txt", *args)
                self.assertEqual(self.read("s.xml"), expected_xml(code_page, [(b"a", b"b")]))

    def test_utf8_source_is_copied_byte_for_byte(self):
        self.write("codepages.txt", TABLE)
        bom = b"\xef\xbb\xbf"
        self.write("russian/u.tbc", bom + "Привет=мир\r\n".encode() + b"bad=\xff\xfe\r\n")
        self.convert("codepages.txt")
        self.assertEqual(self.read("russian/u.xml"), expected_xml(1251, [
            ("Привет".encode(), "мир".encode()), (b"bad", b"\xff\xfe")]))

    def test_code_page_that_cannot_be_converted_is_reported_per_file(self):
        self.write("codepages.txt", b"russian=12345\r\n")
        self.write("russian/s.tbc", b"a=b\r\nc=d\r\n")
        self.write("russian/u.tbc", b"\xef\xbb\xbfa=b\r\n")
        out = self.convert("codepages.txt")
        source = self.shown("russian/s.tbc")
        self.assertEqual(out.count("Cannot convert %s from code page 12345\n" % source), 1, out)
        self.assertEqual(self.read("russian/s.xml"), expected_xml(12345, []))
        self.assertEqual(self.read("russian/u.xml"), expected_xml(12345, [(b"a", b"b")]))

    def test_default_code_page_setting(self):
        if WINE_RUN:
            self.skipTest("the Windows build uses the system's default code page")
        self.write("codepages.txt", TABLE)
        self.write("french/s.tbc", b"a=\xe0\r\n")
        cases = [({}, "à"), ({"RESCONV_DEFAULT_CODEPAGE": "1251"}, "а"),
                 ({"RESCONV_DEFAULT_CODEPAGE": ""}, "à")]
        for env, text in cases:
            with self.subTest(env=env):
                environment = {k: v for k, v in os.environ.items() if k != "RESCONV_DEFAULT_CODEPAGE"}
                environment.update(env)
                done = subprocess.run([PROGRAM, "codepages.txt"], cwd=self.root,
                                      env=environment, stdout=subprocess.DEVNULL)
                self.assertEqual(done.returncode, 0)
                self.assertEqual(self.read("french/s.xml"), expected_xml(0, [(b"a", text.encode())]))
        out = self.convert("codepages.txt", env={"RESCONV_DEFAULT_CODEPAGE": "cyrillic"})
        self.assertIn("RESCONV_DEFAULT_CODEPAGE does not name a code page: 'cyrillic'\n", out)
        self.assertEqual(self.read("french/s.xml"), expected_xml(0, []))

    # -- the walk ------------------------------------------------------------

    def test_existing_xml_is_replaced_and_no_temporary_file_is_left(self):
        self.write("codepages.txt", TABLE)
        self.write("russian/s.tbc", b"a=b\r\n")
        self.write("russian/s.xml", b"old content that is longer than the new one" * 100)
        self.convert("codepages.txt")
        self.assertEqual(self.read("russian/s.xml"), expected_xml(1251, [(b"a", b"b")]))
        self.assertEqual(sorted(os.listdir(os.path.join(self.root, "russian"))), ["s.tbc", "s.xml"])

    def test_hidden_entries_are_passed_over(self):
        self.write("codepages.txt", TABLE)
        self.write(".hidden/s.tbc", b"a=b\r\n")
        self.write("russian/.s.tbc", b"a=b\r\n")
        out = self.convert("codepages.txt")
        self.assertEqual(out, "russian:\n\n\n")
        self.assertEqual(sorted(os.listdir(os.path.join(self.root, "russian"))), [".s.tbc"])
        self.assertEqual(os.listdir(os.path.join(self.root, ".hidden")), ["s.tbc"])

    def test_link_loop_ends_the_branch(self):
        self.write("codepages.txt", TABLE)
        self.write("russian/s.tbc", b"a=b\r\n")
        os.symlink("..", os.path.join(self.root, "russian", "up"))
        os.symlink(".", os.path.join(self.root, "russian", "here"))
        out = self.convert("codepages.txt")
        self.assertEqual(out.count("s.tbc -> "), 1, out)
        self.assertNotIn("up:", out)
        self.assertNotIn("here:", out)

    # -- errors that end the run -------------------------------------------

    def test_folder_named_like_a_source_ends_the_run(self):
        self.write("codepages.txt", TABLE)
        os.makedirs(os.path.join(self.root, "russian", "folder.tbc"))
        code, out, err = self.run_resconv("codepages.txt")
        self.assertEqual(code, 1)
        self.assertEqual(out, "russian:\n")
        self.assertTrue(err.startswith("EFileError: "), err)
        self.assertIn(self.shown("russian/folder.tbc"), err)

    def test_code_page_number_that_is_no_integer_ends_the_run(self):
        self.write("codepages.txt", b"russian=12x\r\n")
        self.write("russian/s.tbc", b"a=b\r\n")
        self.write("russian/s.xml", b"old")
        code, out, err = self.run_resconv("codepages.txt")
        self.assertEqual((code, out), (1, "russian:\n"))
        self.assertEqual(err, "EConvertError: '12X' is not a valid integer value\n")
        # The old XML was deleted before the table was consulted; nothing half-written stays.
        self.assertEqual(os.listdir(os.path.join(self.root, "russian")), ["s.tbc"])

    # -- sources of any shape ----------------------------------------------

    def test_sources_of_any_shape_convert_without_harm(self):
        self.write("codepages.txt", TABLE + b"japanese=932\r\n")
        junk = random.Random(7).randbytes(200000)
        long_text = b"\xe0" * (10 * 1024 * 1024)
        for folder in ("russian", "japanese"):
            self.write(folder + "/junk.tbc", junk)
            self.write(folder + "/long.tbc", b"long=" + long_text + b"\r\nafter=x")
            self.write(folder + "/cr.tbc", b"a=1\rb=2\r\rc=3\r")
        self.convert("codepages.txt")
        self.assertEqual(self.read("russian/cr.xml"),
                         expected_xml(1251, [(b"a", b"1"), (b"b", b"2"), (b"c", b"3")]))
        self.assertEqual(self.read("russian/long.xml"), expected_xml(1251, [
            (b"long", "а".encode() * len(long_text)), (b"after", b"x")]))
        for folder in ("russian", "japanese"):
            xml = self.read(folder + "/junk.xml")
            self.assertTrue(xml.startswith(DECLARATION) and xml.endswith(b">\r\n"))


def main():
    global PROGRAM, WINE_RUN
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--wine-run")
    args, rest = parser.parse_known_args()
    PROGRAM = os.path.abspath(args.program)
    WINE_RUN = args.wine_run and os.path.abspath(args.wine_run)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
