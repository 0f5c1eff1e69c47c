#!/usr/bin/env python3
"""Checks the export and import tables of the Windows build (objdump -p) and
the plug-in's string table.

- qda7720_32.dll exports exactly the entry points of driver/commands.def
  under their plain names qda7720_<command> (no stdcall decoration @N);
- the plug-in exports mexFunction and nothing else, and carries the string
  table 100 "MATLAB 5.2 native", 101 "not inlined" in US English;
- romprog.exe and the plug-in import from qda7720_32.dll only names it
  exports, and nothing from a MinGW runtime DLL (they run beside the driver
  with nothing else).
"""

import argparse
import os
import re
import struct
import subprocess
import sys

RUNTIME_DLLS = re.compile(r"^(libstdc\+\+|libgcc_s|libwinpthread)", re.I)


def commands(def_path):
    with open(def_path) as f:
        text = f.read()
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    # Preprocessor lines (the macros' defaults), continuations included.
    text = re.sub(r"^[ \t]*#(?:.*\\\n)*.*", "", text, flags=re.M)
    names = re.findall(r"^\s*QDA_(?!FAMILY)\w+\(\s*\w+\s*,\s*(\w+)", text, re.M)
    return ["qda7720_" + n for n in names]


def pe_tables(objdump, path):
    out = subprocess.run([objdump, "-p", path], check=True, stdout=subprocess.PIPE,
                         universal_newlines=True).stdout
    exports, imports = [], {}
    section, dll = None, None
    for line in out.splitlines():
        if line.startswith("[Ordinal/Name Pointer] Table"):
            section = "exports"
            continue
        m = re.match(r"\s*DLL Name: (\S+)", line)
        if m:
            section, dll = "imports", m.group(1)
            imports[dll] = []
            continue
        if section == "exports":
            m = re.match(r"\s*\[\s*\d+\] (\S+)", line)
            if m:
                exports.append(m.group(1))
            elif not line.strip():
                section = None
        elif section == "imports":
            m = re.match(r"\s*[0-9a-f]+\s+\d+\s+(\S+)", line)
            if m:
                imports[dll].append(m.group(1))
            elif not line.strip() and imports[dll]:
                section = None
    return exports, imports


def string_table(path):
    """{(language, id): text} of every string resource of a PE file."""
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections_count = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + optional_size
    rsrc = None
    for i in range(sections_count):
        name, vsize, va, rawsize, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
        if name.rstrip(b"\0") == b".rsrc":
            rsrc = (va, raw)
    if rsrc is None:
        return {}
    va, raw = rsrc

    def entries(offset):
        named, ids = struct.unpack_from("<HH", data, raw + offset + 12)
        for k in range(named + ids):
            ident, target = struct.unpack_from("<II", data, raw + offset + 16 + 8 * k)
            yield ident, target

    strings = {}
    for type_id, type_target in entries(0):
        if type_id != 6 or not type_target & 0x80000000:  # RT_STRING
            continue
        for block, block_target in entries(type_target & 0x7FFFFFFF):
            for lang, leaf in entries(block_target & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", data, raw + leaf)
                at = raw + rva - va
                for n in range(16):
                    length = struct.unpack_from("<H", data, at)[0]
                    at += 2
                    if length:
                        text = data[at:at + 2 * length].decode("utf-16-le")
                        strings[(lang, (block - 1) * 16 + n)] = text
                    at += 2 * length
    return strings


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--commands", required=True, help="driver/commands.def")
    parser.add_argument("--bin", required=True, help="the build's bin folder")
    parser.add_argument("--plugin", required=True, help="file name of the plug-in")
    parser.add_argument("--mexhost", default="mexhost.dll")
    opts = parser.parse_args()

    failures = []

    def check(ok, text):
        print("%s %s" % ("ok  " if ok else "FAIL", text))
        if not ok:
            failures.append(text)

    expected = commands(opts.commands)
    dll_exports, _ = pe_tables(opts.objdump, os.path.join(opts.bin, "qda7720_32.dll"))
    decorated = [e for e in dll_exports if "@" in e]
    check(len(expected) == 399 and len(set(expected)) == 399,
          "commands.def lists 399 distinct commands (%d)" % len(set(expected)))
    check(sorted(dll_exports) == sorted(expected),
          "qda7720_32.dll exports exactly the %d plain entry point names (%d exports, %d "
          "decorated, missing %s, extra %s)" % (len(expected), len(dll_exports), len(decorated),
                                                sorted(set(expected) - set(dll_exports))[:5],
                                                sorted(set(dll_exports) - set(expected))[:5]))

    plugin = os.path.join(opts.bin, opts.plugin)
    plugin_exports, plugin_imports = pe_tables(opts.objdump, plugin)
    check(plugin_exports == ["mexFunction"],
          "%s exports only mexFunction (%s)" % (opts.plugin, ", ".join(plugin_exports)))
    strings = string_table(plugin)
    check(strings == {(0x409, 100): "MATLAB 5.2 native", (0x409, 101): "not inlined"},
          "%s string table: %s" % (opts.plugin, strings))

    mexhost_exports, _ = pe_tables(opts.objdump, os.path.join(opts.bin, opts.mexhost))
    _, romprog_imports = pe_tables(opts.objdump, os.path.join(opts.bin, "romprog.exe"))
    for name, imports in (("romprog.exe", romprog_imports), (opts.plugin, plugin_imports)):
        driver = imports.get("qda7720_32.dll", [])
        unknown = sorted(set(driver) - set(dll_exports))
        check(driver and not unknown,
              "%s imports %d names from qda7720_32.dll, all exported by it%s"
              % (name, len(driver), "" if not unknown else " (not exported: %s)" % unknown))
        runtime = [d for d in imports if RUNTIME_DLLS.match(d)]
        check(not runtime, "%s needs no MinGW runtime DLL (%s)" % (name, ", ".join(sorted(imports))))
    host = plugin_imports.get(opts.mexhost, [])
    unknown = sorted(set(host) - set(mexhost_exports))
    check(host and not unknown, "%s imports %d MEX functions, all exported by %s%s"
          % (opts.plugin, len(host), opts.mexhost, "" if not unknown else " (missing: %s)" % unknown))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
