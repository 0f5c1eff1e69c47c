"""Constants, their groups as enums, scalar arguments given as numbers,
enum members or names; docstrings and the stub from the rows."""

import ast
import enum
import os
import re

import pytest

import qda7720
from qda7720 import _rows


def test_every_constant_is_a_name_of_the_package():
    assert len(_rows.CONSTANTS) == len({row[0] for row in _rows.CONSTANTS})
    for name, value, *_ in _rows.CONSTANTS:
        assert getattr(qda7720, name) == value, name
    assert qda7720.WAIT_FLAG == 1 and qda7720.DATA_SIZE_16 == 331


def test_each_group_is_an_enum_of_its_constants():
    groups = {}
    for name, value, group, enum_name, member in _rows.CONSTANTS:
        if group:
            cls = getattr(qda7720, enum_name)
            assert issubclass(cls, enum.Enum)
            assert cls[member] == value and name == group + member or name.endswith(member)
            groups.setdefault(enum_name, []).append(value)
    for enum_name, values in groups.items():
        cls = getattr(qda7720, enum_name)
        assert issubclass(cls, enum.IntEnum) == all(isinstance(v, int) for v in values), enum_name
    assert qda7720.Window.HANNING == qda7720.WINDOW_HANNING
    assert qda7720.DataSize.SIZE_16 == 331 and isinstance(qda7720.DataSize.SIZE_16, int)


def test_the_groups_are_those_of_the_help():
    """The same groups as qda7720_constants.m beside the plug-in."""
    path = os.path.join(os.environ["QDA7720_BIN_DIR"], "qda7720_constants.m")
    help_groups = dict(re.findall(r"^\s+'(\w+)', [^,]+, '(\w*)'$", open(path).read(), re.M))
    assert help_groups == {row[0]: row[2] for row in _rows.CONSTANTS}


@pytest.mark.parametrize("window", ["WINDOW_FLATTOP", qda7720.WINDOW_FLATTOP, qda7720.Window.FLATTOP,
                                    float(qda7720.WINDOW_FLATTOP)])
def test_a_scalar_takes_a_number_an_enum_member_or_a_name(session, window):
    session.setWindow(1, "WINDOW_HANNING")
    session.setWindow(1, window)
    assert session.getWindow(1) == qda7720.Window.FLATTOP


def test_a_real_takes_a_name_and_a_float_enum_member(session):
    session.setAmpScale(4097, "AMP_SCALE_MAX")
    assert session.getAmpScale(4097) == qda7720.AMP_SCALE_MAX
    session.setAmpScale(4097, qda7720.AmpScale.MIN)
    assert session.getAmpScale(4097) == qda7720.AMP_SCALE_MIN == 1e-06


def test_docstrings_are_the_rows():
    for command, family, description, unit, limits, choices, doc in _rows.COMMANDS:
        owner = qda7720.Session if _rows.FAMILIES[family][0] else qda7720
        text = getattr(owner, command).__doc__
        assert text == doc and description in text and "qda7720('%s'" % command in text
        for item in limits + choices:
            assert item in text
        if unit:
            assert "Unit: %s." % unit in text
    assert "Limits: SPAN_MIN (0.024) to SPAN_MAX (78125)" in qda7720.Session.getSpan.__doc__


def test_the_stub_declares_every_command_constant_and_group():
    stub = os.path.join(os.path.dirname(qda7720.__file__), "__init__.pyi")
    tree = ast.parse(open(stub).read())
    functions = {n.name for n in tree.body if isinstance(n, ast.FunctionDef)}
    classes = {n.name: n for n in tree.body if isinstance(n, ast.ClassDef)}
    methods = {n.name for n in classes["Session"].body if isinstance(n, ast.FunctionDef)}
    names = {t.target.id for t in tree.body if isinstance(t, ast.AnnAssign)}
    for command, family, *_ in _rows.COMMANDS:
        assert command in (methods if _rows.FAMILIES[family][0] else functions), command
    assert names == {row[0] for row in _rows.CONSTANTS}
    assert {row[3] for row in _rows.CONSTANTS if row[3]} <= set(classes)
    assert {row[2] for row in _rows.STATUSES} <= set(classes)
