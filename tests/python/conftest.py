"""Shared fixtures of the Python package's tests: the simulated module of
the build (QDA7720_DRIVER), a session on it, a rack file."""

import os

import pytest

import qda7720

RESOURCE = "VXI0::8::INSTR"


@pytest.fixture
def session():
    with qda7720.open(RESOURCE) as s:
        yield s


@pytest.fixture
def rack(tmp_path, monkeypatch):
    """rack(text): makes the simulated rack read the INI text at the next
    open (the rack is read afresh when no session is open)."""

    def use(text):
        path = tmp_path / "rack.ini"
        path.write_text(text)
        monkeypatch.setenv("QDA7720_SIM_CONFIG", str(path))
        return path

    monkeypatch.delenv("QDA7720_SIM_STATE", raising=False)
    return use


def status_of(symbol):
    """The status the driver documents under a symbolic name."""
    for status, name, _cls, _text in qda7720._rows.STATUSES:
        if name == symbol:
            return status
    raise KeyError(symbol)
