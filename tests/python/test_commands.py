"""Every command, built from the rows: each is a method (or, without a
session, a function) whose parameters are the row's inputs, takes arguments
of its kinds, raises nothing but DriverError, warns nothing but
DriverWarning, and returns outputs of the declared classes."""

import inspect
import warnings

import numpy
import pytest

import qda7720
from qda7720 import _rows

from conftest import RESOURCE

# An argument of each input kind.
ARGUMENTS = {
    "int": 1,
    "real": 1.5,
    "count": 4,
    "length": 64,
    "intvec": [1, 2],
    "realvec": [0.25, 0.5],
    "resource": RESOURCE,
    "text": "no-such-file",
}

ROW_CLASSES = {"int32": int, "int16": int, "uint32": int, "double": float, "text": str}
COLUMN_DTYPES = {"int16": {numpy.int16}, "int32": {numpy.int32}, "double": {numpy.float64},
                 "raw": {numpy.int16, numpy.float32, numpy.int32}}

COMMANDS = [row[:2] for row in _rows.COMMANDS]
# Commands that end the session they are called on get one of their own.
ENDS_SESSION = {"close"}


def function_of(command, takes_session, s):
    return getattr(s, command) if takes_session else getattr(qda7720, command)


def check_outputs(family, result, args):
    outputs = _rows.FAMILIES[family][3]
    values = result if len(outputs) > 1 else (result,)
    if not outputs:
        assert result is None
        return
    assert isinstance(result, tuple) == (len(outputs) > 1)
    assert len(values) == len(outputs)
    for (kind, name, cls, rows), value in zip(outputs, values):
        if kind == "column":
            assert isinstance(value, numpy.ndarray), name
            assert value.ndim == 1 and value.dtype.type in COLUMN_DTYPES[cls], (name, value.dtype)
            if rows in args:
                assert len(value) == args[rows], name
            elif rows in ("intBufLen", "realBufLen"):
                assert len(value) == getattr(_rows, rows), name
        elif kind == "uint32" and name == "session" and isinstance(value, qda7720.Session):
            value.close()
        else:
            assert type(value) is ROW_CLASSES[kind], (name, type(value))


@pytest.fixture(scope="module")
def shared():
    with qda7720.open(RESOURCE) as s:
        yield s


@pytest.mark.parametrize("command,family", COMMANDS, ids=[c for c, _ in COMMANDS])
def test_every_command(command, family, shared):
    takes_session, _types, inputs, _outputs = _rows.FAMILIES[family]
    s = qda7720.open(RESOURCE) if command in ENDS_SESSION else shared
    function = function_of(command, takes_session, s)
    # The parameters are the row's inputs in order, less the session and the
    # counts a vector gives.
    names = [p for p in inspect.signature(function).parameters if p != "out"]
    row_names = [name for kind, name in inputs if kind not in ("session", "lengthof")]
    assert names == [n for n in row_names if n in names]
    kinds = dict((name, kind) for kind, name in inputs)
    args = {name: ARGUMENTS[kinds[name]] for name in names}
    assert function.__doc__ and command in function.__doc__
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            result = function(**args)
        except qda7720.DriverError as error:
            assert error.status < 0 and error.command == command
            result = None
        else:
            check_outputs(family, result, args)
    for w in caught:
        assert issubclass(w.category, qda7720.DriverWarning), w
    if command in ENDS_SESSION:
        assert s.closed


def test_families_cover_every_command():
    assert len(COMMANDS) == len(set(c for c, _ in COMMANDS))
    for command, family in COMMANDS:
        takes_session = _rows.FAMILIES[family][0]
        owner = qda7720.Session if takes_session else qda7720
        assert callable(getattr(owner, command)), command
