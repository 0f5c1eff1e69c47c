"""A session is closed by with, by close(), and when collected."""

import ctypes
import gc
import weakref

import pytest

import qda7720
from qda7720 import _runtime

from conftest import RESOURCE, status_of


def handle_is_open(handle):
    """Asks the driver itself, not the package: getSpan on the handle."""
    value = ctypes.c_double()
    status = _runtime.entry_point("getSpan")(handle, 1, ctypes.byref(value))
    assert status in (0, status_of("ERR_INVALID_SESSION")), status
    return status == 0


def test_with_closes_the_session():
    with qda7720.open(RESOURCE) as s:
        handle = s.handle
        assert handle_is_open(handle) and not s.closed
    assert s.closed and not handle_is_open(handle)
    with pytest.raises(qda7720.InvalidSession):
        s.getSpan(1)


def test_with_closes_the_session_on_an_exception():
    with pytest.raises(qda7720.OutOfRange):
        with qda7720.open(RESOURCE) as s:
            handle = s.handle
            s.setRange(1, 100)
    assert s.closed and not handle_is_open(handle)


def test_collection_closes_the_session():
    s = qda7720.open(RESOURCE)
    handle, ref = s.handle, weakref.ref(s)
    assert handle_is_open(handle)
    del s
    gc.collect()
    assert ref() is None
    assert not handle_is_open(handle)


def test_close_is_the_driver_s_close_and_happens_once():
    s = qda7720.open(RESOURCE, id_query=False, reset=False)
    handle = s.handle
    s.close()
    assert s.closed and not handle_is_open(handle)
    # A second open may be given the same handle: the first session,
    # collected or left by with, must not close it.
    t = qda7720.open(RESOURCE)
    with s:
        pass
    del s
    gc.collect()
    assert handle_is_open(t.handle)
    t.close()


def test_init_variants_return_sessions():
    s = qda7720.initB(RESOURCE, 1, "WAIT_FLAG")
    assert isinstance(s, qda7720.Session) and handle_is_open(s.handle)
    s.close()
