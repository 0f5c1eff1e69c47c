#!/usr/bin/env bash
# The Windows check: installs MinGW-w64 and wine when missing, cross-builds
# the driver library, romprog, the plug-in (against the MEX test host) and
# the Windows tests for 32-bit Windows (compiler in the win32 thread model)
# and 64-bit Windows (posix thread model), and runs under wine:
#   - the export and import tables of the DLL, the plug-in and romprog;
#   - romprog's end-to-end suite against romprog.exe;
#   - the registry cases of the default firmware file;
#   - the plug-in loaded into the MEX test host, calling the driver library;
#   - romprog's unit tests (64-bit; GoogleTest needs the posix model's C++
#     threads).
# The 32-bit build, the real target, is optimised as a release; the 64-bit
# one is built without optimisation to keep the check short. The gateway's
# unit tests build for Windows too (target gateway_unit_tests) but are left to
# the Linux run, where they test the same code. Build trees and the wine
# prefix live in build-windows/.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
out=$src/build-windows
jobs=$(nproc 2>/dev/null || echo 2)

now() { date +%s.%N; }
elapsed() { python3 -c "import sys; print('%.1f' % (float(sys.argv[2]) - float(sys.argv[1])))" "$1" "$(now)"; }
step() { echo; echo "== windows: $*"; }

t0=$(now)
step "install (MinGW-w64, wine)"
scripts/windows-setup.sh
install_time=$(elapsed "$t0")

t1=$(now)
mkdir -p "$out"
export WINEPREFIX=$out/wineprefix WINEDEBUG=-all DISPLAY=
# No Mono or Gecko prompt or download when the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  step "wine prefix"
  wineboot -i >/dev/null 2>&1
fi
wineserver -w
# One wine server for the whole check, stopped at the end (and ending itself
# a minute after its last program should the check be killed).
wineserver -p60
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

# The generators run on this machine: a native build of them, imported by
# both cross builds, so that wine runs only the tests.
step "generators for the build host"
cmake -S . -B "$out/host" -DCMAKE_BUILD_TYPE=Release -DQDA_BUILD_TESTS=OFF >/dev/null
cmake --build "$out/host" -j "$jobs" --target qda7720_mkparams qda7720_mkdef qda7720_mkhandlers qda7720_mkhelp qda7720_mkpython \
      qda7720_mkstatusids

declare -A compiler=([i686]=win32 [x86_64]=posix)
declare -A build_flags=([i686]="-DCMAKE_BUILD_TYPE=Release"
                        [x86_64]="-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-O0")
declare -A plugin=([i686]=qda7720.mexw32 [x86_64]=qda7720.mexw64)
for target in i686 x86_64; do
  step "build $target (MinGW-w64, ${compiler[$target]} thread model)"
  prefix=$target-w64-mingw32
  targets=(qda7720_32 qda7720_trace romprog mksrcrom qda7720_srcrom qda7720_mex mex_call_check)
  [ "${compiler[$target]}" = posix ] && targets+=(romprog_unit_tests)
  cmake -S . -B "$out/$target" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchain-mingw-$target.cmake" \
        -DCMAKE_C_COMPILER="$prefix-gcc-${compiler[$target]}" \
        -DCMAKE_CXX_COMPILER="$prefix-g++-${compiler[$target]}" \
        ${build_flags[$target]} -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DQDA_HOST_TOOLS="$out/host/qda7720_host_tools.cmake" \
        -DQDA_MEX_INCLUDE_DIR="$src/tests/unit/mexhost" -DQDA_MEX_LIBRARIES=qda7720_mexhost >/dev/null
  cmake --build "$out/$target" -j "$jobs" --target "${targets[@]}"
done
build_time=$(elapsed "$t1")

t2=$(now)
for target in i686 x86_64; do
  bin=$out/$target/bin
  tests=$out/$target/tests/bin
  bits=$([ $target = i686 ] && echo 32 || echo 64)
  step "$target: export and import tables"
  python3 scripts/windows_pe_check.py --objdump "$target-w64-mingw32-objdump" \
          --commands driver/commands.def --bin "$bin" --plugin "${plugin[$target]}"
  step "$target: the tracing driver library: its exports, one traced romprog run under wine"
  exports() { "$target-w64-mingw32-objdump" -p "$1" | sed -nE 's/^\s+\[ *[0-9]+\] (qda7720_[A-Za-z0-9_]+)$/\1/p' | sort; }
  if ! diff <(exports "$bin/qda7720_32.dll") <(exports "$bin/trace/qda7720_32.dll") >/dev/null ||
     [ "$(exports "$bin/trace/qda7720_32.dll" | wc -l)" -lt 399 ]; then
    echo "the tracer's exports are not the driver's"
    exit 1
  fi
  traced=$out/$target/traced
  rm -rf "$traced" && mkdir -p "$traced" && cp "$bin/romprog.exe" "$bin/trace/qda7720_32.dll" "$traced/"
  image=$(winepath -w "$bin/srcrom.bin")
  plain=$(cd "$bin" && wine romprog.exe -f "$image" 2>/dev/null)
  with_trace=$(cd "$traced" && QDA7720_TRACE_DRIVER="$(winepath -w "$bin/qda7720_32.dll")" \
               QDA7720_TRACE="$(winepath -w "$traced/romprog.jsonl")" wine romprog.exe -f "$image" 2>/dev/null)
  if [ "$plain" != "$with_trace" ] || [ "$(grep -c '"status":0' "$traced/romprog.jsonl")" != 8 ] ||
     ! head -n 1 "$traced/romprog.jsonl" | grep -q '"command":"init"'; then
    echo "romprog under the tracer differs, or its trace is not the 8 calls of check mode"
    exit 1
  fi
  echo "8 calls traced, output unchanged"
  step "$target: romprog end-to-end suite under wine"
  python3 tests/romprog/e2e/run_e2e.py --wine wine --romprog "$bin/romprog.exe" \
          --mksrcrom "$bin/mksrcrom.exe" --sample-image "$bin/srcrom.bin" | grep -v '^ok'
  step "$target: default firmware file from the registry"
  python3 scripts/windows_registry_cases.py --wine wine --romprog "$bin/romprog.exe" --bits "$bits"
  step "$target: the plug-in in the MEX test host"
  WINEPATH="$(winepath -w "$bin")" wine "$tests/mex_call_check.exe" "$bin/${plugin[$target]}"
  if [ -f "$tests/romprog_unit_tests.exe" ]; then
    step "$target: romprog unit tests"
    # In a terminal, so that console control events (Ctrl-C) can be sent.
    log=$out/$target/romprog_unit_tests.log
    if ! WINEPATH="$(winepath -w "$bin")" script -qec \
           "wine '$tests/romprog_unit_tests.exe' >'$log' 2>&1" /dev/null >/dev/null; then
      grep -E '^\[  (FAILED|SKIPPED) |Failure|Expected|Which is|Value of|Actual' "$log"
      exit 1
    fi
    grep -E '^\[  (PASSED|SKIPPED|FAILED) |tests ran' "$log"
    # Every case runs here: a skipped one (no console, say) fails the check.
    if grep -q '^\[  SKIPPED \]' "$log"; then exit 1; fi
  fi
done
run_time=$(elapsed "$t2")

step "done: install ${install_time} s, builds ${build_time} s, runs ${run_time} s, total $(elapsed "$t0") s"
