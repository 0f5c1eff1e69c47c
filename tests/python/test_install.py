"""The package installs with pip from build/python, offline and without a
compiler, and the installed copy works."""

import os
import subprocess
import sys

import qda7720


def test_pip_installs_the_package_offline(tmp_path):
    project = os.path.dirname(os.path.dirname(qda7720.__file__))
    target = tmp_path / "site"
    env = dict(os.environ, PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1", CC="false", CXX="false")
    run = subprocess.run([sys.executable, "-m", "pip", "install", "--no-build-isolation", "--no-deps",
                          "--target", str(target), project], env=env, capture_output=True, text=True, timeout=600)
    assert run.returncode == 0, run.stdout + run.stderr
    for name in ("__init__.py", "_runtime.py", "_rows.py", "__init__.pyi", "py.typed"):
        assert (target / "qda7720" / name).is_file(), name
    check = ("import qda7720\n"
             "assert qda7720.__file__.startswith(%r)\n"
             "with qda7720.open('VXI0::8::INSTR') as s:\n"
             "    s.setSpan(1, 5000)\n"
             "    print(s.getSpan(1))\n" % str(target))
    env = dict(os.environ, PYTHONPATH=str(target))
    run = subprocess.run([sys.executable, "-c", check], env=env, cwd=tmp_path, capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    assert run.stdout.strip() == "5000.0"
