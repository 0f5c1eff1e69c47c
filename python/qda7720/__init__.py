"""The qda7720 digitizer module from Python, over its driver library.

    import qda7720

    with qda7720.open("VXI0::8::INSTR") as s:
        group = s.createChannelGroup([1, 2])
        s.setSpan(group, 20000)
        span = s.getSpan(group)
        data, count = s.readFloat64Data(group, "TIME_DATA", 4096, "WAIT_FLAG")

Every driver command that takes a session is a method of Session, named
as the command, with the command's inputs after the session in their
order; the others (init and its variants, find) are functions of the
package. The status is not returned: a negative one raises DriverError
(a subclass per status the driver documents, e.g. OutOfRange), a
positive one warns DriverWarning. Counts that a vector gives are left
out; a data column may be handed in as out=. Every driver constant is
qda7720.NAME, each group of constants an enum (qda7720.Window.HANNING),
and any scalar argument takes a number, an enum member or a constant's
name. help(qda7720.Session.getSpan) shows a command's row.
"""

import enum as _enum
import weakref as _weakref

from . import _rows
from . import _runtime
from ._runtime import DriverError, DriverWarning

__all__ = ["open", "Session", "DriverError", "DriverWarning"]

# ---- constants and their groups ----------------------------------------------------

for _name, _value, _group, _enum_name, _member in _rows.CONSTANTS:
    globals()[_name] = _value
    __all__.append(_name)


def _enums():
    groups = {}
    for _name, value, _group, enum_name, member in _rows.CONSTANTS:
        if enum_name:
            groups.setdefault(enum_name, []).append((member, value))
    for enum_name, members in groups.items():
        if all(isinstance(value, int) for _, value in members):
            cls = _enum.IntEnum(enum_name, members, module=__name__)
        else:
            cls = _enum.Enum(enum_name, [(m, float(v)) for m, v in members], module=__name__, type=float)
        globals()[enum_name] = cls
        __all__.append(enum_name)


_enums()

# ---- errors --------------------------------------------------------------------------

for _cls, _symbol in _runtime.STATUS_CLASSES.values():
    globals()[_cls.__name__] = _cls
    __all__.append(_cls.__name__)

# ---- sessions ---------------------------------------------------------------------------


def _close_handle(handle, close=_runtime.entry_point("close")):
    close(handle)


class Session:
    """An open session on the module: every driver command that takes a
    session is a method (s.setSpan(group, 20000), s.getSpan(group)).

    Closed by close(), on leaving a with block, and when collected. handle
    is the driver's session handle (uint32)."""

    __slots__ = ("_session", "_finalizer", "__weakref__")

    def __init__(self, handle):
        self._session = handle
        self._finalizer = _weakref.finalize(self, _close_handle, handle)

    @property
    def handle(self):
        return self._session

    @property
    def closed(self):
        return not self._finalizer.alive

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self._finalizer.alive:
            self.close()

    def __repr__(self):
        return "<qda7720.Session %d%s>" % (self._session, " closed" if self.closed else "")


def _session_command(name, function):
    """Method hooks: close forgets the session's finalizer, so that a
    closed session is not closed again when collected."""
    if name != "close":
        return function

    def close(self):
        self._finalizer.detach()
        function(self)

    return close


_runtime.adopt = Session


def _bind():
    for command, family, _description, _unit, _limits, _choices, doc in _rows.COMMANDS:
        takes_session = _rows.FAMILIES[family][0]
        function = getattr(_rows, "make_" + family)(command, _runtime.entry_point(command), _runtime)
        if takes_session:
            function = _session_command(command, function)
        function.__name__ = command
        function.__qualname__ = ("Session." if takes_session else "") + command
        function.__doc__ = doc
        function.__module__ = __name__
        if takes_session:
            setattr(Session, command, function)
        else:
            globals()[command] = function
            __all__.append(command)


_bind()


def open(resource, id_query=True, reset=True):
    """Opens a session on the module named by the resource (a VISA resource
    name such as 'VXI0::8::INSTR'), with the identification query and the
    reset if asked; returns the Session."""
    return init(resource, 1 if id_query else 0, 1 if reset else 0)  # noqa: F821 (bound from the rows)


# Where the driver library was found.
driver_path = _runtime.library_path

del _name, _value, _group, _enum_name, _member, _cls, _symbol
