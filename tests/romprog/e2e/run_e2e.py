#!/usr/bin/env python3
"""End-to-end suite of romprog: runs the real binary against the simulated
module and compares its whole standard output, standard error and exit
status with the expected texts.

Each case in cases.json names a rack file (racks/), the arguments, the lines
typed on standard input and the exit status; expected/<case>.stdout and
expected/<case>.stderr hold the texts. A case with "steps" runs several
commands one after another against the same rack and state file; each step's
texts are expected/<case>.<n>.stdout/.stderr (n from 1).

In arguments and expected texts, {images} stands for the directory of the
image files the suite makes and {vxipnp} for the VXIplug&play root it sets.
Images (made with the simulator's mksrcrom): new.bin (valid, id 0x7720b300,
date 0x20240915, 64 payload words), srcrom.bin (the
sample image the build ships), empty.bin, ten.bin (the first 10 bytes of
new.bin), invalid.bin (new.bin's header and payload with a wrong checksum).
"""

import argparse
import difflib
import json
import os
import shutil
import subprocess
import sys
import tempfile

NEW_IMAGE_ID = "0x7720b300"
NEW_IMAGE_DATE = "0x20240915"


def make_images(work, mksrcrom, sample):
    images = os.path.join(work, "images")
    os.makedirs(images)
    new = os.path.join(images, "new.bin")
    invalid = os.path.join(images, "invalid.bin")
    for extra, path in (([], new), (["--corrupt=checksum"], invalid)):
        subprocess.run([mksrcrom] + extra + [path, NEW_IMAGE_ID, NEW_IMAGE_DATE, "64"],
                       check=True, stdout=subprocess.DEVNULL)
    shutil.copyfile(sample, os.path.join(images, "srcrom.bin"))
    with open(new, "rb") as f:
        data = f.read()
    with open(os.path.join(images, "empty.bin"), "wb"):
        pass
    with open(os.path.join(images, "ten.bin"), "wb") as f:
        f.write(data[:10])

    vxipnp = os.path.join(work, "vxipnp")
    lib = os.path.join(vxipnp, "linux", "qda7720", "lib")
    os.makedirs(lib)
    shutil.copyfile(new, os.path.join(lib, "srcrom.bin"))
    return images, vxipnp


def substitute(text, images, vxipnp):
    return text.replace("{images}", images).replace("{vxipnp}", vxipnp)


def read_expected(path):
    with open(path, "rb") as f:
        return f.read().decode("latin-1")


def show_difference(label, expected, actual):
    diff = difflib.unified_diff(expected.splitlines(True), actual.splitlines(True),
                                "expected " + label, "actual " + label)
    return "".join(diff) or "(differ in line ends only)\n"


def run_step(romprog, step, env, work, images, vxipnp):
    args = [substitute(a, images, vxipnp) for a in step.get("args", [])]
    # argv[0] is "romprog", as a user types it, so that the usage text is
    # the same wherever the build directory lies.
    proc = subprocess.run(["romprog"] + args, executable=romprog, env=env,
                          input=step.get("stdin", "").encode("latin-1"),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=work, timeout=120)
    return proc.stdout.decode("latin-1"), proc.stderr.decode("latin-1"), proc.returncode


def check_case(case, opts, work, images, vxipnp):
    """Returns a list of failure descriptions (empty when the case passes)."""
    name = case["name"]
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}
    env["QDA7720_SIM_CONFIG"] = os.path.join(opts.suite, "racks", case["rack"])
    env["QDA7720_SIM_STATE"] = os.path.join(work, name + ".state")
    if case.get("vxipnp", True):
        env["VXIPNPPATH"] = vxipnp
    env.update(case.get("env", {}))

    steps = case.get("steps", [case])
    failures = []
    for n, step in enumerate(steps, 1):
        stem = name if "steps" not in case else "%s.%d" % (name, n)
        out, err, status = run_step(opts.romprog, step, env, work, images, vxipnp)
        expected_status = step["status"] & 0xFF
        if opts.write_expected:
            for suffix, text in ((".stdout", out), (".stderr", err)):
                with open(os.path.join(opts.suite, "expected", stem + suffix), "wb") as f:
                    f.write(text.replace(images, "{images}").replace(vxipnp, "{vxipnp}")
                            .encode("latin-1"))
        for suffix, actual in ((".stdout", out), (".stderr", err)):
            path = os.path.join(opts.suite, "expected", stem + suffix)
            expected = substitute(read_expected(path), images, vxipnp)
            if actual != expected:
                failures.append(show_difference(stem + suffix, expected, actual))
        if status != expected_status:
            failures.append("%s: exit status %d, expected %d\n" % (stem, status, expected_status))
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--romprog", required=True)
    parser.add_argument("--mksrcrom", required=True)
    parser.add_argument("--sample-image", required=True)
    parser.add_argument("--suite", default=os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--only", help="run only the case of this name")
    parser.add_argument("--write-expected", action="store_true",
                        help="write the actual texts as the expected ones (review them!)")
    opts = parser.parse_args()

    with open(os.path.join(opts.suite, "cases.json")) as f:
        cases = json.load(f)
    if opts.only:
        cases = [c for c in cases if c["name"] == opts.only]

    passed = failed = 0
    work = tempfile.mkdtemp(prefix="romprog_e2e_")
    try:
        images, vxipnp = make_images(work, opts.mksrcrom, opts.sample_image)
        for case in cases:
            failures = check_case(case, opts, work, images, vxipnp)
            if failures:
                failed += 1
                print("FAIL %s" % case["name"])
                for text in failures:
                    sys.stdout.write(text)
            else:
                passed += 1
                print("ok   %s" % case["name"])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
