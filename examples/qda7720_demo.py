"""qda7720_demo.py - a first acquisition on the qda7720 module (here the simulated one), from Python.

Opens the module, makes a group of two inputs, sets span and blocksize,
drives source 1 with a sine (input 1 sees it through the loopback) and
source 2 with random noise (seen by input 2), measures a few blocks, prints
a summary with the source boards' ROM ids, and writes a PNG of the time
data and the spectrum: what examples/qda7720_demo.m does in Octave.

    python3 examples/qda7720_demo.py

The qda7720 package must be importable (installed with pip, or the folder
holding it on PYTHONPATH); run from a source tree, the demo finds
build/python itself, and the driver library in build/bin. The picture goes
to the file QDA7720_DEMO_PNG names, by default qda7720_demo.png in the
current folder.

A driver error stops the script with the driver's own explanation (an
exception), so no status is tested here.
"""

import os
import sys

import numpy

try:
    import qda7720
except ImportError:
    _build = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "build")
    sys.path.insert(0, os.path.join(_build, "python"))
    os.environ.setdefault("QDA7720_DRIVER", os.path.join(_build, "bin", "libqda7720_32.so"))
    import qda7720

RESOURCE = "VXI0::8::INSTR"
SPAN = 5000  # Hz: sample rate 2.56 x span = 12800 Hz
BLOCKSIZE = 2048  # samples: lines 6.25 Hz apart
TONE = 1000  # Hz, source 1
SINE_AMP = 0.5  # V peak, source 1
NOISE_AMP = 0.2  # V peak, source 2
NBLOCKS = 4


def measure(s, nblocks=NBLOCKS):
    """Sets up the two inputs and the two sources on session s and measures
    nblocks blocks. Returns a dict: span, fs, blocksize, x (the last block,
    blocksize x 2), spectrum (blocksize/2 x 2, peak volts per line, averaged),
    f (the lines' frequencies), the overload lists and the trailer values."""
    g = s.createChannelGroup([1, 2])
    s.setSpan(g, SPAN)
    s.setBlocksize(g, BLOCKSIZE)
    s.setRange(g, 0)  # 0 dB: 1 V full scale
    span = s.getSpan(g)  # what the module chose
    blocksize = s.getBlocksize(g)
    fs = 2.56 * span

    # Source 1: a sine. Source 2: random noise. Source channel ids are 4096 + k.
    s.setSourceMode(4097, "SOURCE_MODE_SINE")
    s.setSineFreq(4097, TONE)
    s.setRange(4097, 0)
    s.setAmpScale(4097, SINE_AMP)
    s.setSourceMode(4098, qda7720.SourceMode.RAND)
    s.setAmpScale(4098, NOISE_AMP)
    src = s.createChannelGroup([4097, 4098])
    s.setActive(src, "CHANNEL_ON")

    s.initMeasure(g)
    w = 0.5 - 0.5 * numpy.cos(2 * numpy.pi * numpy.arange(blocksize) / blocksize)  # Hann window
    spectrum = numpy.zeros((blocksize // 2, 2))
    data = numpy.zeros(2 * blocksize)
    for _ in range(nblocks):
        _, n = s.readFloat64Data(g, "TIME_DATA", None, "WAIT_FLAG", out=data)
        x = data[:n].reshape(2, blocksize).T  # one column per input
        X = numpy.abs(numpy.fft.fft(x * w[:, None], axis=0)) * 2 / w.sum()  # peak volts per line
        spectrum += X[: blocksize // 2] / nblocks
    anyOverload, overloaded, underranged, latched = s.checkOverloads(g)
    trailer = s.readTrailerData()
    return {
        "span": span, "fs": fs, "blocksize": blocksize, "nblocks": nblocks, "x": x.copy(),
        "spectrum": spectrum, "f": numpy.arange(blocksize // 2) * fs / blocksize,
        "anyOverload": anyOverload, "overloaded": overloaded, "blockNumber": trailer[5],
    }


def summary(s, m):
    lines = ["qda7720 demo on %s (simulated module)" % RESOURCE,
             "span %g Hz, sample rate %g Hz, blocksize %d, %d blocks read (last block %d)"
             % (m["span"], m["fs"], m["blocksize"], m["nblocks"], m["blockNumber"])]
    f, spectrum, x = m["f"], m["spectrum"], m["x"]
    in_span = numpy.nonzero(f[1:] <= m["span"])[0] + 1  # lines within the span
    for c, name in enumerate(("source 1 sine", "source 2 noise")):
        k = in_span[numpy.argmax(spectrum[in_span, c])]
        lines.append("input %d (%s): rms %.4f V, peak %.4f V, strongest line %.2f Hz (%.4f V)"
                     % (c + 1, name, numpy.sqrt(numpy.mean(x[:, c] ** 2)), numpy.max(numpy.abs(x[:, c])),
                        f[k], spectrum[k, c]))
    ov = m["overloaded"][m["overloaded"] != 0]
    lines.append("overloads: input(s) %s" % ov.tolist() if m["anyOverload"] else "overloads: none")
    # ROM ids and dates are int32 words: print their bit patterns in hex.
    for k in (1, 2):
        romId, romDate, hwId, hwDate = s.srcGetRev(4096 + k)
        lines.append("source %d board: ROM id %08x, ROM date %08x, hardware id %04x (%s)"
                     % (k, romId & 0xFFFFFFFF, romDate & 0xFFFFFFFF, hwId & 0xFFFFFFFF, hwDate))
    return "\n".join(lines)


def plot(m, png):
    """The picture: time data above, spectrum below, as the Octave demo draws it."""
    import matplotlib

    matplotlib.use("Agg")
    from matplotlib import pyplot

    blocksize, fs, span, x, f, spectrum = m["blocksize"], m["fs"], m["span"], m["x"], m["f"], m["spectrum"]
    labels = ["input 1: source 1, %g Hz sine, %g V peak" % (TONE, SINE_AMP),
              "input 2: source 2, random noise, %g V peak" % NOISE_AMP]
    fig = pyplot.figure(figsize=(10, 7.5), facecolor="w")
    ax1 = fig.add_axes([0.09, 0.6, 0.87, 0.33])
    t = numpy.arange(blocksize) / fs * 1000
    shown = slice(0, 256)
    ax1.plot(t[shown], x[shown, 0], "-", t[shown], x[shown, 1], "-")
    ax1.grid(True)
    ax1.set_xlim(0, t[255])
    ax1.set_ylim(-1, 1.5)  # room above the signals for the legend
    ax1.set_xlabel("time (ms)")
    ax1.set_ylabel("amplitude (V)")
    ax1.set_title("Time data: first %d of %d samples of block %d, sample rate %g kHz"
                  % (256, blocksize, m["blockNumber"], fs / 1000))
    ax1.legend(labels, loc="upper right", framealpha=1)

    ax2 = fig.add_axes([0.09, 0.09, 0.87, 0.33])
    level = 20 * numpy.log10(numpy.maximum(spectrum, 1e-9))
    ax2.plot(f / 1000, level[:, 0], "-", f / 1000, level[:, 1], "-")
    ax2.grid(True)
    ax2.set_xlim(0, span / 1000)
    ax2.set_ylim(-140, 20)
    ax2.set_yticks(range(-140, 21, 20))
    tone_level = 20 * numpy.log10(spectrum[:, 0].max())
    ax2.text(TONE / 1000 + 0.06, tone_level, "%g Hz: %.1f dBV" % (TONE, tone_level))
    ax2.set_xlabel("frequency (kHz)")
    ax2.set_ylabel("level (dBV peak)")
    ax2.set_title("Spectrum: Hann window, %d blocks averaged, lines %g Hz apart, span %g kHz"
                  % (m["nblocks"], fs / blocksize, span / 1000))
    ax2.legend(labels, loc="upper right", framealpha=1)
    fig.savefig(png, dpi=100)
    pyplot.close(fig)


def main():
    png = os.environ.get("QDA7720_DEMO_PNG") or os.path.join(os.getcwd(), "qda7720_demo.png")
    with qda7720.open(RESOURCE) as s:  # closed at the end of the block
        m = measure(s)
        print(summary(s, m))
    plot(m, png)
    print("plot written to %s" % png)


if __name__ == "__main__":
    main()
