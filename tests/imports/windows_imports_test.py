#!/usr/bin/env python3
"""The Windows programs call Windows only in its wide (W) forms.

Lists what each program imports (objdump -p) and fails on
- a function of a system DLL in its ANSI form (ending in "A") where the DLL
  has the same function in a wide form (ending in "W"), as the MinGW import
  library of that DLL tells;
- a C runtime function that takes a narrow path (fopen, _stat, ...): those
  go through the ANSI code page too;
- a C runtime function that reads or sets the environment in narrow text
  (getenv, _putenv, ...): a variable such as USERPROFILE comes out in the
  ANSI code page ("Jürgen" in Windows-1252 bytes, "Ελένη" as "?").

The compiler's runtime libraries, linked in statically, import a few ANSI
forms that name no file and take no text of ours (RUNTIME_IMPORTS). A program
may import those, but no object file of ours may refer to one: the objects
below --objects are checked for that.

usage: windows_imports_test.py --objdump OBJDUMP --nm NM --libs LIBDIR
                               --objects BUILDDIR program.exe...
"""

import argparse
import functools
import os
import re
import subprocess
import sys

# The C runtime's narrow-path functions and their kin; their wide twins
# (_wfopen, _wstat64, ...) are what the programs may use.
NARROW_PATH_CRT = re.compile(
    r"^_?(fopen|fopen_s|freopen|freopen_s|fsopen|open|sopen|sopen_s|creat|"
    r"stat|stat32|stat64|stati64|stat32i64|stat64i32|access|access_s|"
    r"mkdir|rmdir|chdir|getcwd|getdcwd|fullpath|remove|rename|unlink|chmod|"
    r"utime|utime32|utime64|findfirst|findfirst32|findfirst64|findfirsti64|"
    r"findnext|findnext32|findnext64|findnexti64|tempnam|popen|system|"
    r"spawn[lv]p?e?|exec[lv]p?e?|searchenv|splitpath|makepath)$")

# The C runtime's narrow environment; util reads it in UTF-16 (_wgetenv's kin
# and GetEnvironmentVariableW are what the programs may use).
NARROW_ENVIRONMENT_CRT = re.compile(r"^_?(getenv|getenv_s|dupenv_s|putenv|putenv_s)$")


# What MinGW-w64's runtime imports on its own, and why it is harmless.
RUNTIME_IMPORTS = {
    "CreateEventA": "winpthreads: unnamed events",
    "CreateSemaphoreA": "winpthreads: unnamed semaphores",
    "OutputDebugStringA": "winpthreads: its own debugging texts",
    "GetModuleHandleA": "winpthreads' clock: looks up kernel32.dll",
    "LoadLibraryA": "the 32-bit startup code (crtbegin): looks for the shared libgcc by name",
    "FormatMessageA": "libstdc++: std::system_category's texts, which no message of ours shows",
    "fopen": "libstdc++: the narrow-name file open, beside the wide one that paths use",
}


def imports_of(objdump, program):
    """{dll (lower case): [function, ...]} of the program's import table."""
    output = subprocess.run([objdump, "-p", program], check=True, capture_output=True,
                            text=True).stdout
    imports = {}
    current = None
    for line in output.splitlines():
        dll = re.match(r"\s*DLL Name:\s*(\S+)", line)
        if dll:
            current = imports.setdefault(dll.group(1).lower(), [])
            continue
        entry = re.match(r"\s*[0-9a-fA-F]+\s+(?:[0-9a-fA-F]+\s+)?([A-Za-z_]\w*)\s*$", line)
        if current is not None and entry:
            current.append(entry.group(1))
    return imports


@functools.lru_cache(maxsize=None)
def exports_of(nm, libs, dll):
    """The functions that the DLL's MinGW import library names."""
    library = os.path.join(libs, "lib" + os.path.splitext(dll)[0] + ".a")
    if not os.path.exists(library):
        return frozenset()
    output = subprocess.run([nm, library], capture_output=True, text=True).stdout
    names = set()
    for symbol in re.findall(r"__imp_(\S+)", output):
        names.add(re.sub(r"@\d+$", "", symbol.lstrip("_")))
    return frozenset(names)


def is_forbidden(function, dll, exported):
    if function.endswith("A") and function[:-1] + "W" in exported:
        return True
    narrow = NARROW_PATH_CRT.match(function) or NARROW_ENVIRONMENT_CRT.match(function)
    return bool(narrow) and "crt" in dll


def faults_of(program, objdump, nm, libs):
    faults = []
    for dll, functions in sorted(imports_of(objdump, program).items()):
        exported = exports_of(nm, libs, dll)
        for function in functions:
            if function in RUNTIME_IMPORTS:
                continue
            if is_forbidden(function, dll, exported):
                faults.append(f"{dll}: {function}")
    return faults


def own_objects(build_dir):
    """The programs' object files: what the build compiled but tests and GoogleTest."""
    for folder, _, files in os.walk(build_dir):
        part = os.path.relpath(folder, build_dir).split(os.sep)[0]
        if part in ("tests", "googletest"):
            continue
        for name in files:
            if name.endswith(".obj"):
                yield os.path.join(folder, name)


def own_runtime_references(nm, build_dir):
    """Our objects' references to the runtime's own ANSI imports."""
    objects = list(own_objects(build_dir))
    if not objects:
        return ["no object files below " + build_dir]
    # One nm for all: "-A" names the object on each of its lines.
    output = subprocess.run([nm, "-u", "-A"] + objects, capture_output=True, text=True).stdout
    faults = []
    for line in output.splitlines():
        obj, _, symbol = line.rpartition(" ")
        name = re.sub(r"@\d+$", "", symbol.removeprefix("__imp_").lstrip("_"))
        if name in RUNTIME_IMPORTS:
            faults.append(f"{os.path.relpath(obj.split(':')[0], build_dir)} calls {name}")
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--nm", required=True)
    parser.add_argument("--libs", required=True)
    parser.add_argument("--objects", required=True)
    parser.add_argument("programs", nargs="+")
    arguments = parser.parse_args()
    failed = False
    for fault in own_runtime_references(arguments.nm, arguments.objects):
        print(fault)
        failed = True
    for program in arguments.programs:
        imported = imports_of(arguments.objdump, program)
        if not imported:
            print(f"{program}: no imports found")
            failed = True
            continue
        for fault in faults_of(program, arguments.objdump, arguments.nm, arguments.libs):
            print(f"{os.path.basename(program)} imports {fault}")
            failed = True
    print("FAILED" if failed else f"{len(arguments.programs)} programs import only wide forms")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
