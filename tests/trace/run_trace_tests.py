#!/usr/bin/env python3
"""The tracing driver library on Linux, end to end: programs run with the
tracer first on the library path (LD_LIBRARY_PATH=bin/trace), the trace read
back as JSON and by qdatrace and qda7720_trace.

    run_trace_tests.py --bin BUILD/bin --threads PROGRAM --octave OCTAVE --source SRC CASE
"""
import argparse
import json
import os
import re
import stat
import subprocess
import sys
import tempfile

ARGS = None
TMP = None


def run(cmd, trace=None, extra_env=None, traced=True, check=True):
    env = dict(os.environ)
    env.pop("QDA7720_TRACE", None)
    env.pop("QDA7720_TRACE_ARRAY_MAX", None)
    env.pop("QDA7720_TRACE_DRIVER", None)
    env["QDA7720_SIM_CONFIG"] = ""
    env["QDA7720_SIM_STATE"] = ""
    if traced:
        env["LD_LIBRARY_PATH"] = os.path.join(ARGS.bin, "trace")
    if trace is not None:
        env["QDA7720_TRACE"] = trace
    env.update(extra_env or {})
    p = subprocess.run(cmd, env=env, capture_output=True, text=True, errors="replace", timeout=600)
    if check and p.returncode != 0:
        fail(f"{cmd[0]} ended with {p.returncode}:\n{p.stdout}\n{p.stderr}")
    return p


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def expect(condition, message):
    if not condition:
        fail(message)


def read_trace(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    expect(text.endswith("\n"), f"{path} does not end with a whole line")
    calls = []
    for n, line in enumerate(text.splitlines(), 1):
        try:
            call = json.loads(line)
        except ValueError as e:
            fail(f"{path} line {n} is not JSON ({e}): {line[:200]}")
        for key, kind in (("time", (int, float)), ("thread", int), ("command", str), ("inputs", dict),
                          ("outputs", dict), ("status", int), ("duration_us", (int, float))):
            expect(isinstance(call.get(key), kind), f"{path} line {n}: {key} missing or of the wrong type")
        calls.append(call)
    return calls


def octave(code, trace=None, extra_env=None, traced=True):
    return run([ARGS.octave, "--no-gui", "--norc", "--no-history", "--no-window-system", "--path", ARGS.bin,
                "--eval", code], trace, extra_env, traced)


def romprog(trace=None, extra_env=None, traced=True):
    return run([os.path.join(ARGS.bin, "romprog"), "-f", os.path.join(ARGS.bin, "srcrom.bin")], trace, extra_env,
               traced, check=False)


def qdatrace(*args, extra_env=None):
    return run([os.path.join(ARGS.bin, "qdatrace")] + list(args), None, extra_env, traced=False, check=False)


def case_demo():
    """The demo under the tracer: the same output as without it, one line per
    call of the plug-in into the driver (counted by Octave's profiler), every
    line with its status; the trace replays with no divergence; Octave's
    summary is qdatrace's."""
    demo = os.path.join(ARGS.source, "examples", "qda7720_demo.m")
    env = {"QDA7720_BIN": ARGS.bin, "QDA7720_DEMO_PNG": os.path.join(TMP, "demo.png")}
    plain = octave(f"run('{demo}')", extra_env=env, traced=False)
    trace = os.path.join(TMP, "demo.jsonl")
    counted = octave(f"profile on; run('{demo}'); profile off; t = profile('info').FunctionTable; "
                     "fprintf('driver calls: %d\\n', sum([t(strcmp({t.FunctionName}, 'qda7720')).NumCalls]));",
                     trace, env)
    out = counted.stdout.split("driver calls:")[0]
    expect(out == plain.stdout, f"the demo prints otherwise under the tracer:\n{out}\n---\n{plain.stdout}")
    calls_made = int(re.search(r"driver calls: (\d+)", counted.stdout).group(1))
    calls = read_trace(trace)
    expect(len(calls) == calls_made, f"{calls_made} calls of the plug-in, {len(calls)} lines in the trace")
    commands = [c["command"] for c in calls]
    for command in ("init", "createChannelGroup", "setSpan", "readFloat64Data", "srcGetRev", "close"):
        expect(command in commands, f"{command} missing from the demo's trace")
    expect(all(c["status"] == 0 for c in calls if c["command"] != "error_message"), "a demo call failed")
    read = next(c for c in calls if c["command"] == "readFloat64Data")
    expect(read["outputs"]["data"]["length"] == read["inputs"]["count"] and
           len(read["outputs"]["data"]["values"]) == 16, "readFloat64Data's data not as length and 16 values")
    replay = qdatrace("replay", trace)
    expect(replay.returncode == 0 and "no divergence" in replay.stdout,
           f"the demo's trace diverges on replay:\n{replay.stdout}{replay.stderr}")
    summary = qdatrace("summary", trace)
    expect(summary.returncode == 0, summary.stderr)
    expect(f"{len(calls)} calls," in summary.stdout, summary.stdout)
    mine = octave(f"qda7720_trace('{trace}')", traced=False)
    expect(mine.stdout == summary.stdout,
           f"qda7720_trace's summary differs from qdatrace's:\n{mine.stdout}\n---\n{summary.stdout}")


def case_failing():
    """A refused setting and a fault from a rack file: each with its status in
    the trace and its text in both summaries; the replay on the same rack
    agrees, on another rack it names the line."""
    rack = os.path.join(TMP, "rack.ini")
    with open(rack, "w") as f:
        f.write("[fault span]\ncommand = setSpan\nstatus = 0xBFFC091E\n")
    trace = os.path.join(TMP, "failing.jsonl")
    p = octave("[s, h] = qda7720('init', 'VXI0::8::INSTR', 1, 1);"
               "s1 = qda7720('setRange', h, 1, 100); [~, t1] = qda7720('error_message', h, s1);"
               "s2 = qda7720('setSpan', h, 1, 5000); [~, t2] = qda7720('error_message', h, s2);"
               "s = qda7720('close', h);"
               "printf('%d|%s\\n%d|%s\\n', s1, t1, s2, t2);", trace, {"QDA7720_SIM_CONFIG": rack})
    lines = p.stdout.strip().splitlines()[-2:]
    (s1, t1), (s2, t2) = [l.split("|", 1) for l in lines]
    expect(int(s1) == -1074001662 and int(s2) == -1074001634, f"unexpected statuses {s1}, {s2}")
    calls = read_trace(trace)
    expect([c["command"] for c in calls] ==
           ["init", "setRange", "error_message", "setSpan", "error_message", "close"],
           f"unexpected calls {[c['command'] for c in calls]}")
    expect(calls[1]["status"] == int(s1) and calls[1]["inputs"]["value"] == 100, "setRange's line")
    expect(calls[3]["status"] == int(s2), "setSpan's line")
    summary = qdatrace("summary", trace).stdout
    for line, command, status, text in ((2, "setRange", s1, t1), (4, "setSpan", s2, t2)):
        want = f"line {line}: {command} returned {status} (0x{int(status) & 0xFFFFFFFF:08X}): {text}"
        expect(want in summary, f"summary lacks '{want}':\n{summary}")
    mine = octave(f"qda7720_trace('{trace}')", traced=False).stdout
    expect(mine == summary, f"qda7720_trace's summary differs:\n{mine}\n---\n{summary}")
    c = octave(f"c = qda7720_trace('{trace}'); printf('%s %d %g\\n', c(2).command, c(2).status, c(2).inputs.value);",
               traced=False).stdout
    expect(c.strip() == f"setRange {s1} 100", f"qda7720_trace's struct array: {c}")
    same = qdatrace("replay", trace, extra_env={"QDA7720_SIM_CONFIG": rack})
    expect(same.returncode == 0, f"replay on the same rack diverges:\n{same.stdout}")
    other = qdatrace("replay", trace)
    expect(other.returncode == 1 and
           other.stdout.startswith(f"line 4: setSpan: status: traced {s2}, replayed 0"),
           f"replay on another rack:\n{other.stdout}")


def case_romprog():
    """romprog's check mode under the tracer: the same output and exit
    status, its driver calls in order; it replays with every value traced,
    and names the truncated image otherwise."""
    plain = romprog(traced=False)
    trace = os.path.join(TMP, "romprog.jsonl")
    traced = romprog(trace, {"QDA7720_TRACE_ARRAY_MAX": "all"})
    expect((traced.stdout, traced.returncode) == (plain.stdout, plain.returncode),
           f"romprog differs under the tracer:\n{traced.stdout}")
    calls = read_trace(trace)
    expect([c["command"] for c in calls] == ["init", "getHWConfig", "createChannelGroup", "setActive",
                                             "setSrcBufferInit", "srcGetRev", "srcGetRev", "srcGetFwrev"],
           f"romprog's calls: {[c['command'] for c in calls]}")
    image = calls[-1]["inputs"]["image"]
    expect(image["length"] == len(image["values"]) == os.path.getsize(os.path.join(ARGS.bin, "srcrom.bin")) // 4,
           "srcGetFwrev's image not traced whole with QDA7720_TRACE_ARRAY_MAX=all")
    expect(calls[5]["outputs"]["hardwareDate"] == "03/15/1999", "srcGetRev's text output")
    replay = qdatrace("replay", trace)
    expect(replay.returncode == 0, f"romprog's trace diverges:\n{replay.stdout}")
    short = os.path.join(TMP, "romprog4.jsonl")
    romprog(short, {"QDA7720_TRACE_ARRAY_MAX": "4"})
    calls = read_trace(short)
    expect(calls[1]["outputs"]["records"] == {"length": 27, "values": calls[1]["outputs"]["records"]["values"]} and
           len(calls[1]["outputs"]["records"]["values"]) == 4, "QDA7720_TRACE_ARRAY_MAX=4 not kept")
    replay = qdatrace("replay", short)
    expect(replay.returncode == 1 and "line 8: srcGetFwrev" in replay.stdout and
           "QDA7720_TRACE_ARRAY_MAX=all" in replay.stdout, f"replay of a truncated image:\n{replay.stdout}")


def case_unopenable():
    """A trace file in a folder that does not exist: one warning, the calls
    go on unchanged; a trace file is its owner's only, even one that was
    there before."""
    plain = romprog(traced=False)
    missing = os.path.join(TMP, "no", "such", "folder", "t.jsonl")
    p = romprog(missing)
    expect((p.stdout, p.returncode) == (plain.stdout, plain.returncode), "romprog differs without its trace file")
    warnings = [l for l in p.stderr.splitlines() if l]
    expect(len(warnings) == 1 and "cannot open the trace file" in warnings[0] and missing in warnings[0],
           f"expected one warning, got:\n{p.stderr}")
    expect(not os.path.exists(missing), "a trace file appeared")
    old = os.path.join(TMP, "old.jsonl")
    with open(old, "w") as f:
        f.write("not a trace\n")
    os.chmod(old, 0o644)
    romprog(old)
    expect(stat.S_IMODE(os.stat(old).st_mode) == 0o600, f"mode {oct(os.stat(old).st_mode)}")
    expect(read_trace(old)[0]["command"] == "init", "the old file's content was kept")
    fresh = os.path.join(TMP, "fresh.jsonl")
    romprog(fresh)
    expect(stat.S_IMODE(os.stat(fresh).st_mode) == 0o600, f"mode {oct(os.stat(fresh).st_mode)}")


def case_no_driver():
    """No real driver to forward to: one warning naming it, and every call
    fails with the library-not-found status instead of crashing."""
    trace = os.path.join(TMP, "nodriver.jsonl")
    p = romprog(trace, {"QDA7720_TRACE_DRIVER": os.path.join(TMP, "missing.so")})
    expect(p.returncode != 0 and "-1073807202" in p.stdout, f"romprog without a driver:\n{p.stdout}")
    expect("cannot load the driver" in p.stderr, p.stderr)
    expect(read_trace(trace)[0]["status"] == -1073807202, "the failed call's status")


def case_threads():
    """Two threads calling at once: every line whole, each thread's calls
    with its own values; a call as a thread ends and one at the program's
    exit traced like any other."""
    trace = os.path.join(TMP, "threads.jsonl")
    run([ARGS.threads], trace)
    calls = read_trace(trace)
    per = {}
    for c in calls:
        per.setdefault(c["thread"], []).append(c)
    workers = [t for t in per if t != calls[0]["thread"]]
    expect(len(workers) == 2, f"threads {sorted(per)}")
    for t in workers:
        spans = {c["inputs"]["value"] for c in per[t] if c["command"] == "setRange"}
        reads = {c["outputs"]["value"] for c in per[t] if c["command"] == "getRange"}
        expect(len(per[t]) == 2 + 2 * 400 and len(spans) == 1 and spans == reads,
               f"thread {t}: {len(per[t])} calls, spans {spans}, read {reads}")
        expect(per[t][-1]["command"] == "getRange" and per[t][-1]["status"] == 0,
               f"thread {t}: the call as it ended is not traced: {per[t][-1]}")
    expect(calls[-1]["command"] == "close" and calls[-1]["thread"] == calls[0]["thread"] and
           calls[-1]["status"] == 0, f"the close at exit is not the last line: {calls[-1]}")
    expect(qdatrace("replay", trace).returncode == 0, "the two threads' trace diverges on replay")


def main():
    global ARGS, TMP
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--threads", required=True)
    parser.add_argument("--octave", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("case")
    ARGS = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        TMP = tmp
        globals()["case_" + ARGS.case]()
    print("PASS", ARGS.case)


if __name__ == "__main__":
    main()
