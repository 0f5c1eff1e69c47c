#!/usr/bin/env bash
# Checks what users install, from a finished build (default build/):
# - `cmake --install` into a scratch prefix: the expected files and nothing
#   of the tests or benchmarks, RUNPATHs relative to $ORIGIN only, the demo
#   run by octave-cli with only the prefix's plug-in folder on its path,
#   romprog with the installed sample image, its default without VXIPNPPATH,
#   the Python package imported from beside the driver and its demo run;
#   the tracer and qdatrace: romprog in check mode with the installed tracer
#   first on the library path prints the same, its calls in the trace;
# - the Octave package: built, installed with pkg into a scratch package
#   prefix (never the user's own), loaded in a fresh octave-cli, where the
#   plug-in, its help, the checked calls (their tests) and romprog answer.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
build=$(cd "${1:-build}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }
octave() { HOME=$scratch/home octave-cli --no-gui --norc --no-history --no-window-system "$@"; }
mkdir -p "$scratch/home" "$scratch/run"
unset QDA7720_BIN QDA7720_SIM_CONFIG QDA7720_SIM_STATE VXIPNPPATH QDA7720_TRACE QDA7720_TRACE_DRIVER \
      QDA7720_TRACE_ARRAY_MAX

echo "== cmake --install into a scratch prefix"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
mexdir=$prefix/lib/qda7720
for f in "$mexdir/qda7720.mex" "$mexdir/qda7720.m" "$mexdir/qda7720_commands.m" "$mexdir/qda7720_constants.m" \
         "$mexdir/qda7720_call.m" "$mexdir/qda7720_open.m" "$mexdir/qda7720_last_failure.m" \
         "$mexdir/private/qda7720_driver_statuses.m" "$mexdir/libqda7720_32.so" \
         "$prefix/bin/romprog" "$prefix/bin/mksrcrom" "$prefix/share/qda7720/srcrom.bin" \
         "$prefix/share/doc/qda7720/README.md" "$prefix/share/doc/qda7720/examples/qda7720_demo.m" \
         "$mexdir/qda7720/__init__.py" "$mexdir/qda7720/_rows.py" "$mexdir/qda7720/__init__.pyi" \
         "$prefix/share/doc/qda7720/examples/qda7720_demo.py" "$mexdir/trace/libqda7720_32.so" \
         "$prefix/bin/qdatrace"; do
  [ -f "$f" ] || fail "not installed: ${f#"$prefix"/}"
done
stray=$(find "$prefix" -iname '*test*' -o -iname '*bench*' -o -name 'minimal_read*' -o -name '*fuzz*')
[ -z "$stray" ] || fail "test or benchmark files installed: $stray"
for f in "$mexdir/qda7720.mex" "$mexdir/libqda7720_32.so" "$prefix/bin/romprog" "$prefix/bin/mksrcrom" \
         "$mexdir/trace/libqda7720_32.so" "$prefix/bin/qdatrace"; do
  runpath=$(readelf -d "$f" | sed -n 's/.*R\(UN\)\{0,1\}PATH.*\[\(.*\)\]/\2/p')
  IFS=: read -r -a entries <<< "$runpath"
  for e in "${entries[@]}"; do
    case "$e" in '$ORIGIN'|'$ORIGIN/'*) ;; *) fail "absolute RUNPATH entry in ${f#"$prefix"/}: $e" ;; esac
  done
done
(cd "$scratch/run" && QDA7720_DEMO_PNG=$scratch/run/demo.png \
   octave --path "$mexdir" "$prefix/share/doc/qda7720/examples/qda7720_demo.m")
[ -s "$scratch/run/demo.png" ] || fail "the installed demo wrote no picture"
"$prefix/bin/romprog" -f "$prefix/share/qda7720/srcrom.bin" | grep -q "New source firmware id: 7720a102" \
  || fail "installed romprog did not read the installed sample image"
# Without VXIPNPPATH and -f, the image installed beside it is the default.
out=$(cd "$scratch/run" && env -u VXIPNPPATH "$prefix/bin/romprog") \
  || fail "installed romprog without VXIPNPPATH or -f failed"
grep -qx "    $prefix/share/qda7720/srcrom.bin" <<< "$out" \
  || fail "installed romprog did not default to its installed image: $out"

# The installed tracer first on the library path: installed romprog's check
# mode prints the same as untraced, through the tracer to the installed
# simulated module in the folder above it, and its eight calls are in a
# trace only its owner reads, which the installed qdatrace replays (every
# array value kept: the firmware image is one).
image=$prefix/share/qda7720/srcrom.bin
plain=$(cd "$scratch/run" && "$prefix/bin/romprog" -f "$image") || fail "installed romprog -f failed"
trace=$scratch/run/romprog.jsonl
traced=$(cd "$scratch/run" && LD_LIBRARY_PATH="$mexdir/trace" QDA7720_TRACE="$trace" QDA7720_TRACE_ARRAY_MAX=all \
         "$prefix/bin/romprog" -f "$image") || fail "installed romprog -f failed under the installed tracer"
[ "$plain" = "$traced" ] || fail "installed romprog prints otherwise under the installed tracer"
[ -s "$trace" ] || fail "installed romprog under the installed tracer wrote no trace"
[ "$(stat -c %a "$trace")" = 600 ] || fail "the trace is not readable by its owner only: $(stat -c %a "$trace")"
[ "$(wc -l < "$trace")" = 8 ] && [ "$(grep -c '"status":0,' "$trace")" = 8 ] &&
  head -n 1 "$trace" | grep -q '"command":"init"' \
  || fail "the trace of installed romprog is not the 8 calls of check mode: $(cut -c1-120 "$trace")"
out=$("$prefix/bin/qdatrace" summary "$trace") && grep -q '^8 calls,' <<< "$out" \
  || fail "installed qdatrace summary did not read the trace: $out"
out=$("$prefix/bin/qdatrace" replay "$trace") && grep -q 'no divergence' <<< "$out" \
  || fail "installed qdatrace replay diverged: $out"

# The installed README speaks of the installed paths, and its examples and
# those of the installed help run as printed with nothing of the build.
readme=$prefix/share/doc/qda7720/README.md
! grep -q 'addpath build/bin' "$readme" || fail "the installed README still says addpath build/bin"
grep -q "addpath $mexdir" "$readme" || fail "the installed README does not name $mexdir"
grep -q 'MIT License' "$prefix/share/doc/qda7720/COPYING" || fail "COPYING not installed with the MIT licence"
(cd "$scratch/run" && octave --path "$src/tests/toolbox" --path "$mexdir" --eval \
   "run_doc_examples('$readme', {'qda7720', 'qda7720_call', 'qda7720_open', 'qda7720_last_failure'})" >/dev/null) \
  || fail "an example of the installed README or help did not run as printed"
# The Python package beside the driver finds it there (no QDA7720_DRIVER);
# Debian's interpreter has numpy and matplotlib.
(cd "$scratch/run" && env -u QDA7720_DRIVER PYTHONPATH="$mexdir" MPLCONFIGDIR="$scratch/run" /usr/bin/python3 -B -c "
import qda7720
assert qda7720.__file__ == '$mexdir/qda7720/__init__.py', qda7720.__file__
assert qda7720.driver_path == '$mexdir/libqda7720_32.so', qda7720.driver_path
with qda7720.open('VXI0::8::INSTR') as s:
    s.setSpan(1, 5000)
    assert s.getSpan(1) == 5000
") || fail "the installed Python package did not work"
(cd "$scratch/run" && env -u QDA7720_DRIVER PYTHONPATH="$mexdir" MPLCONFIGDIR="$scratch/run" \
   QDA7720_DEMO_PNG=$scratch/run/demo_py.png /usr/bin/python3 -B "$prefix/share/doc/qda7720/examples/qda7720_demo.py")
[ -s "$scratch/run/demo_py.png" ] || fail "the installed Python demo wrote no picture"

echo "== Octave package: pkg install into a scratch package prefix"
cmake --build "$build" --target octave_package >/dev/null
tarball=$(ls "$build"/qda7720-*.tar.gz)
pkgsetup="pkg prefix $scratch/pkg $scratch/pkg; pkg local_list $scratch/octave_packages; pkg global_list $scratch/global_packages;"
octave --eval "$pkgsetup pkg install -local $tarball"
[ -z "$(ls -A "$scratch/home")" ] || fail "pkg wrote into HOME: $(ls -A "$scratch/home")"
tar -xzOf "$tarball" --wildcards '*/DESCRIPTION' | grep -q '^License: MIT' || fail "the package's DESCRIPTION names no MIT licence"
tar -xzOf "$tarball" --wildcards '*/COPYING' | grep -q 'MIT License' || fail "the package's COPYING is not the MIT licence"
(cd "$scratch/run" && octave --eval "$pkgsetup pkg load qda7720;
  dir = pkg('list', 'qda7720'){1}.dir;
  assert(strncmp(which('qda7720'), '$scratch/pkg', numel('$scratch/pkg')));
  assert(exist('qda7720', 'file'), 3);
  assert(! isempty(strfind(evalc('help qda7720'), 'setSpan')));
  h = qda7720_call('init', 'VXI0::8::INSTR', 1, 1);
  qda7720_call('setSpan', h, 1, 5000);
  assert(qda7720_call('getSpan', h, 1), 5000);
  qda7720_call('close', h);
  assert(! isempty(strfind(evalc('help qda7720_call'), 'qda7720:driverOutOfRange')));
  assert(qda7720_commands('getSpan').outputs, {'status', 'value'});
  assert(qda7720_constants('SPAN_MAX').value, qda7720('-constant', 'SPAN_MAX'));
  romprog = file_in_path(EXEC_PATH, 'romprog');
  assert(strncmp(romprog, dir, numel(dir)));
  [st, out] = system(['romprog -f ' fullfile(dir, 'srcrom.bin')]);
  assert(st, 0);
  assert(! isempty(strfind(out, 'New source firmware id: 7720a102')));
  [st, out] = system('romprog');
  assert(st, 0);
  assert(! isempty(strfind(out, fullfile(dir, 'share', 'qda7720', 'srcrom.bin'))));
  [n, total] = test('qda7720_call', 'quiet', stdout);
  [n2, total2] = test('qda7720_open', 'quiet', stdout);
  exit(double(n != total || n2 != total2 || total == 0 || total2 == 0));")

echo "== the README's package example, as printed"
mkdir -p "$scratch/readme/build" "$scratch/pkg2"
ln -s "$tarball" "$scratch/readme/build/"
(cd "$scratch/readme" && octave --path "$src/tests/toolbox" --eval \
   "pkg prefix $scratch/pkg2 $scratch/pkg2; pkg local_list $scratch/pkg2/local_list; pkg global_list $scratch/pkg2/global_list;
    run_doc_examples('$src/README.md', {}, 'package')") >/dev/null \
  || fail "the README's package example did not run as printed"
echo "check-install: install and package OK"
