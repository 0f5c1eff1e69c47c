#!/usr/bin/env python3
"""End-to-end suite of romprog: runs the real binary against the simulated
module and compares its whole standard output, standard error and exit
status with the expected texts.

Each case in cases.json names a rack file (racks/), the arguments, the lines
typed on standard input and the exit status; expected/<case>.stdout and
expected/<case>.stderr hold the texts. A case with "steps" runs several
commands one after another against the same rack and state file; each step's
texts are expected/<case>.<n>.stdout/.stderr (n from 1).

A step may also say where standard output goes ("stdout": "closed" as in
>&-, "full" for /dev/full, "broken_pipe" for a pipe whose reader has gone,
with "sigpipe": "ignored" to start romprog with SIGPIPE ignored, or
"one_log" for standard output and standard error in one pipe, as in
>log 2>&1, compared with expected/<stem>.stdout) and how romprog buffers it
("buffering": "none" or "line", as stdbuf -o0 or -oL set it: every text or
line is then written at once, so that a write fails while nothing is left
for a later flush to fail on), and may act while the
ROM is programmed ("during_programming": {"signal": "SIGTERM"} sends a
signal, {"signal": ["SIGTERM", "SIGINT"]} several in turn, {"close_stdout": true} makes the reader of standard output go away;
the rack must make the programming call slow). Standard output that is not
captured is not compared.

In arguments and expected texts, {images} stands for the directory of the
image files the suite makes, {vxipnp} for the VXIplug&play root it sets and
{prefix} for the folder above romprog's own (where, without VXIPNPPATH, it
looks for share/qda7720/srcrom.bin).
Images (made with the simulator's mksrcrom): new.bin (valid, id 0x7720b300,
date 0x20240915, 64 payload words), srcrom.bin (the
sample image the build ships), empty.bin, ten.bin (the first 10 bytes of
new.bin), invalid.bin (new.bin's header and payload with a wrong checksum), fifo.bin (a
FIFO without a writer) and dir.bin (a directory).

With --wine the suite runs a Windows romprog.exe under wine: the root is then
the registry value VXIPNPPATH (written with wine's reg into the 32-bit view,
where the framework's installers put it), the default image lies under
winnt, the program name is the path wine passes, and lines end in CR LF; the
expected texts are turned into their Windows form accordingly. Cases that
need what only a POSIX system has (signals, a FIFO, a device file, a closed
or full standard output) are skipped there.
"""

import argparse
import difflib
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

NEW_IMAGE_ID = "0x7720b300"
NEW_IMAGE_DATE = "0x20240915"


class Wine:
    """Runs Windows programs under wine and writes its registry."""

    KEY = r"HKLM\SOFTWARE\VXIPNP_Alliance\VXIPNP\CurrentVersion"

    def __init__(self, wine):
        self.wine = wine
        self.root = ()  # the VXIPNPPATH value now in the registry (() unknown)

    def run(self, args, **kwargs):
        return subprocess.run([self.wine] + args, **kwargs)

    def windows_path(self, path):
        # wine maps the Unix root to drive Z:
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    def set_root(self, root):
        if root == self.root:
            return
        for view in ("/reg:32", "/reg:64"):
            self.run(["reg", "delete", self.KEY, "/v", "VXIPNPPATH", "/f", view],
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if root is not None:
            self.run(["reg", "add", self.KEY, "/v", "VXIPNPPATH", "/t", "REG_SZ", "/d", root,
                      "/f", "/reg:32"], check=True, stdout=subprocess.DEVNULL)
        self.root = root


def posix_only(case):
    """Whether a case needs what only a POSIX system offers."""
    for step in case.get("steps", [case]):
        if step.get("stdout", "pipe") not in ("pipe", "one_log"):
            return True
        if "buffering" in step:
            return True
        if "signal" in step.get("during_programming", {}):
            return True
        if any(a.startswith("/dev/") or a.endswith("/fifo.bin") for a in step.get("args", [])):
            return True
    return False


def make_images(work, mksrcrom, sample, wine=None):
    images = os.path.join(work, "images")
    os.makedirs(images)
    new = os.path.join(images, "new.bin")
    invalid = os.path.join(images, "invalid.bin")
    for extra, path in (([], new), (["--corrupt=checksum"], invalid)):
        command = [mksrcrom] + extra + [path, NEW_IMAGE_ID, NEW_IMAGE_DATE, "64"]
        if wine and mksrcrom.endswith(".exe"):
            wine.run(command, check=True, stdout=subprocess.DEVNULL)
        else:
            subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    shutil.copyfile(sample, os.path.join(images, "srcrom.bin"))
    with open(new, "rb") as f:
        data = f.read()
    with open(os.path.join(images, "empty.bin"), "wb"):
        pass
    with open(os.path.join(images, "ten.bin"), "wb") as f:
        f.write(data[:10])
    os.mkfifo(os.path.join(images, "fifo.bin"))
    os.mkdir(os.path.join(images, "dir.bin"))

    vxipnp = os.path.join(work, "vxipnp")
    lib = os.path.join(vxipnp, "winnt" if wine else "linux", "qda7720", "lib")
    os.makedirs(lib)
    shutil.copyfile(new, os.path.join(lib, "srcrom.bin"))
    return images, vxipnp


def substitute(text, images, vxipnp, prefix=""):
    return text.replace("{images}", images).replace("{vxipnp}", vxipnp).replace("{prefix}", prefix)


def install_prefix(romprog):
    """The folder above the program's folder: without VXIPNPPATH romprog
    looks for its image in {prefix}/share/qda7720 (its own file, links
    resolved)."""
    return os.path.dirname(os.path.dirname(os.path.realpath(romprog)))


def read_expected(path):
    with open(path, "rb") as f:
        return f.read().decode("latin-1")


def windows_form(text, opts, vxipnp):
    """An expected text as romprog.exe prints it under wine."""
    wine = opts.wine_runner
    text = text.replace("{vxipnp}/linux/qda7720/lib/srcrom.bin",
                        wine.windows_path(vxipnp) + "\\winnt\\qda7720\\lib\\srcrom.bin")
    text = text.replace("(default = {prefix}/share/qda7720/srcrom.bin)",
                        "(default = C:\\qda7720\\lib\\srcrom.bin)")
    text = text.replace("usage: romprog [", "usage: %s [" % wine.windows_path(opts.romprog))
    # The C runtime reports a write to a pipe without a reader as EINVAL.
    text = text.replace("(Broken pipe)", "(Invalid argument)")
    return text.replace("\n", "\r\n")


def show_difference(label, expected, actual):
    diff = difflib.unified_diff(expected.splitlines(True), actual.splitlines(True),
                                "expected " + label, "actual " + label)
    return "".join(diff) or "(differ in line ends only)\n"


PROMPT = b"Program source board rom with new firmware now? (y/n)"


def close_stdout_in_child():
    os.close(1)


def run_step(romprog, step, env, work, images, vxipnp, wine=None):
    """Runs one step; returns (stdout or None when not captured, stderr,
    exit status)."""
    args = [substitute(a, images, vxipnp) for a in step.get("args", [])]
    mode = step.get("stdout", "pipe")
    during = step.get("during_programming")
    timeout = step.get("timeout", 120)
    stdin_bytes = step.get("stdin", "").encode("latin-1")

    popen = dict(executable=romprog, env=env, cwd=work, stdin=subprocess.PIPE,
                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    to_close = []
    if mode == "closed":
        popen.update(stdout=subprocess.DEVNULL, preexec_fn=close_stdout_in_child)
    elif mode == "full":
        full = open("/dev/full", "wb")
        to_close.append(full)
        popen["stdout"] = full
    elif mode == "broken_pipe":
        reader, writer = os.pipe()
        os.close(reader)
        to_close.append(writer)
        popen["stdout"] = writer
        # Python ignores SIGPIPE itself; restore_signals decides whether the
        # child starts with it ignored or with its default action.
        popen["restore_signals"] = step.get("sigpipe", "default") != "ignored"
    elif mode == "one_log":
        popen["stderr"] = subprocess.STDOUT

    # argv[0] is "romprog", as a user types it, so that the usage text is
    # the same wherever the build directory lies.
    # Under wine the program name is the path wine passes.
    if wine:
        popen["executable"] = None
        proc = subprocess.Popen([wine.wine, romprog] + args, **popen)
    elif "buffering" in step:
        # stdbuf sets the buffering of the program it starts.
        flag = {"none": "-o0", "line": "-oL"}[step["buffering"]]
        popen["executable"] = shutil.which("stdbuf")
        proc = subprocess.Popen(["stdbuf", flag, romprog] + args, **popen)
    else:
        proc = subprocess.Popen(["romprog"] + args, **popen)
    for f in to_close:
        f.close() if hasattr(f, "close") else os.close(f)
    try:
        if during is None:
            out, err = proc.communicate(stdin_bytes, timeout=timeout)
        else:
            out, err = act_during_programming(proc, stdin_bytes, during, timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        if proc.stdin is not None and proc.stdin.closed:
            # Answers already sent (a step that acts while programming runs):
            # nothing more to write, only the pipes to drain.
            proc.stdin = None
        proc.communicate()
        return None, "(timed out after %d s)\n" % timeout, None
    captured = mode in ("pipe", "one_log")
    return (out.decode("latin-1") if captured else None,
            (err or b"").decode("latin-1"), proc.returncode)


def act_during_programming(proc, stdin_bytes, during, timeout):
    """Answers, waits until the first prompt has been shown and answered,
    then, while the (slow) programming call runs, sends a signal or closes
    the reading end of standard output."""
    proc.stdin.write(stdin_bytes)
    proc.stdin.close()
    out = bytearray()
    err = bytearray()
    seen_prompt = threading.Event()
    # Set when the prompt has been seen or standard output has ended without
    # it (the program failed early, or wine could not start it at all).
    settled = threading.Event()

    def pump(stream, sink, watch):
        while True:
            chunk = os.read(stream.fileno(), 4096)
            if not chunk:
                break
            sink.extend(chunk)
            if watch and PROMPT in sink:
                seen_prompt.set()
                settled.set()
                if during.get("close_stdout"):
                    break
        if watch:
            settled.set()

    readers = [threading.Thread(target=pump, args=(proc.stdout, out, True))]
    if proc.stderr is not None:
        readers.append(threading.Thread(target=pump, args=(proc.stderr, err, False)))
    for t in readers:
        t.start()
    if not settled.wait(timeout):
        raise subprocess.TimeoutExpired(proc.args, timeout)
    if not seen_prompt.is_set():
        # No prompt ever came: nothing to act on. What the program (or wine)
        # printed is returned as it is, for the caller to judge.
        proc.wait(timeout)
        for t in readers:
            t.join()
        proc.stdout.close()
        if proc.stderr is not None:
            proc.stderr.close()
        return bytes(out), bytes(err)
    # The answer is already waiting: programming starts at once and lasts as
    # long as the rack's delay.
    time.sleep(during.get("after_ms", 1000) / 1000.0)
    if during.get("close_stdout"):
        readers[0].join()
        proc.stdout.close()
    if "signal" in during:
        # One signal, or several a moment apart (each arrives on its own).
        names = during["signal"] if isinstance(during["signal"], list) else [during["signal"]]
        for k, name in enumerate(names):
            if k:
                time.sleep(0.3)
            proc.send_signal(getattr(signal, name))
    proc.wait(timeout)
    for t in readers[1:] if during.get("close_stdout") else readers:
        t.join()
    if during.get("close_stdout"):
        # What arrived with the prompt in the same read is cut off: only the
        # output up to the first prompt is certain to have been read.
        del out[out.index(PROMPT) + len(PROMPT):]
    else:
        proc.stdout.close()
    if proc.stderr is not None:
        proc.stderr.close()
    return bytes(out), bytes(err)


def wine_start_failed(err):
    """Whether wine's own launcher, not the program, reported a failure."""
    return "ShellExecuteEx failed" in err or "could not be started" in err


def wine_faulted(err):
    """Whether wine reported a fault of its own (on a loaded machine it now
    and then faults at a process's start or exit, at an address outside
    the program: "wine: Unhandled page fault on read access to ...")."""
    return "wine: Unhandled " in err


def check_case(case, opts, work, images, vxipnp):
    """Returns a list of failure descriptions (empty when the case passes)."""
    name = case["name"]
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}
    env["QDA7720_SIM_CONFIG"] = os.path.join(opts.suite, "racks", case["rack"])
    env["QDA7720_SIM_STATE"] = os.path.join(work, name + ".state")
    if opts.wine_runner:
        for var in ("WINEPREFIX", "WINEDEBUG", "WINESERVER", "DISPLAY", "HOME"):
            if var in os.environ:
                env[var] = os.environ[var]
        opts.wine_runner.set_root(
            opts.wine_runner.windows_path(vxipnp) if case.get("vxipnp", True) else None)
    elif case.get("vxipnp", True):
        env["VXIPNPPATH"] = vxipnp
    env.update(case.get("env", {}))

    steps = case.get("steps", [case])
    failures = []
    for n, step in enumerate(steps, 1):
        stem = name if "steps" not in case else "%s.%d" % (name, n)
        out, err, status = run_step(opts.romprog, step, env, work, images, vxipnp,
                                    opts.wine_runner)
        # wine itself now and then fails to start a program on a loaded
        # machine ("ShellExecuteEx failed"); romprog never ran then, so the
        # step is started again rather than counted against romprog.
        # A fault wine reports is retried the same way: the retry's texts and
        # status are compared in full, so a step that crashes every time, or that
        # had already changed the module's state, still fails.
        for _ in range(2):
            if not (opts.wine_runner and (wine_start_failed(err) or wine_faulted(err))):
                break
            why = "could not start" if wine_start_failed(err) else "reported a fault running"
            sys.stderr.write("%s: wine %s the program; starting it again\n" % (stem, why))
            out, err, status = run_step(opts.romprog, step, env, work, images, vxipnp,
                                        opts.wine_runner)
        expected_status = step["status"] & 0xFF
        streams = [(".stderr", err)] if out is None else [(".stdout", out), (".stderr", err)]
        if opts.write_expected:
            for suffix, text in streams:
                with open(os.path.join(opts.suite, "expected", stem + suffix), "wb") as f:
                    f.write(text.replace(images, "{images}").replace(vxipnp, "{vxipnp}")
                            .replace(install_prefix(opts.romprog) + "/share/", "{prefix}/share/")
                            .encode("latin-1"))
        for suffix, actual in streams:
            path = os.path.join(opts.suite, "expected", stem + suffix)
            expected = read_expected(path)
            if opts.wine_runner:
                expected = windows_form(expected, opts, vxipnp)
            expected = substitute(expected, images, vxipnp, install_prefix(opts.romprog))
            if actual != expected:
                failures.append(show_difference(stem + suffix, expected, actual))
        if status != expected_status:
            failures.append("%s: exit status %s, expected %d\n" % (stem, status, expected_status))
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
    parser.add_argument("--wine", help="run a Windows romprog.exe (and mksrcrom.exe) with this wine")
    opts = parser.parse_args()
    opts.wine_runner = Wine(opts.wine) if opts.wine else None
    opts.romprog = os.path.abspath(opts.romprog)
    if opts.wine_runner and opts.write_expected:
        parser.error("--write-expected writes the Linux form; run it without --wine")

    with open(os.path.join(opts.suite, "cases.json")) as f:
        cases = json.load(f)
    if opts.only:
        cases = [c for c in cases if c["name"] == opts.only]
    skipped = 0
    if opts.wine_runner:
        kept = [c for c in cases if not posix_only(c)]
        skipped = len(cases) - len(kept)
        cases = kept

    passed = failed = 0
    work = tempfile.mkdtemp(prefix="romprog_e2e_")
    try:
        images, vxipnp = make_images(work, opts.mksrcrom, opts.sample_image, opts.wine_runner)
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
        if opts.wine_runner:
            opts.wine_runner.set_root(None)
        shutil.rmtree(work, ignore_errors=True)
    print("%d passed, %d failed" % (passed, failed)
          + (", %d skipped (POSIX only)" % skipped if skipped else ""))
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
