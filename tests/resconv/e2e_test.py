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
# What Wine prints when it could not start a program.
WINE_START_FAILURE = "ShellExecuteEx failed"


def version():
    """Major, minor and release of the one version in CMakeLists.txt."""
    cmake_lists = os.path.join(os.path.dirname(__file__), "..", "..", "CMakeLists.txt")
    with open(cmake_lists) as f:
        return re.search(r"project\(\S+ VERSION (\d+\.\d+\.\d+)", f.read()).group(1)
# Every line of a table is taken by a folder of sources, or warned of.
TABLE = b"russian=1251\r\n"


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

    def run_resconv(self, *args, env=None, program=None, cwd=None, runner=()):
        command = [*runner] + ([WINE_RUN] if WINE_RUN else []) + [program or PROGRAM, *args]
        full_env = dict(os.environ, **(env or {}))
        for attempt in range(2):
            # Files rather than pipes: a Wine server started by the run keeps its
            # handles open for a while after the program has ended.
            with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
                done = subprocess.run(command, cwd=cwd or self.root, stdout=out, stderr=err,
                                      env=full_env, timeout=600)
                result = done.returncode, text_of(out), text_of(err)
            # Wine, busy with other tests' programs in the same prefix, now and
            # then fails to start one at all; the program itself never says so.
            if not (WINE_RUN and result[0] != 0 and WINE_START_FAILURE in result[1] + result[2]):
                return result
            print("Wine did not start the program; once more", file=sys.stderr)
        return result

    def convert(self, *args, env=None, status=0):
        code, out, err = self.run_resconv(*args, env=env)
        self.assertEqual(code, status, "stdout: %s\nstderr: %s" % (out, err))
        return out

    def convert_passing_over(self, *args, env=None):
        """A run that passes over errors: each one is on both outputs."""
        code, out, err = self.run_resconv(*args, env=env)
        self.assertEqual(code, 2, "stdout: %s\nstderr: %s" % (out, err))
        self.assertTrue(err, out)
        for line in err.splitlines():
            self.assertIn(line + "\n", out)
        return out, err

    def assert_listing(self, relative, names):
        self.assertEqual(sorted(os.listdir(os.path.join(self.root, relative))), sorted(names))

    # -- command line ------------------------------------------------------

    def test_usage_without_a_table_file(self):
        self.write("russian/a.tbc", b"a=b\r\n")
        os.makedirs(os.path.join(self.root, "folder.txt"))
        cases = [([], 0), (["missing.txt"], 1), (["missing.txt", "russian"], 1),
                 (["folder.txt"], 1), ([""], 1)]
        for args, status in cases:
            with self.subTest(args=args):
                self.assertEqual(self.run_resconv(*args), (status, self.usage(), ""))
        self.assertFalse(os.path.exists(os.path.join(self.root, "russian/a.xml")))

    def test_table_file_that_is_no_regular_file_is_an_error_naming_it(self):
        os.mkfifo(os.path.join(self.root, "fifo.txt"))
        # Windows has no pipes or devices in folders: Wine shows neither as a file.
        for name in (["fifo.txt", "/dev/zero"] if not WINE_RUN else ["fifo.txt", "Z:\\dev\\zero"]):
            with self.subTest(name=name):
                code, out, err = self.run_resconv(name)
                self.assertEqual(code, 1)
                if WINE_RUN:
                    self.assertEqual((out, err), (self.usage(), ""))
                else:
                    self.assertEqual((out, err), ("", 'EFileError: Cannot read file "%s". '
                                                      "It is not a regular file\n" % name))
        if WINE_RUN:
            self.assertEqual(self.run_resconv("NUL"), (1, "", 'EFileError: Cannot read file "NUL". '
                                                          "It is not a regular file\n"))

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
        ]
        for args, out, err in cases:
            with self.subTest(args=args):
                self.assertEqual(self.run_resconv(*args), (0, out, err))
        # A table file named --help, which does not exist.
        self.assertEqual(self.run_resconv("--", "--help"), (1, self.usage(), ""))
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
                for part in ("--version", "RESCONV_DEFAULT_CODEPAGE", "Exit status:", "  1  ",
                             "  2  "):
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
                self.assertEqual(self.run_resconv(*args), (1, WINDOWS_USAGE, ""))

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
        self.write("codepages.txt", b"greek=1253\r\n")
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
        cases = [(TABLE, ["russian"], 1251), (b"greek=1253\r\n", ["Greek", "ignored"], 1253),
                 (b" = 874\r\n", [], 874)]
        for table, args, code_page in cases:
            with self.subTest(table=table, args=args):
                self.write("codepages.txt", table)
                self.convert("codepages.txt", *args)
                self.assertEqual(self.read("s.xml"), expected_xml(code_page, [(b"a", b"b")]))

    def test_folder_and_file_names_in_any_script(self):
        # The names reach the program and its output in Unicode, whatever the
        # system's code pages: the lines it prints are UTF-8.
        self.write("codepages.txt", "Ελληνικά=1253\r\n".encode())
        self.write("Ελληνικά/Κείμενα 文字.tbc", b"x=\xe1\r\n")
        out = self.convert("codepages.txt").encode("latin-1").decode()
        self.assertEqual(self.read("Ελληνικά/Κείμενα 文字.xml"),
                         expected_xml(1253, [(b"x", "α".encode())]))
        self.assertEqual(out, "Ελληνικά:\nΚείμενα 文字.tbc -> %s\n\n\n"
                         % self.shown("Ελληνικά/Κείμενα 文字.xml"))

    def test_utf8_source_is_copied_byte_for_byte(self):
        self.write("codepages.txt", TABLE)
        bom = b"\xef\xbb\xbf"
        # The characters next to those XML cannot hold.
        edges = "\x7f\x80\ud7ff\ue000\ufdcf\ufdf0\ufffd\U00010000\U0010fffd".encode()
        self.write("russian/u.tbc", bom + "Привет=мир\r\n".encode() + b"edges=" + edges + b"\r\n")
        self.convert("codepages.txt")
        self.assertEqual(self.read("russian/u.xml"), expected_xml(1251, [
            ("Привет".encode(), "мир".encode()), (b"edges", edges)]))

    def test_utf8_source_that_is_not_utf8_keeps_the_old_xml_and_gives_status_2(self):
        self.write("codepages.txt", TABLE)
        bom = b"\xef\xbb\xbf"
        cases = [("ff", b"a=\xff\xfe", "the byte 0xFF is not UTF-8"),
                 ("stray", b"a=x\x80", "the byte 0x80 is not UTF-8"),
                 ("overlong", b"a=\xc0\xaf", "the bytes 0xC0 0xAF are not UTF-8"),
                 ("overlong3", b"a=\xe0\x80\xaf", "the bytes 0xE0 0x80 0xAF are not UTF-8"),
                 ("beyond", b"a=\xf4\x90\x80\x80", "the bytes 0xF4 0x90 0x80 0x80 are not UTF-8"),
                 ("cut", b"a=\xe3\x81", "the bytes 0xE3 0x81 are not UTF-8"),
                 ("surrogate", b"a=\xed\xa0\x80", "the bytes 0xED 0xA0 0x80 are the surrogate U+D800"),
                 ("fffe", b"a=\xef\xbf\xbe", "the bytes 0xEF 0xBF 0xBE are the noncharacter U+FFFE"),
                 ("ffff", b"a=\xef\xbf\xbf", "the bytes 0xEF 0xBF 0xBF are the noncharacter U+FFFF"),
                 ("fdd0", b"a=\xef\xb7\x90", "the bytes 0xEF 0xB7 0x90 are the noncharacter U+FDD0"),
                 ("plane", b"a=\xf0\x9f\xbf\xbf",
                  "the bytes 0xF0 0x9F 0xBF 0xBF are the noncharacter U+1FFFF"),
                 ("name", b"n\xe9=text", "the byte 0xE9 is not UTF-8")]
        for name, line, _ in cases:
            self.write("russian/%s.tbc" % name, bom + b"good=\xd0\x9f\r\n" + line + b"\r\nc=d\r\n")
            self.write("russian/%s.xml" % name, b"old")
        out, err = self.convert_passing_over("codepages.txt")
        for name, _, description in cases:
            with self.subTest(name=name):
                self.assertIn("Cannot convert %s, line 2: %s\n"
                              % (self.shown("russian/%s.tbc" % name), description), err)
                self.assertEqual(self.read("russian/%s.xml" % name), b"old")
                self.assertNotIn("%s.tbc -> " % name, out)
        self.assertEqual(len(err.splitlines()), len(cases), err)

    def test_code_page_that_cannot_be_converted_keeps_the_old_xml_and_gives_status_2(self):
        self.write("codepages.txt", b"German=1522\r\n")
        self.write("german/s.tbc", b"a=b\r\nc=d\r\n")
        good = expected_xml(1252, [(b"a", b"b")])
        self.write("german/s.xml", good)
        self.write("german/new.tbc", b"a=b\r\n")
        self.write("german/u.tbc", b"\xef\xbb\xbfa=b\r\n")
        out, err = self.convert_passing_over("codepages.txt")
        for source in ("s.tbc", "new.tbc"):
            self.assertIn("Cannot convert %s from code page 1522\n" % self.shown("german/" + source),
                          err)
            self.assertNotIn(source + " -> ", out)
        self.assertEqual(len(err.splitlines()), 2, err)
        self.assertEqual(self.read("german/s.xml"), good)
        self.assertEqual(self.read("german/u.xml"), expected_xml(1522, [(b"a", b"b")]))
        self.assert_listing("german", ["s.tbc", "s.xml", "new.tbc", "u.tbc", "u.xml"])

    def test_names_go_through_the_code_page_and_controls_are_errors_of_their_line(self):
        self.write("codepages.txt", TABLE)
        self.write("russian/names.tbc", b"\xcf\xf0\xe8\xe2\xe5\xf2=\xcc\xe8\xf0\r\ntab=a\tb\r\n")
        cases = [("text.tbc", b"a=b\r\n\r\nc=d\x01e\r\n", 3, "0x01"),
                 ("name.tbc", b"a\x1fb=c\r\n", 1, "0x1F"),
                 ("zero.tbc", b"a=b\r\nc=\x00\r\n", 2, "0x00"),
                 ("utf8.tbc", b"\xef\xbb\xbfa=\xd0\x9f\x1b[0m\r\n", 1, "0x1B")]
        for name, content, _, _ in cases:
            self.write("russian/" + name, content)
            self.write("russian/" + name[:-4] + ".xml", b"old")
        out, err = self.convert_passing_over("codepages.txt")
        self.assertEqual(self.read("russian/names.xml"), expected_xml(1251, [
            ("Привет".encode(), "Мир".encode()), (b"tab", b"a\tb")]))
        for name, _, line, control in cases:
            with self.subTest(name=name):
                self.assertIn("Cannot convert %s, line %d: XML cannot hold the control character %s\n"
                              % (self.shown("russian/" + name), line, control), err)
                self.assertEqual(self.read("russian/" + name[:-4] + ".xml"), b"old")
        self.assertEqual(len(err.splitlines()), len(cases), err)

    def test_default_code_page_setting(self):
        if WINE_RUN:
            self.skipTest("the Windows build uses the system's default code page")
        # A line without a number asks for the default code page.
        self.write("codepages.txt", b"french=\r\n")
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
        out, err = self.convert_passing_over(
            "codepages.txt", env={"RESCONV_DEFAULT_CODEPAGE": "cyrillic"})
        self.assertEqual(err, "RESCONV_DEFAULT_CODEPAGE does not name a code page: 'cyrillic'\n")
        self.assertEqual(self.read("french/s.xml"), expected_xml(0, [(b"a", "à".encode())]))

    # -- the table ---------------------------------------------------------

    def shown_folder(self):
        return "Z:" + self.root.replace("/", "\\") if WINE_RUN else self.root

    def test_table_as_editors_save_it_finds_folders_in_any_letter_case(self):
        # Notepad's byte-order mark, blanks around "=", letter case in any script.
        self.write("codepages.txt", b"\xef\xbb\xbf" + "Ελληνικά = 1253\r\n".encode()
                   + b"  RUSSIAN\t=\t1251  \r\n")
        self.write("ελληνικά/s.tbc", b"x=\xe1\r\n")
        self.write("russian/s.tbc", b"x=\xe0\r\n")
        code, out, err = self.run_resconv("codepages.txt")
        self.assertEqual((code, err), (0, ""), out)
        self.assertEqual(self.read("ελληνικά/s.xml"), expected_xml(1253, [(b"x", "α".encode())]))
        self.assertEqual(self.read("russian/s.xml"), expected_xml(1251, [(b"x", "а".encode())]))

    def test_table_that_is_no_utf8_is_read_in_the_ansi_code_page(self):
        # Windows-1252, the Windows build's ANSI code page under Wine here and
        # the native build's default.
        self.write("codepages.txt", b"Fran\xe7ais=1252\r\n")
        self.write("FRANÇAIS/s.tbc", b"x=\xe9\r\n")
        code, out, err = self.run_resconv("codepages.txt", env={"RESCONV_DEFAULT_CODEPAGE": ""})
        self.assertEqual((code, err), (0, ""), out)
        self.assertEqual(self.read("FRANÇAIS/s.xml"), expected_xml(1252, [(b"x", "é".encode())]))
        if not WINE_RUN:
            self.write("codepages.txt", "Ελληνικά=1253\r\n".encode("cp1253"))
            self.write("ΕΛΛΗΝΙΚΆ/s.tbc", b"x=\xe1\r\n")
            shutil.rmtree(os.path.join(self.root, "FRANÇAIS"))
            code, out, err = self.run_resconv("codepages.txt",
                                              env={"RESCONV_DEFAULT_CODEPAGE": "1253"})
            self.assertEqual((code, err), (0, ""), out)
            self.assertEqual(self.read("ΕΛΛΗΝΙΚΆ/s.xml"),
                             expected_xml(1253, [(b"x", "α".encode())]))

    def test_folder_without_a_table_line_is_left_and_lines_no_folder_takes_are_warned_of(self):
        self.write("codepages.txt", b"Grek = 1253\r\nrussian=1251\r\nRUSSIAN=866\r\n")
        for source in ("greek/s.tbc", "greek/u.tbc", "russian/s.tbc"):
            self.write(source, b"x=\xe1\r\n")
        self.write("greek/s.xml", b"old")
        self.write("empty/readme.txt", b"")
        code, out, err = self.run_resconv("codepages.txt")
        self.assertEqual(code, 2, out + err)
        self.assertEqual(err, (
            'No line of "codepages.txt" names the language "greek" of the folder %s: '
            "its sources are left as they were\n"
            'Warning: line 1 of "codepages.txt", "Grek = 1253", names no folder of sources '
            "below %s\n"
            'Warning: line 3 of "codepages.txt", "RUSSIAN=866", is passed over: line 2 names '
            "the same language\n") % (self.shown("greek"), self.shown_folder()))
        for line in err.splitlines():
            self.assertIn(line + "\n", out)
        self.assert_listing("greek", ["s.tbc", "u.tbc", "s.xml"])
        self.assertEqual(self.read("greek/s.xml"), b"old")
        self.assertEqual(self.read("russian/s.xml"), expected_xml(1251, [(b"x", "б".encode())]))

    def test_sources_in_the_starting_folder_without_a_language_are_left(self):
        self.write("codepages.txt", TABLE)
        self.write("s.tbc", b"a=b\r\n")
        code, out, err = self.run_resconv("codepages.txt")
        self.assertEqual(code, 2, out + err)
        self.assertTrue(err.startswith('No line of "codepages.txt" names the language "" of the '
                                       "folder %s: " % self.shown_folder()), err)
        self.assertFalse(os.path.exists(os.path.join(self.root, "s.xml")))

    # -- the walk ------------------------------------------------------------

    def test_existing_xml_is_replaced_and_no_temporary_file_is_left(self):
        self.write("codepages.txt", TABLE)
        self.write("russian/s.tbc", b"a=b\r\n")
        self.write("russian/s.xml", b"old content that is longer than the new one" * 100)
        self.convert("codepages.txt")
        self.assertEqual(self.read("russian/s.xml"), expected_xml(1251, [(b"a", b"b")]))
        self.assert_listing("russian", ["s.tbc", "s.xml"])

    def test_link_at_the_old_temporary_name_is_left_alone(self):
        self.write("codepages.txt", TABLE)
        self.write("russian/s.tbc", b"a=b\r\n")
        self.write("russian/s.xml", b"old")
        self.write("victim", b"precious")
        os.symlink(os.path.join(self.root, "victim"), os.path.join(self.root, "russian/s.xml.tmp"))
        self.convert("codepages.txt")
        self.assertEqual(self.read("victim"), b"precious")
        self.assertFalse(os.path.islink(os.path.join(self.root, "russian/s.xml")))
        self.assertEqual(self.read("russian/s.xml"), expected_xml(1251, [(b"a", b"b")]))
        self.assertEqual(os.readlink(os.path.join(self.root, "russian/s.xml.tmp")),
                         os.path.join(self.root, "victim"))
        self.assert_listing("russian", ["s.tbc", "s.xml", "s.xml.tmp"])

    def test_full_disk_keeps_the_old_xml(self):
        disk = os.path.join(self.root, "disk")
        os.makedirs(disk)
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", disk],
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            self.skipTest("cannot mount a small file system here: " + done.stderr.strip())
        self.addCleanup(subprocess.run, ["umount", "-l", disk])
        self.write("codepages.txt", TABLE)
        good = expected_xml(1251, [(b"a", b"b")])
        self.write("disk/russian/s.tbc", b"a=b\r\nlong=" + b"x" * 20000 + b"\r\n")
        self.write("disk/russian/s.xml", good)
        with open(os.path.join(disk, "filler"), "wb", buffering=0) as filler:
            try:
                while True:
                    filler.write(b"\0" * 4096)
            except OSError:
                pass  # full
        code, out, err = self.run_resconv(os.path.join("..", "codepages.txt"), cwd=disk)
        self.assertEqual(code, 1, out + err)
        self.assertTrue(err.startswith("EFileError: ") and "s.xml" in err, err)
        self.assertEqual(self.read("disk/russian/s.xml"), good)
        self.assert_listing("disk/russian", ["s.tbc", "s.xml"])

    def test_hidden_entries_are_passed_over(self):
        self.write("codepages.txt", b"")
        self.write(".hidden/s.tbc", b"a=b\r\n")
        self.write("russian/.s.tbc", b"a=b\r\n")
        out = self.convert("codepages.txt")
        self.assertEqual(out, "russian:\n\n\n")
        self.assertEqual(sorted(os.listdir(os.path.join(self.root, "russian"))), [".s.tbc"])
        self.assertEqual(os.listdir(os.path.join(self.root, ".hidden")), ["s.tbc"])

    def test_folder_that_cannot_be_listed_gives_status_2(self):
        self.write("codepages.txt", TABLE)
        self.write("locked/s.tbc", b"a=b\r\n")
        self.write("russian/s.tbc", b"a=b\r\n")
        locked = os.path.join(self.root, "locked")
        os.chmod(locked, 0)
        self.addCleanup(os.chmod, locked, 0o755)
        runner = []
        if os.geteuid() == 0:
            if WINE_RUN:
                self.skipTest("the Wine server lists every folder for root")
            # Root reads every folder unless it gives up that right.
            runner = ["setpriv", "--bounding-set=-dac_override,-dac_read_search"]
        code, out, err = self.run_resconv("codepages.txt", runner=runner)
        self.assertEqual(code, 2, out + err)
        message = 'Cannot list folder "%s". ' % self.shown("locked")
        self.assertTrue(err.startswith(message) and err.count("\n") == 1, err)
        self.assertIn("locked:\n" + err + "\n", out)
        self.assertEqual(self.read("russian/s.xml"), expected_xml(1251, [(b"a", b"b")]))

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
        self.assertEqual(err, "EConvertError: '12x' is not a valid integer value\n")
        self.assertEqual(self.read("russian/s.xml"), b"old")
        self.assert_listing("russian", ["s.tbc", "s.xml"])

    # -- sources of any shape ----------------------------------------------

    def test_sources_of_any_shape_convert_without_harm(self):
        self.write("codepages.txt", TABLE + b"japanese=932\r\n")
        # Bytes of any value but the controls XML cannot hold, which are errors.
        junk = bytes(b for b in random.Random(7).randbytes(200000) if b >= 0x20 or b in b"\t\r\n")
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
