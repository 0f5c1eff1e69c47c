#!/usr/bin/env python3
"""romprog.exe's default firmware file under wine, with the VXIplug&play root
written by wine's reg at HKLM\\SOFTWARE\\VXIPNP_Alliance\\VXIPNP\\CurrentVersion
(value VXIPNPPATH), and the fallback without it. The default is read from the
usage text (romprog -u).

The 32-bit romprog reads the view the system gives it (the 32-bit one on a
64-bit system); the 64-bit romprog reads the 32-bit view first, then the
64-bit one.
"""

import argparse
import re
import subprocess
import sys

KEY = r"HKLM\SOFTWARE\VXIPNP_Alliance\VXIPNP\CurrentVersion"
APP_VERSION = r"HKCU\Software\Wine\AppDefaults\romprog.exe"
FALLBACK = r"C:\qda7720\lib\srcrom.bin"


def default_of(root, platform="winnt"):
    return root + "\\" + platform + r"\qda7720\lib\srcrom.bin"


# (name, {view: value}, windows version or None, expected for 32-bit, for 64-bit)
CASES = [
    ("present", {"32": r"C:\VXIPNP"}, None, default_of(r"C:\VXIPNP"), default_of(r"C:\VXIPNP")),
    ("trailing_backslash", {"32": "C:\\VXIPNP\\"}, None,
     default_of("C:\\VXIPNP\\"), default_of("C:\\VXIPNP\\")),
    ("chars_254", {"32": "C:\\" + "v" * 251}, None,
     default_of("C:\\" + "v" * 251), default_of("C:\\" + "v" * 251)),
    ("chars_255", {"32": "C:\\" + "v" * 252}, None, FALLBACK, FALLBACK),
    ("missing_key", {}, None, FALLBACK, FALLBACK),
    ("win95_by_version", {"32": r"C:\VXIPNP"}, "win98",
     default_of(r"C:\VXIPNP", "win95"), None),
    ("only_64bit_view", {"64": r"C:\VXI64"}, None, FALLBACK, default_of(r"C:\VXI64")),
    ("both_views", {"32": r"C:\VXI32", "64": r"C:\VXI64"}, None,
     default_of(r"C:\VXI32"), default_of(r"C:\VXI32")),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--wine", default="wine")
    parser.add_argument("--romprog", required=True)
    parser.add_argument("--bits", choices=("32", "64"), required=True)
    opts = parser.parse_args()

    def wine(args, check=True):
        return subprocess.run([opts.wine] + args, check=check, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, universal_newlines=True)

    written = {"32", "64"}  # views that may hold the key (unknown at the start)
    version_set = [True]

    def clear():
        for view in sorted(written):
            wine(["reg", "delete", KEY, "/f", "/reg:" + view], check=False)
        written.clear()
        if version_set[0]:
            wine(["reg", "delete", APP_VERSION, "/f"], check=False)
            version_set[0] = False

    failed = ran = 0
    try:
        for name, values, version, want32, want64 in CASES:
            want = want32 if opts.bits == "32" else want64
            if want is None:
                continue
            clear()
            for view, value in values.items():
                wine(["reg", "add", KEY, "/v", "VXIPNPPATH", "/t", "REG_SZ", "/d", value, "/f",
                      "/reg:" + view])
                written.add(view)
            if version:
                wine(["reg", "add", APP_VERSION, "/v", "Version", "/d", version, "/f"])
                version_set[0] = True
            usage = wine([opts.romprog, "-u"], check=False).stderr
            m = re.search(r"-f source rom file \(default = (.*)\)", usage)
            got = m.group(1) if m else "(no usage text: %r)" % usage
            ran += 1
            if got == want:
                print("ok   %s" % name)
            else:
                failed += 1
                print("FAIL %s: default %s, expected %s" % (name, got, want))
    finally:
        clear()
    print("%d passed, %d failed" % (ran - failed, failed))
    return 1 if failed or not ran else 0


if __name__ == "__main__":
    sys.exit(main())
