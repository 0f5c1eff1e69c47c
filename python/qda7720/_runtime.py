"""What the generated family functions use: the driver library, the argument
converters, the output makers and the status report.

The family functions themselves (in _rows, generated from the driver's
command list) convert their arguments in input order, make their outputs,
call the driver once and hand a non-zero status to report(); everything
that is the same for all families is here.
"""

import ctypes
import ctypes.util
import math
import numbers
import operator
import os
import struct
import sys
import warnings

import numpy

from . import _rows

c_int32 = ctypes.c_int32
c_int16 = ctypes.c_int16
c_uint32 = ctypes.c_uint32
c_double = ctypes.c_double
byref = ctypes.byref

TEXT_MAX = _rows.TEXT_MAX

# ---- the driver library ---------------------------------------------------------

if sys.platform == "win32":
    LIBRARY_NAME = "qda7720_32.dll"
elif sys.platform == "darwin":
    LIBRARY_NAME = "libqda7720_32.dylib"
else:
    LIBRARY_NAME = "libqda7720_32.so"

# 32-bit Windows drivers use stdcall; everywhere else the C convention.
_LOADER = ctypes.WinDLL if sys.platform == "win32" and struct.calcsize("P") == 4 else ctypes.CDLL


def _candidates():
    """Where the driver library is looked for, in order: beside the package
    (in its folder or the folder holding it, where `cmake --install` puts
    both), the system's library path, the file QDA7720_DRIVER names."""
    here = os.path.dirname(os.path.abspath(__file__))
    for folder in (here, os.path.dirname(here)):
        path = os.path.join(folder, LIBRARY_NAME)
        if os.path.isfile(path):
            yield path
    yield LIBRARY_NAME
    found = ctypes.util.find_library("qda7720_32")
    if found:
        yield found
    named = os.environ.get("QDA7720_DRIVER")
    if named:
        yield named


def load_driver():
    tried = []
    for path in _candidates():
        try:
            return _LOADER(path), path
        except OSError as error:
            tried.append("%s (%s)" % (path, error))
    raise ImportError(
        "qda7720: the driver library %s was found neither beside the package, nor on the "
        "system's library path, nor through QDA7720_DRIVER; tried: %s" % (LIBRARY_NAME, "; ".join(tried))
    )


library, library_path = load_driver()

_ARGTYPES = {
    "uint32": c_uint32,
    "int32": c_int32,
    "double": c_double,
    "text": ctypes.c_char_p,
    "buffer": ctypes.c_char_p,
    "address": ctypes.c_void_p,
    "pointer_int32": ctypes.POINTER(c_int32),
    "pointer_int16": ctypes.POINTER(c_int16),
    "pointer_uint32": ctypes.POINTER(c_uint32),
    "pointer_double": ctypes.POINTER(c_double),
}


FAMILY_OF = {row[0]: row[1] for row in _rows.COMMANDS}


def entry_point(command):
    """The driver's qda7720_<command>, its argument types set from its
    family's row. Each call makes a function object of its own, so that
    the package's argument types never change one a user has set."""
    function = library["qda7720_" + command]
    function.argtypes = [_ARGTYPES[kind] for kind in _rows.FAMILIES[FAMILY_OF[command]][1]]
    function.restype = c_int32
    return function


# ---- constants --------------------------------------------------------------------

CONSTANT_VALUES = {name: value for name, value, *_ in _rows.CONSTANTS}

# ---- argument converters ------------------------------------------------------------
# Each names the argument and the command in what it raises, and raises before
# the driver is called.


def _where(name, command):
    return "%s(): argument '%s'" % (command, name)


def _constant(value, name, command):
    try:
        return CONSTANT_VALUES[value]
    except KeyError:
        raise ValueError("%s: unknown constant name %r" % (_where(name, command), value)) from None


def _number(value, name, command):
    """A real number from a number, an enum member or a constant name."""
    if isinstance(value, str):
        return _constant(value, name, command)
    if isinstance(value, numbers.Real):
        return value
    if isinstance(value, numpy.ndarray) and value.ndim == 0 and value.dtype.kind in "biuf":
        return value.item()
    raise TypeError(
        "%s must be a number or a constant name, not %s" % (_where(name, command), type(value).__name__)
    )


def to_int(value, name, command):
    """A 32-bit integer argument: any integer from -2**31 to 2**32 - 1 (the
    upper half passes as its 32-bit pattern), an integral float, an enum
    member or a constant name."""
    number = _number(value, name, command)
    if not isinstance(number, numbers.Integral):
        if not math.isfinite(number) or number != math.floor(number):
            raise ValueError("%s must be an integer, not %r" % (_where(name, command), value))
    number = int(number)
    if not -(2**31) <= number <= 2**32 - 1:
        raise ValueError("%s is %d, outside 32 bits" % (_where(name, command), number))
    return number - 2**32 if number >= 2**31 else number


def to_real(value, name, command):
    return float(_number(value, name, command))


def to_count(value, name, command):
    """A count or size: an integer, not negative."""
    if value is None:
        raise TypeError("%s is missing (give it, or an array as out=)" % _where(name, command))
    count = to_int(value, name, command)
    if count < 0:
        raise ValueError("%s must not be negative, not %d" % (_where(name, command), count))
    return count


def to_length(value, name, command):
    length = to_int(value, name, command)
    if length < 0:
        raise ValueError("%s must not be negative, not %d" % (_where(name, command), length))
    return length


def to_text(value, name, command):
    if isinstance(value, str):
        try:
            value = value.encode("latin-1")
        except UnicodeEncodeError:
            raise ValueError("%s holds a character the driver cannot take" % _where(name, command)) from None
    elif not isinstance(value, (bytes, bytearray)):
        raise TypeError("%s must be a text, not %s" % (_where(name, command), type(value).__name__))
    if b"\0" in value:
        raise ValueError("%s must not hold a NUL character" % _where(name, command))
    return bytes(value)


def _vector(value, name, command, dtype, minimum, copy):
    if isinstance(value, (str, bytes)) or value is None:
        raise TypeError("%s must be a vector of numbers, not %s" % (_where(name, command), type(value).__name__))
    try:
        array = numpy.asarray(value)
    except (TypeError, ValueError) as error:
        raise TypeError("%s must be a vector of numbers (%s)" % (_where(name, command), error)) from None
    if array.dtype.kind not in "biuf":
        raise TypeError("%s must be a vector of numbers, not of %s" % (_where(name, command), array.dtype))
    if array.ndim > 1:
        raise ValueError("%s must be a vector, not of shape %s" % (_where(name, command), array.shape))
    array = array.reshape(-1)
    if dtype == numpy.int32 and array.dtype != numpy.int32:
        if array.dtype.kind == "f" and not numpy.all(numpy.isfinite(array) & (array == numpy.floor(array))):
            raise ValueError("%s must hold integers" % _where(name, command))
        if array.size and (array.min() < -(2**31) or array.max() > 2**31 - 1):
            raise ValueError("%s holds a value outside 32 bits" % _where(name, command))
    if len(array) < minimum:
        # The driver reads this vector without its length: pad it.
        padded = numpy.zeros(minimum, dtype)
        padded[: len(array)] = array
        return padded
    if copy:
        return numpy.array(array, dtype=dtype, order="C", copy=True)
    return numpy.ascontiguousarray(array, dtype=dtype)


def to_intvec(value, name, command, minimum, copy):
    return _vector(value, name, command, numpy.int32, minimum, copy)


def to_realvec(value, name, command, minimum, copy):
    return _vector(value, name, command, numpy.float64, minimum, copy)


# ---- outputs --------------------------------------------------------------------------


def column(rows, dtype):
    """A new column of zeros for the driver to fill."""
    return numpy.zeros(rows, dtype)


def out_column(out, dtype, count, name, command):
    """The caller's array as the column: one-dimensional, contiguous,
    writable, of the class the driver writes; count, if given, its length."""
    where = "%s(): out" % command
    if not isinstance(out, numpy.ndarray):
        raise TypeError("%s must be a numpy array, not %s" % (where, type(out).__name__))
    if out.dtype != numpy.dtype(dtype):
        raise ValueError("%s must be of dtype %s, not %s" % (where, numpy.dtype(dtype), out.dtype))
    if out.ndim != 1 or not out.flags.c_contiguous or not out.flags.writeable:
        raise ValueError("%s must be a writable, contiguous one-dimensional array" % where)
    if count is not None and to_count(count, name, command) != len(out):
        raise ValueError("%s is %s but out has %d values" % (_where(name, command), count, len(out)))
    return out, len(out)


def address(array):
    return array.ctypes.data


text_buffer = ctypes.create_string_buffer


def raw_dtype(session, id):
    """The class of readRawData's column, by the data size the driver reports
    for the channel (queried first; its status is not examined)."""
    size = c_int32(-1)
    _get_data_size(session, id, byref(size))
    if size.value == CONSTANT_VALUES["DATA_SIZE_16"]:
        return numpy.int16
    if size.value == CONSTANT_VALUES["DATA_SIZE_FLOAT32"]:
        return numpy.float32
    return numpy.int32


_get_data_size = entry_point("getDataSize")

# ---- statuses -----------------------------------------------------------------------


class DriverError(Exception):
    """A negative driver status. status is the status, name the driver's
    symbolic name ('' for a status the driver does not document), text the
    driver's text for it (error_message), detail the driver's detail of this
    failure (errorDetails2; '' when the driver has none or it is about
    another status), command the command that returned it."""

    def __init__(self, command, status, name, text, detail):
        self.command, self.status, self.name, self.text, self.detail = command, status, name, text, detail
        message = "%s failed: status %d (0x%08X%s)" % (command, status, status & 0xFFFFFFFF, ", " + name if name else "")
        if text:
            message += ": " + text
        if detail:
            message += "; detail: " + detail
        super().__init__(message)


class DriverWarning(UserWarning):
    """A positive driver status; the call's outputs are returned. Same
    attributes as DriverError."""

    def __init__(self, command, status, name, text, detail):
        self.command, self.status, self.name, self.text, self.detail = command, status, name, text, detail
        message = "%s warned: status %d (0x%08X%s)" % (command, status, status, ", " + name if name else "")
        if text:
            message += ": " + text
        if detail:
            message += "; detail: " + detail
        super().__init__(message)


# status -> (class, symbolic name); the classes, one per documented status.
STATUS_CLASSES = {}
for _status, _symbol, _class, _text in _rows.STATUSES:
    _base = DriverError if _status < 0 else DriverWarning
    STATUS_CLASSES[_status] = (
        type(_class, (_base,), {"__doc__": "%s (%d): %s." % (_symbol, _status, _text), "__module__": "qda7720"}),
        _symbol,
    )

_error_message = entry_point("error_message")
_error_details2 = entry_point("errorDetails2")


def status_text(session, status):
    """The driver's text for status, '' should it fail to give one."""
    buffer = ctypes.create_string_buffer(TEXT_MAX)
    if _error_message(session, status, buffer) != 0:
        return ""
    return buffer.value.decode("latin-1")


def status_detail(session, status):
    """The driver's detail of the session's latest failure, if it is about
    status."""
    if not session:
        return ""
    buffer = ctypes.create_string_buffer(TEXT_MAX)
    code = c_int32()
    if _error_details2(session, buffer, TEXT_MAX, byref(code)) != 0 or code.value != status:
        return ""
    return buffer.value.decode("latin-1")


def report(session, status, command):
    """Raises the DriverError of a negative status, warns the DriverWarning
    of a positive one."""
    cls, name = STATUS_CLASSES.get(status, (None, ""))
    if cls is None:
        cls = DriverError if status < 0 else DriverWarning
    problem = cls(command, status, name, status_text(session, status), status_detail(session, status))
    if status < 0:
        raise problem
    warnings.warn(problem, stacklevel=3)


# Set by the package: makes a Session of a handle that init wrote.
adopt = None
