"""The Python package's cost over a bare ctypes call of the same entry point.

    getSpan          a setting read through the package (s.getSpan(group))
                     against the entry point qda7720_getSpan called through
                     ctypes (argument types set, the double allocated once,
                     passed by byref, its value read);
    readFloat64Data  2^20 doubles read through the package into a new array
                     and into out=, against qda7720_readFloat64Data called
                     through ctypes into a preallocated numpy array.

Both sides run in this one process on the same session, alternating batch
by batch; each figure is the median of 9 batches (20,000 calls for getSpan,
3 for the reads). Goals: getSpan within 1.5x, the read into out= within
1.1x; the read into a new array also pays for the new array's pages, and is
printed for information. Run (the build's package and driver):

    PYTHONPATH=build/python QDA7720_DRIVER=build/bin/libqda7720_32.so \\
        /usr/bin/python3 bench/python_calls.py
"""

import ctypes
import statistics
import sys
import time

import numpy

import qda7720


def batch(function, number):
    """Seconds per call over one batch of `number` calls."""
    start = time.perf_counter()
    for _ in range(number):
        function()
    return (time.perf_counter() - start) / number


def compare(name, package, bare, number, goal, batches=9):
    package_times, bare_times = [], []
    for _ in range(batches):  # alternating, so that both see the same machine
        bare_times.append(batch(bare, number))
        package_times.append(batch(package, number))
    p, b = statistics.median(package_times), statistics.median(bare_times)
    ratio = p / b
    verdict = "(information)" if goal is None else "(goal %.2f) %s" % (goal, "ok" if ratio <= goal else "MISSED")
    print("%-34s package %10.2f us   bare ctypes %10.2f us   ratio %.3f %s" % (name, p * 1e6, b * 1e6, ratio, verdict))
    return goal is None or ratio <= goal


def main():
    library = ctypes.CDLL(qda7720.driver_path)
    with qda7720.open("VXI0::8::INSTR") as s:
        group = s.createChannelGroup([1, 2])
        s.setSpan(group, 20000)
        handle = s.handle

        get_span = library.qda7720_getSpan
        get_span.argtypes = [ctypes.c_uint32, ctypes.c_int32, ctypes.POINTER(ctypes.c_double)]
        get_span.restype = ctypes.c_int32
        value = ctypes.c_double()
        byref = ctypes.byref

        def bare_get_span():
            get_span(handle, group, byref(value))
            return value.value

        assert bare_get_span() == s.getSpan(group)
        ok = compare("getSpan", lambda: s.getSpan(group), bare_get_span, 20000, 1.5)

        count = 1 << 20
        s.setBlocksize(group, count // 2)  # two inputs: 2^19 samples each
        s.initMeasure(group)
        read = library.qda7720_readFloat64Data
        read.argtypes = [ctypes.c_uint32, ctypes.c_int32, ctypes.c_int32, ctypes.c_void_p, ctypes.c_int32,
                         ctypes.POINTER(ctypes.c_int32), ctypes.c_int32]
        read.restype = ctypes.c_int32
        data = numpy.zeros(count)
        address = data.ctypes.data
        actual = ctypes.c_int32()
        actual_ref = ctypes.byref(actual)
        time_data, wait = qda7720.TIME_DATA, qda7720.WAIT_FLAG

        def bare():
            status = read(handle, group, time_data, address, count, actual_ref, wait)
            assert status == 0

        out = numpy.zeros(count)
        bare()
        ok &= compare("readFloat64Data 2^20, new array", lambda: s.readFloat64Data(group, time_data, count, wait),
                      bare, 3, None)
        ok &= compare("readFloat64Data 2^20, out=", lambda: s.readFloat64Data(group, time_data, None, wait, out=out),
                      bare, 3, 1.1)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
