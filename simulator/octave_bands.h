// Octave and third-octave band levels as the module computes them: a bank
// of band filters run on each input's continuous stream from the start of
// the measurement, one detector per band.
#ifndef QDA_SIM_OCTAVE_BANDS_H
#define QDA_SIM_OCTAVE_BANDS_H

#include <cstdint>
#include <vector>

#include "rack.h"
#include "signals.h"

namespace sim {

// Mid-band frequencies (Hz, ascending) of the bands an input offers at a
// span: base-10 bands, 1000 x 10^(3x/10) Hz (full octaves) or
// 1000 x 10^(x/10) Hz (thirds) for whole x, from the band whose mid
// frequency is nearest OctaveStartFreq (on a logarithmic scale) to the one
// nearest OctaveStopFreq, keeping those whose mid frequency is at most the
// span and whose upper edge lies below half the sample rate.
std::vector<double> octave_band_mids(const Module &m, int input, double span);

class OctaveAnalysis;

// An input's octave analysis within one measurement: the settings it was
// begun with, its filters and detectors, and how far it has run.
class OctaveBank {
 public:
  OctaveBank(const Module &m, int input, double fs);
  ~OctaveBank();
  OctaveBank(const OctaveBank &) = delete;
  OctaveBank &operator=(const OctaveBank &) = delete;
  // Runs the input's stream up to sample `end` (exclusive) and writes the
  // band values then (RMS volts, weighted; one per band).
  // bank: sources shared with other inputs' analyses (may be null).
  void values_at(const Module &m, int input, int64_t end, std::vector<double> *values,
                 SourceBank *bank = nullptr);
  size_t bands() const;

 private:
  OctaveAnalysis *analysis_;
};

}  // namespace sim

#endif
