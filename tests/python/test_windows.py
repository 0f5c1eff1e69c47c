"""What the package does differently on Windows: the library's file name
and, on 32-bit Windows only, stdcall (ctypes.WinDLL). No Windows Python
runs here, so the package is imported in a fresh interpreter told it is on
Windows of the given width, with loaders that record which one was asked
for what and then load the simulated module of this build."""

import json
import os
import subprocess
import sys

import pytest

IMPORT_AS_WINDOWS = r"""
import ctypes, ctypes.util, json, os, struct, sys
import numpy

asked = []
real_cdll, real_calcsize = ctypes.CDLL, struct.calcsize

def loader(kind):
    def load(path, *args, **kwargs):
        asked.append([kind, path])
        if os.path.basename(path) != "qda7720_32.dll":
            raise OSError("not the Windows library name")
        return real_cdll(os.environ["QDA7720_DRIVER"])
    return load

sys.platform = "win32"
struct.calcsize = lambda fmt: int(sys.argv[1]) if fmt == "P" else real_calcsize(fmt)
ctypes.WinDLL, ctypes.CDLL = loader("WinDLL"), loader("CDLL")
import qda7720
sys.platform, struct.calcsize, ctypes.CDLL = "linux", real_calcsize, real_cdll

with qda7720.open("VXI0::8::INSTR") as s:
    s.setSpan(1, 5000)
    span = s.getSpan(1)
print(json.dumps({"asked": asked, "driver_path": qda7720.driver_path, "span": span}))
"""


@pytest.mark.parametrize("pointer_bytes, loader", [(4, "WinDLL"), (8, "CDLL")])
def test_windows_library_name_and_calling_convention(pointer_bytes, loader, tmp_path):
    run = subprocess.run([sys.executable, "-B", "-c", IMPORT_AS_WINDOWS, str(pointer_bytes)],
                         env=dict(os.environ), cwd=tmp_path, capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    result = json.loads(run.stdout.strip().splitlines()[-1])
    # Nothing beside build/python is named qda7720_32.dll: the first try is
    # the bare name, which Windows looks for on its library path.
    assert result["asked"] == [[loader, "qda7720_32.dll"]], result["asked"]
    assert result["driver_path"] == "qda7720_32.dll"
    assert result["span"] == 5000
