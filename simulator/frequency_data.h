// Spectra as the module computes them (frequency_data.cpp).
#ifndef QDA_SIM_FREQUENCY_DATA_H
#define QDA_SIM_FREQUENCY_DATA_H

#include <cstdint>
#include <vector>

#include "rack.h"

namespace sim {

// Linear magnitude spectrum (peak volts of each line) of a block: N/2 lines
// spaced fs/N, through the input's window (Window; the user window for
// WINDOW_USER1/2) and corrected for the window's gain.
std::vector<double> spectrum(const InputState &in, double window, const std::vector<double> &x);

// Weights the lines of a spectrum of a block sampled at fs with the
// acoustic A, B or C curve (Weighting), 1 at 1 kHz; WEIGHTING_OFF leaves
// them.
void apply_weighting(double kind, double fs, std::vector<double> &lines);

// Blocksizes the module makes spectra of: powers of two, 64..8192.
bool spectrum_blocksize(int64_t n);

// The module average of an input's spectra (AvgMode, AvgNumber, AvgWeight,
// AvgUpdate).
struct SpectrumAverage {
  std::vector<double> sum;      // running sum, sum of squares, maximum or mean
  int64_t blocks = 0;           // blocks in the current average
  bool finished = false;        // the current average reached AvgNumber
  double mode = 0, number = 0;  // the settings it was begun with
};

// Folds the spectrum of a new block into the average and sets the
// frequency data the input offers (*offered) and whether they are a
// finished average (*complete).
void fold_average(const Module &m, int input, SpectrumAverage &avg, const std::vector<double> &lines,
                  std::vector<double> *offered, bool *complete);

}  // namespace sim

#endif
