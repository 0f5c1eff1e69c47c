#!/usr/bin/env python3
"""Plants one-line faults, one at a time, and tells which the test suites catch.

Usage: scripts/plant-faults.py [--list FILE] [--only ID[,ID...]] [--rev REV]
                               [--scratch DIR] [--jobs N] [--no-baseline]
                               [--timeout S] [--check]

Run on demand (the test command does not run it). It never touches the
source tree: it checks HEAD (or --rev) out into a scratch git worktree
(build-faults/tree unless --scratch says otherwise; updated in place on later
runs, so the build there stays incremental), configures and builds it once
in build-faults/tree/build, then for each fault of the list:

  - finds the fault's line in its file (the whole line, leading and trailing
    blanks aside); a line found nowhere is STALE, found more than once
    AMBIGUOUS: neither is caught;
  - puts the faulty line in its place (keeping the indentation), rebuilds
    incrementally, runs the fault's suites (its `tests:` CTest arguments,
    the whole suite without them) with -j N;
  - CAUGHT when a test fails, MISSED when all pass, NO-BUILD when the
    faulty tree does not build; then puts the line back.

Before the faults the suites of the whole list run once on the unchanged
tree (--no-baseline skips it): a test that already fails would make every
fault look caught, so the run stops then.

The list (scripts/faults.txt): records separated by blank lines, each a set
of "key: value" lines:

  id:        a short name
  file:      the source file, from the top of the tree
  line:      the line's exact text
  fault:     the faulty line that replaces it
  breaks:    what the fault breaks
  tests:     optional CTest arguments choosing the suites (-L 'unit|octave');
             several runs separated by " ; " (a fault is caught when any fails)
  harmless:  optional: why the fault changes no behaviour, and which check
             would catch it elsewhere; a missed fault with this note is
             reported as explained

Lines starting with "#" are comments. Only committed changes are seen: the
scratch tree is HEAD. --check only tells, for the source tree as it is, which
faults' lines are found (no build, no tests).
"""

import argparse
import os
import re
import shlex
import subprocess
import sys
import time

KEYS = ("id", "file", "line", "fault", "breaks", "tests", "harmless")
REQUIRED = ("id", "file", "line", "fault", "breaks")


def parse_list(path):
    faults, record, number = [], {}, 0

    def finish():
        if not record:
            return
        missing = [k for k in REQUIRED if k not in record]
        if missing:
            sys.exit("%s: fault ending at line %d lacks %s" % (path, number, ", ".join(missing)))
        if any(f["id"] == record["id"] for f in faults):
            sys.exit("%s: fault id %s used twice" % (path, record["id"]))
        faults.append(dict(record))
        record.clear()

    with open(path, encoding="utf-8") as f:
        for number, text in enumerate(f, 1):
            text = text.rstrip("\n")
            if text.startswith("#"):
                continue
            if not text.strip():
                finish()
                continue
            key, sep, value = text.partition(":")
            key = key.strip()
            if not sep or key not in KEYS:
                sys.exit("%s:%d: expected one of %s followed by ':'" % (path, number, ", ".join(KEYS)))
            if key in record:
                sys.exit("%s:%d: %s given twice" % (path, number, key))
            record[key] = value[1:] if value.startswith(" ") else value
    finish()
    return faults


def run(command, cwd=None, env=None, log=None):
    """Runs a command; its output goes to log (a file) or is returned."""
    if log is not None:
        return subprocess.run(command, cwd=cwd, env=env, stdout=log, stderr=subprocess.STDOUT).returncode
    return subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, errors="replace")


def git(*args, cwd):
    r = subprocess.run(["git"] + list(args), cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        sys.exit("git %s: %s" % (" ".join(args), r.stderr.strip()))
    return r.stdout.strip()


def prepare_tree(source, tree, rev):
    """The scratch worktree at rev (HEAD) of the source tree, with no fault left."""
    head = git("rev-parse", rev, cwd=source)
    if not os.path.isdir(os.path.join(tree, ".git")) and not os.path.isfile(os.path.join(tree, ".git")):
        os.makedirs(os.path.dirname(tree), exist_ok=True)
        git("worktree", "add", "--detach", tree, head, cwd=source)
    else:
        git("checkout", "--detach", "-f", head, cwd=tree)
    return head


def configure(tree, build_dir, env, log):
    """(Re)configures: test files found by globbing appear only then."""
    command = ["cmake", "-S", tree, "-B", build_dir]
    if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        command += ["-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache",
                    "-DCMAKE_C_COMPILER_LAUNCHER=ccache"]
    return run(command, env=env, log=log) == 0


def build(tree, build_dir, jobs, env, log):
    return run(["cmake", "--build", build_dir, "-j%d" % jobs], env=env, log=log) == 0


def ctest(build_dir, args, jobs, timeout, env):
    """Runs the chosen suites; returns (passed, names of failed tests)."""
    r = run(["ctest", "--test-dir", build_dir, "-j%d" % jobs, "--timeout", str(timeout)] + args, env=env)
    failed = re.findall(r"^\s*\d+ - (\S+) \(", r.stdout, re.M)
    if r.returncode == 0:
        return True, [], r.stdout
    if "No tests were found" in r.stdout:
        return False, ["(no test matches %s)" % " ".join(args)], r.stdout
    return False, failed or ["(ctest failed)"], r.stdout


def selections(fault):
    """The CTest argument lists of a fault: one run each."""
    text = fault.get("tests", "")
    return [shlex.split(part) for part in text.split(" ; ")] if text.strip() else [[]]


def find_line(text, fault):
    want = fault["line"].strip()
    return [i for i, l in enumerate(text.splitlines(True)) if l.strip() == want]


def plant(path, fault):
    """Replaces the fault's line; returns the original bytes, or a reason."""
    with open(path, encoding="utf-8", newline="") as f:
        original = f.read()
    lines = original.splitlines(True)
    hits = find_line(original, fault)
    if not hits:
        return None, "STALE"
    if len(hits) > 1:
        return None, "AMBIGUOUS (%d lines)" % len(hits)
    i = hits[0]
    old = lines[i]
    indent = old[:len(old) - len(old.lstrip())]
    ending = old[len(old.rstrip("\r\n")):]
    lines[i] = indent + fault["fault"].strip() + ending
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write("".join(lines))
    return original, None


def restore(path, original):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(original)


def main():
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--list", default=os.path.join(source, "scripts", "faults.txt"))
    parser.add_argument("--only", help="comma-separated fault ids")
    parser.add_argument("--scratch", default=os.path.join(source, "build-faults", "tree"))
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--timeout", type=int, default=600, help="seconds per test")
    parser.add_argument("--no-baseline", action="store_true")
    parser.add_argument("--rev", default="HEAD", help="the revision to plant the faults in")
    parser.add_argument("--check", action="store_true", help="only look for the lines in the source tree")
    opts = parser.parse_args()

    faults = parse_list(opts.list)
    if opts.only:
        chosen = opts.only.split(",")
        unknown = [c for c in chosen if not any(f["id"] == c for f in faults)]
        if unknown:
            sys.exit("no fault named %s" % ", ".join(unknown))
        faults = [f for f in faults if f["id"] in chosen]

    if opts.check:
        bad = 0
        for fault in faults:
            path = os.path.join(source, fault["file"])
            hits = find_line(open(path, encoding="utf-8").read(), fault) if os.path.exists(path) else []
            if len(hits) != 1:
                bad += 1
                print("%-10s %s (%s)" % ("STALE" if not hits else "AMBIGUOUS", fault["id"], fault["file"]))
        print("%d of %d faults found once each" % (len(faults) - bad, len(faults)))
        return 1 if bad else 0

    tree = os.path.abspath(opts.scratch)
    build_dir = os.path.join(tree, "build")
    head = prepare_tree(source, tree, opts.rev)
    env = dict(os.environ, CCACHE_BASEDIR=tree)
    log_path = os.path.join(os.path.dirname(tree), "build.log")
    print("scratch tree %s at %s; build log %s" % (tree, head[:12], log_path), flush=True)
    with open(log_path, "w") as log:
        if not configure(tree, build_dir, env, log) or not build(tree, build_dir, opts.jobs, env, log):
            sys.exit("the unchanged tree does not build: see %s" % log_path)

    if not opts.no_baseline:
        chosen = {tuple(sel) for f in faults for sel in selections(f)}
        for sel in sorted(chosen):
            ok, failed, _ = ctest(build_dir, list(sel), opts.jobs, opts.timeout, env)
            if not ok:
                sys.exit("the unchanged tree fails %s (%s): fix that first" %
                         (" ".join(sel) or "the suites", ", ".join(failed)))

    results = []
    for n, fault in enumerate(faults, 1):
        start = time.time()
        path = os.path.join(tree, fault["file"])
        failed = []
        if not os.path.exists(path):
            status = "STALE"
        else:
            original, reason = plant(path, fault)
            if reason:
                status = reason
            else:
                try:
                    with open(log_path, "a") as log:
                        log.write("\n==== %s\n" % fault["id"])
                        log.flush()
                        built = build(tree, build_dir, opts.jobs, env, log)
                    if not built:
                        status = "NO-BUILD"
                    else:
                        ok = True
                        for sel in selections(fault):
                            passed, failed_here, _ = ctest(build_dir, sel, opts.jobs, opts.timeout, env)
                            ok = ok and passed
                            failed += failed_here
                            if not passed:
                                break  # caught: the other suites need not run
                        status = "MISSED" if ok else "CAUGHT"
                        if ok and fault.get("harmless"):
                            status = "MISSED (explained)"
                finally:
                    restore(path, original)
        results.append((fault, status, failed))
        detail = (": " + ", ".join(failed[:4]) + (" ..." if len(failed) > 4 else "")) if failed else ""
        print("[%2d/%d] %-18s %-28s %4.0fs  %s%s" % (n, len(faults), status, fault["id"], time.time() - start,
                                                    fault["breaks"], detail), flush=True)

    # The scratch tree is left as HEAD; rebuild it so the next run starts clean.
    with open(log_path, "a") as log:
        build(tree, build_dir, opts.jobs, env, log)

    count = lambda *names: sum(1 for _, s, _ in results if s.split(" ")[0] in names)
    caught = count("CAUGHT")
    missed = [(f, s) for f, s, _ in results if s.startswith("MISSED")]
    print("\ncaught %d, missed %d (%d explained), stale %d, no-build %d, of %d faults" %
          (caught, len(missed), sum(1 for f, s in missed if "explained" in s), count("STALE", "AMBIGUOUS"),
           count("NO-BUILD"), len(results)))
    for f, s in missed:
        print("  missed %s (%s): %s" % (f["id"], f["file"], f.get("harmless", f["breaks"])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
