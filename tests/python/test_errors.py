"""Statuses become exceptions and warnings; wrong arguments are refused,
naming the argument, before the driver is called."""

import warnings

import numpy
import pytest

import qda7720

from conftest import RESOURCE, status_of


def test_out_of_range_raises_its_class_with_the_drivers_texts(session):
    with pytest.raises(qda7720.OutOfRange) as caught:
        session.setRange(1, 100)
    e = caught.value
    assert isinstance(e, qda7720.DriverError)
    assert e.status == status_of("ERR_OUT_OF_RANGE") and e.name == "ERR_OUT_OF_RANGE"
    assert e.command == "setRange"
    assert e.text == session.error_message(e.status) == "Parameter value out of range"
    assert e.detail == "setRange: 100 is above the maximum 30"
    assert str(e) == ("setRange failed: status -1074001662 (0xBFFC0902, ERR_OUT_OF_RANGE): "
                      "Parameter value out of range; detail: setRange: 100 is above the maximum 30")


def test_every_documented_status_has_its_class():
    for status, symbol, cls, text in qda7720._rows.STATUSES:
        error = getattr(qda7720, cls)
        assert issubclass(error, qda7720.DriverError if status < 0 else qda7720.DriverWarning), symbol
        assert symbol in error.__doc__ and text in error.__doc__


def test_a_fault_of_the_rack_raises_with_the_rack_s_detail(rack):
    rack("[fault inject]\ncommand = setBlocksize\nstatus = 0xBFFC091E\n")
    with qda7720.open(RESOURCE) as s:
        with pytest.raises(qda7720.Injected) as caught:
            s.setBlocksize(1, 1024)
    e = caught.value
    assert e.status == status_of("ERR_INJECTED") == -1074001634
    assert e.detail == "setBlocksize: failure injected by [fault inject]"


@pytest.mark.parametrize("status,symbol", [(0x3FFC0903, ""), (status_of("LOST_RPM_TOO_LOW"), "LOST_RPM_TOO_LOW")])
def test_a_positive_status_warns_and_returns_the_outputs(rack, status, symbol):
    rack("[fault warn]\ncommand = getSpan\nstatus = %d\n" % status)
    with qda7720.open(RESOURCE) as s:
        with pytest.warns(qda7720.DriverWarning) as caught:
            value = s.getSpan(1)
    assert type(value) is float
    w = caught[0].message
    assert (w.status, w.name, w.command) == (status, symbol, "getSpan")
    assert str(w).startswith("getSpan warned: status %d (0x%08X%s)" % (status, status, ", " + symbol if symbol else ""))
    if symbol:
        assert type(w) is qda7720.LostRpmTooLow and w.text == s.error_message(status)
    else:
        assert type(w) is qda7720.DriverWarning


def test_an_undocumented_error_is_a_plain_driver_error(rack):
    rack("[fault odd]\ncommand = setSpan\nstatus = -5\n")
    with qda7720.open(RESOURCE) as s:
        with pytest.raises(qda7720.DriverError) as caught:
            s.setSpan(1, 5000)
    assert type(caught.value) is qda7720.DriverError
    assert (caught.value.status, caught.value.name) == (-5, "")


def test_a_failing_init_raises_without_a_session(rack):
    rack("[module 9]\n")
    with pytest.raises(qda7720.DriverError) as caught:
        qda7720.open(RESOURCE)
    assert caught.value.command == "init" and caught.value.detail == ""


# Wrong arguments: (command, arguments, keywords, exception, argument named).
BAD_ARGUMENTS = [
    ("setSpan", (1, "NO_SUCH_CONSTANT"), {}, ValueError, "value"),
    ("setSpan", ("NO_SUCH_GROUP", 5000), {}, ValueError, "id"),
    ("setSpan", (1, [5000, 2]), {}, TypeError, "value"),
    ("setSpan", (1, None), {}, TypeError, "value"),
    ("setBlocksize", (1, 1024.5), {}, ValueError, "value"),
    ("setBlocksize", (1, 2**40), {}, ValueError, "value"),
    ("setBlocksize", (1, "AC_RANGING_TIME"), {}, ValueError, "value"),
    ("createChannelGroup", ([[1, 2], [3, 4]],), {}, ValueError, "channelIds"),
    ("createChannelGroup", (["one"],), {}, TypeError, "channelIds"),
    ("createChannelGroup", ([1.5],), {}, ValueError, "channelIds"),
    ("createChannelGroup", ("12",), {}, TypeError, "channelIds"),
    ("readFloat64Data", (1, "TIME_DATA", -1, "WAIT_FLAG"), {}, ValueError, "count"),
    ("readFloat64Data", (1, "TIME_DATA", None, "WAIT_FLAG"), {}, TypeError, "count"),
    ("readFloat64Data", (1, "TIME_DATA", None, "WAIT_FLAG"), {"out": numpy.zeros(4, numpy.float32)}, ValueError, "out"),
    ("readFloat64Data", (1, "TIME_DATA", 5, "WAIT_FLAG"), {"out": numpy.zeros(4)}, ValueError, "count"),
    ("readFloat64Data", (1, "TIME_DATA", None, "WAIT_FLAG"), {"out": numpy.zeros((2, 2))}, ValueError, "out"),
    ("readFloat64Data", (1, "TIME_DATA", None, "WAIT_FLAG"), {"out": [0.0] * 4}, TypeError, "out"),
    ("installFile", ("a\0b", 0), {}, ValueError, "fileName"),
    ("installFile", (12, 0), {}, TypeError, "fileName"),
    ("errorDetails", (-1,), {}, ValueError, "length"),
]


@pytest.mark.parametrize("command,args,keywords,error,argument", BAD_ARGUMENTS)
def test_wrong_arguments_are_refused_before_the_driver_is_called(rack, command, args, keywords, error, argument):
    # The first call of the command that reaches the driver fails: the
    # refused one must not be it.
    rack("[fault first]\ncommand = %s\ncall = 1\nstatus = 0xBFFC091E\n" % command)
    with qda7720.open(RESOURCE) as s:
        method = getattr(s, command)
        with pytest.raises(error) as caught:
            method(*args, **keywords)
        assert not isinstance(caught.value, qda7720.DriverError)
        assert "%s(): argument '%s'" % (command, argument) in str(caught.value) or \
            "%s(): %s" % (command, argument) in str(caught.value)
        with pytest.raises(qda7720.Injected):
            method(*good_arguments(command))


def good_arguments(command):
    return {"setSpan": (1, 5000), "setBlocksize": (1, 1024), "createChannelGroup": ([1, 2],),
            "readFloat64Data": (1, "TIME_DATA", 4, "NO_WAIT_FLAG"), "installFile": ("x", 0),
            "errorDetails": (64,)}[command]


def test_an_unknown_constant_name_is_named_in_the_error(session):
    with pytest.raises(ValueError, match="setSpan\\(\\): argument 'value': unknown constant name 'SPAN_MAXIMUM'"):
        session.setSpan(1, "SPAN_MAXIMUM")


def test_a_resource_that_is_no_text_is_refused():
    with pytest.raises(TypeError, match="argument 'resource'"):
        qda7720.open(8)
