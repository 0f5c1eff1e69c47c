"""Data columns: the class the driver writes, the count asked for, filled
in place (out= is the caller's array itself)."""

import numpy
import pytest

import qda7720


@pytest.fixture
def measuring(session):
    g = session.createChannelGroup([1, 2])
    session.setBlocksize(g, 1024)
    session.initMeasure(g)
    return session, g


def test_read_float64_data_gives_a_float64_column_of_the_count(measuring):
    s, g = measuring
    data, n = s.readFloat64Data(g, "TIME_DATA", 4096, "WAIT_FLAG")
    assert data.dtype == numpy.float64 and data.shape == (4096,)
    assert data.flags.c_contiguous and data.flags.owndata
    assert n == 2048 and numpy.any(data[:n] != 0) and not numpy.any(data[n:])


def test_out_is_filled_in_place(measuring):
    s, g = measuring
    out = numpy.full(2048, numpy.nan)
    data, n = s.readFloat64Data(g, "TIME_DATA", None, "WAIT_FLAG", out=out)
    assert data is out and n == 2048
    assert not numpy.any(numpy.isnan(out))
    # Again: the same array, new data.
    before = out.copy()
    data2, _ = s.readFloat64Data(g, "TIME_DATA", 2048, "WAIT_FLAG", out=out)
    assert data2 is out and not numpy.array_equal(before, out)


def test_a_count_of_zero_gives_an_empty_column(measuring):
    s, g = measuring
    data, n = s.readFloat64Data(g, "TIME_DATA", 0, "NO_WAIT_FLAG")
    assert data.shape == (0,) and data.dtype == numpy.float64


@pytest.mark.parametrize("size,dtype", [("DATA_SIZE_16", numpy.int16), ("DATA_SIZE_FLOAT32", numpy.float32),
                                        ("DATA_SIZE_32", numpy.int32), ("DATA_SIZE_32_SERV", numpy.int32)])
def test_raw_data_are_of_the_class_of_the_data_size(session, size, dtype):
    g = session.createChannelGroup([1])
    session.setBlocksize(g, 1024)
    session.setDataSize(g, size)
    session.initMeasure(g)
    data, n = session.readRawData(g, "TIME_DATA", 1024, "WAIT_FLAG")
    assert data.dtype == dtype and data.shape == (1024,) and n == 1024
    assert numpy.any(data != 0)
    out = numpy.zeros(1024, dtype)
    again, _ = session.readRawData(g, "TIME_DATA", None, "WAIT_FLAG", out=out)
    assert again is out
    wrong = numpy.zeros(1024, numpy.float64)
    with pytest.raises(ValueError, match="out must be of dtype"):
        session.readRawData(g, "TIME_DATA", None, "WAIT_FLAG", out=wrong)


def test_fixed_columns_and_derived_counts(session):
    anyOverload, overloaded, underranged, latched = session.checkOverloads(1)
    for column in (overloaded, underranged, latched):
        assert column.dtype == numpy.int16 and column.shape == (qda7720._rows.intBufLen,)
    # The channel list is a vector of doubles the driver reads without its
    # length: the package pads it.
    session.arrayControl(2, [1, 2])
    count, values = session.arrayReadChan()
    assert values.dtype == numpy.float64 and values.shape == (qda7720._rows.realBufLen,)
    # The record count comes from the vector of addresses.
    records = session.getHWConfig(numpy.array([8], numpy.int32))
    assert records.dtype == numpy.int32 and records.shape == (27,)
    assert records[22] == 2  # source channels of the default module


def test_words_handed_back_are_a_new_array(session):
    words = numpy.array([1, 2, 3], numpy.int32)
    result = session.srcRxfr(4097, words, 1)  # the words go to the driver and come back
    assert result is not words and result.dtype == numpy.int32 and result.shape == (3,)
    assert numpy.array_equal(words, [1, 2, 3])
