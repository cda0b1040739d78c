#!/usr/bin/env python3
"""A plain conversion of the sources in Python, as a peer for resconv's time.

usage: plain_convert.py TREE TABLE SUFFIX

Converts every source (".tbc") in the tree's language folders the way resconv
does, for the texts the benchmark generates: decodes each line's text with
the folder's code page (UTF-8 after a byte order mark), escapes the name and
the text, and writes the XML file beside the source with SUFFIX in place of
".tbc". It neither reads the file back nor handles what the benchmark's
texts never hold (undefined bytes, nested folders, sources in the tree's root).
"""
import os
import sys

BOM = b"\xef\xbb\xbf"
ESCAPES = str.maketrans({"\n": "&#10;", "\r": "&#13;", '"': "&#34;", "&": "&#38;",
                         "<": "&#60;", ">": "&#62;"})


def code_pages(path):
    table = {}
    with open(path, "rb") as f:
        for line in f.read().decode("latin-1").upper().splitlines():
            key, equals, number = line.partition("=")
            if equals and key not in table:
                table[key] = int(number) if number else 0
    return table


def convert(source, code_page):
    data = source
    encoding = "cp%d" % (code_page or 1252)
    if data.startswith(BOM):
        data, encoding = data[len(BOM):], "utf-8"
    out = [b'<?xml version="1.0" encoding="utf-8"?>\r\n<Resources CodePage="%d">\r\n' % code_page]
    for line in data.replace(b"\r\n", b"\n").replace(b"\r", b"\n").split(b"\n"):
        name, equals, text = line.partition(b"=")
        if not equals or not name or not text:
            continue
        # The name's bytes are kept as they are; only the text is decoded.
        out.append(b'  <StrRes Name="%s" Text="%s"/>\r\n'
                   % (name.decode("latin-1").translate(ESCAPES).encode("latin-1"),
                      text.decode(encoding).translate(ESCAPES).encode("utf-8")))
    out.append(b"</Resources>\r\n")
    return b"".join(out)


def main():
    tree, table_path, suffix = sys.argv[1:4]
    table = code_pages(table_path)
    for folder, _, files in os.walk(tree):
        code_page = table.get(os.path.basename(folder).upper(), 0)
        for name in files:
            if not name.endswith(".tbc"):
                continue
            base = os.path.join(folder, name[:-len(".tbc")])
            with open(base + ".tbc", "rb") as f:
                xml = convert(f.read(), code_page)
            with open(base + suffix, "wb") as f:
                f.write(xml)
    return 0


if __name__ == "__main__":
    sys.exit(main())
