// The module's digital filters: the anti-alias filter in front of every
// input and the lowpass the octave analysis decimates through, both
// linear-phase FIR filters designed by the windowed-sinc method with a
// Kaiser window.
#ifndef QDA_SIM_FILTERS_H
#define QDA_SIM_FILTERS_H

#include <cstdint>
#include <vector>

namespace sim {

// A lowpass of `taps` (odd) coefficients whose gain is 1 at DC and one half
// at `cutoff` (a fraction of the sample rate), Kaiser window of `beta`.
std::vector<double> kaiser_lowpass(int taps, double cutoff, double beta);

// Magnitude of the response of coefficients h at f (a fraction of the
// sample rate).
double fir_gain(const std::vector<double> &h, double f);

// The anti-alias filter at 2.56 x span: flat within 0.01 dB up to 0.40 of
// the sample rate (the span is 0.39), at least 70 dB down from 0.467 of
// it. Zero phase: output sample n is centred on input sample n.
const std::vector<double> &anti_alias_taps();
// Samples the anti-alias filter reaches on either side of the one it makes.
int anti_alias_reach();
// Gain of the anti-alias filter for a tone of f Hz sampled at fs: 1 up to
// the span (fs / 2.56; the filter's ripple there is below 0.002 dB), its
// response from there to half the sample rate, and the analog stage's
// 80 dB beyond.
double anti_alias_gain(double f, double fs);

// out[i] = sum_k h[k] x[i + k] for i < n: x holds n + h.size() - 1 samples.
void fir_apply(const std::vector<double> &h, const double *x, int64_t n, double *out);

}  // namespace sim

#endif
