"""The demo's measurement: the tone of source 1 on input 1, noise on
input 2; and the demo run as a user runs it, writing its picture."""

import importlib
import os
import subprocess
import sys

import numpy
import pytest

import qda7720

from conftest import RESOURCE

DEMO = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "qda7720_demo.py")


@pytest.fixture(scope="module")
def demo():
    # Imported from the examples folder as a module: its main part does not run.
    sys.path.insert(0, os.path.dirname(DEMO))
    try:
        return importlib.import_module("qda7720_demo")
    finally:
        sys.path.pop(0)


def test_the_tone_is_measured(demo):
    with qda7720.open(RESOURCE) as s:
        m = demo.measure(s)
    f, spectrum, x = m["f"], m["spectrum"], m["x"]
    assert m["span"] == 5000 and m["blocksize"] == 2048 and m["fs"] == 12800
    assert x.shape == (2048, 2) and spectrum.shape == (1024, 2)
    k = numpy.argmax(spectrum[1:, 0]) + 1
    assert f[k] == pytest.approx(demo.TONE)
    assert spectrum[k, 0] == pytest.approx(demo.SINE_AMP, rel=0.01)
    # A sine of 0.5 V peak: rms 0.5/sqrt(2), peak 0.5; nothing else near it.
    assert numpy.sqrt(numpy.mean(x[:, 0] ** 2)) == pytest.approx(demo.SINE_AMP / numpy.sqrt(2), rel=0.01)
    assert numpy.max(numpy.abs(x[:, 0])) == pytest.approx(demo.SINE_AMP, rel=0.01)
    away = numpy.abs(f - demo.TONE) > 50
    assert spectrum[away, 0].max() < 1e-3
    # Input 2: noise of 0.2 V peak (the anti-alias filter may overshoot it a
    # little), no line standing out like the tone.
    rms = numpy.sqrt(numpy.mean(x[:, 1] ** 2))
    assert 0.1 * demo.NOISE_AMP < rms < demo.NOISE_AMP
    assert numpy.max(numpy.abs(x[:, 1])) < 1.25 * demo.NOISE_AMP
    assert spectrum[:, 1].max() < 0.05
    assert not m["anyOverload"] and m["blockNumber"] == 4


def test_the_demo_runs_and_draws(tmp_path):
    png = tmp_path / "demo.png"
    env = dict(os.environ, QDA7720_DEMO_PNG=str(png), MPLCONFIGDIR=str(tmp_path))
    run = subprocess.run([sys.executable, DEMO], env=env, cwd=tmp_path, capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stderr
    assert "strongest line 1000.00 Hz (0.5000 V)" in run.stdout
    assert "source 1 board: ROM id 7720a101" in run.stdout
    assert png.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
