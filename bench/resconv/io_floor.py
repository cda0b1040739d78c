#!/usr/bin/env python3
"""The disk work of a conversion alone, as a floor for resconv's time.

usage: io_floor.py TREE

For every source (".tbc") below the tree that has its XML file beside it:
reads the source, writes a file of the XML file's size beside it under a
temporary name, renames it, and reads it back. Nothing is decoded or escaped.
Run it after resconv has written the XML files, whose sizes it takes.
"""
import os
import sys

SUFFIX = ".floor"


def main():
    tree = sys.argv[1]
    for folder, _, files in os.walk(tree):
        for name in files:
            if not name.endswith(".tbc"):
                continue
            base = os.path.join(folder, name[:-len(".tbc")])
            with open(base + ".tbc", "rb") as f:
                f.read()
            size = os.path.getsize(base + ".xml")
            with open(base + SUFFIX + ".tmp", "wb") as f:
                f.write(bytes(size))
            os.replace(base + SUFFIX + ".tmp", base + SUFFIX)
            with open(base + SUFFIX, "rb") as f:
                f.read()
    return 0


if __name__ == "__main__":
    sys.exit(main())
