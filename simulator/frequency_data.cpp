// Spectra as the module computes them: the window, the transform, and the
// module averaging of the spectra block after block.
#include "frequency_data.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "constants.h"
#include "fft.h"
#include "params.h"

namespace sim {

namespace {

constexpr double kPi = 3.14159265358979323846;

double window_value(const InputState &in, double kind, size_t i, size_t n) {
  double x = 2.0 * kPi * static_cast<double>(i) / static_cast<double>(n);
  if (kind == qda7720::WINDOW_HANNING) return 0.5 - 0.5 * std::cos(x);
  if (kind == qda7720::WINDOW_FLATTOP)
    return 0.21557895 - 0.41663158 * std::cos(x) + 0.277263158 * std::cos(2 * x) -
           0.083578947 * std::cos(3 * x) + 0.006947368 * std::cos(4 * x);
  if ((kind == qda7720::WINDOW_USER1 || kind == qda7720::WINDOW_USER2) && in.user_window.size() == n)
    return in.user_window[i] * in.user_window_scale;
  return 1.0;
}

// The window of a kind and size, computed once (user windows are the
// input's own and are read each time).
const std::vector<double> &window_table(const InputState &in, double kind, size_t n,
                                        std::vector<double> *user) {
  if (kind == qda7720::WINDOW_USER1 || kind == qda7720::WINDOW_USER2) {
    user->resize(n);
    for (size_t i = 0; i < n; ++i) (*user)[i] = window_value(in, kind, i, n);
    return *user;
  }
  static std::map<std::pair<double, size_t>, std::vector<double>> tables;
  std::vector<double> &w = tables[{kind, n}];
  if (w.size() != n) {
    w.resize(n);
    for (size_t i = 0; i < n; ++i) w[i] = window_value(in, kind, i, n);
  }
  return w;
}

}  // namespace

std::vector<double> spectrum(const InputState &in, double window, const std::vector<double> &x) {
  size_t n = x.size();
  std::vector<double> user;
  const std::vector<double> &w = window_table(in, window, n, &user);
  std::vector<double> a(n), re(n / 2 + 1), im(n / 2 + 1);
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    sum += w[i];
    a[i] = x[i] * w[i];
  }
  real_fft(n).transform(a.data(), re.data(), im.data());
  if (sum == 0) sum = 1;
  std::vector<double> out(n / 2);
  const double dc = 1.0 / sum, line = 2.0 / sum;
  for (size_t i = 0; i < n / 2; ++i) out[i] = std::sqrt(re[i] * re[i] + im[i] * im[i]) * (i == 0 ? dc : line);
  return out;
}

bool power_of_two(int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

bool spectrum_blocksize(int64_t n) {
  return power_of_two(n) && n >= qda7720::FFT_BLOCKSIZE_MIN && n <= qda7720::FFT_BLOCKSIZE_MAX;
}

// Folds the spectrum of a new block into the input's module average and
// sets what the input offers as frequency data.
//   AVG_NONE  the block's own spectrum.
//   AVG_LIN   mean of the line magnitudes over AvgNumber blocks.
//   AVG_RMS   root of the mean square of the line magnitudes over AvgNumber blocks.
//   AVG_PEAK  each line's largest magnitude over AvgNumber blocks.
//   AVG_EXPO  exponential mean: each block moves it by 1/AvgWeight of the
//             difference (by 1/k for the k-th block while k < AvgWeight).
// A finished average (AvgNumber blocks in) is offered until the next block
// begins a new one. The offered spectrum follows the average every
// AvgUpdate blocks, and always when an average finishes.
void fold_average(const Module &m, int input, SpectrumAverage &avg, const std::vector<double> &lines,
                  std::vector<double> *offered, bool *complete) {
  const ChanType type = ChanType::Input;
  double mode = param_value(m, Param::AvgMode, type, input);
  double number = param_value(m, Param::AvgNumber, type, input);
  int64_t update = std::max<int64_t>(1, static_cast<int64_t>(param_value(m, Param::AvgUpdate, type, input)));
  double weight = param_value(m, Param::AvgWeight, type, input);
  if (mode == qda7720::AVG_NONE) {
    *offered = lines;
    *complete = false;
    avg.blocks = 0;
    return;
  }
  if (avg.finished || avg.mode != mode || avg.number != number || avg.sum.size() != lines.size()) {
    avg.sum.assign(lines.size(), 0.0);
    avg.blocks = 0;
    avg.finished = false;
    avg.mode = mode;
    avg.number = number;
  }
  ++avg.blocks;
  const double count = static_cast<double>(avg.blocks);
  std::vector<double> &acc = avg.sum;
  for (size_t i = 0; i < lines.size(); ++i) {
    double x = lines[i];
    if (mode == qda7720::AVG_LIN)
      acc[i] += x;
    else if (mode == qda7720::AVG_RMS)
      acc[i] += x * x;
    else if (mode == qda7720::AVG_PEAK)
      acc[i] = std::max(acc[i], x);
    else
      acc[i] += (x - acc[i]) / std::min(count, weight);  // AVG_EXPO
  }
  avg.finished = mode != qda7720::AVG_EXPO && count >= number;
  if (avg.blocks % update != 0 && !avg.finished && !offered->empty()) return;
  offered->resize(acc.size());
  for (size_t i = 0; i < acc.size(); ++i) {
    if (mode == qda7720::AVG_LIN)
      (*offered)[i] = acc[i] / count;
    else if (mode == qda7720::AVG_RMS)
      (*offered)[i] = std::sqrt(acc[i] / count);
    else
      (*offered)[i] = acc[i];
  }
  *complete = avg.finished;
}

namespace {

// Magnitude of the A, B or C weighting curve at f (Hz), before its
// normalisation to 1 at 1 kHz.
double weighting_curve(double kind, double f) {
  const double f2 = f * f, c1 = 20.6 * 20.6, c4 = 12194.0 * 12194.0;
  if (kind == qda7720::WEIGHTING_A)
    return c4 * f2 * f2 / ((f2 + c1) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) * (f2 + c4));
  if (kind == qda7720::WEIGHTING_B)
    return c4 * f2 * f / ((f2 + c1) * std::sqrt(f2 + 158.5 * 158.5) * (f2 + c4));
  return c4 * f2 / ((f2 + c1) * (f2 + c4));  // WEIGHTING_C
}

}  // namespace

void apply_weighting(double kind, double fs, std::vector<double> &lines) {
  if (kind == qda7720::WEIGHTING_OFF || lines.empty()) return;
  const double at_1khz = weighting_curve(kind, 1000.0);
  const double spacing = fs / (2.0 * static_cast<double>(lines.size()));
  for (size_t i = 0; i < lines.size(); ++i)
    lines[i] *= weighting_curve(kind, spacing * static_cast<double>(i)) / at_1khz;
}

}  // namespace sim
