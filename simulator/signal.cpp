// Signal model: what each source channel generates and what each input sees
// through the loopback. Every value is a pure function of the module's
// settings and the sample index, so the same configuration and calls give
// the same data.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "constants.h"
#include "measure.h"
#include "params.h"

namespace sim {

namespace {

constexpr double kPi = 3.14159265358979323846;

uint64_t mix(uint64_t x) {  // splitmix64 finaliser
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Standard normal value from a key (Box-Muller on two hashed uniforms).
double gauss(uint64_t key) {
  uint64_t a = mix(key), b = mix(key ^ 0xD1B54A32D192ED03ull);
  double u1 = (static_cast<double>(a >> 11) + 1.0) / 9007199254740993.0;
  double u2 = static_cast<double>(b >> 11) / 9007199254740992.0;
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2);
}

uint64_t key_of(uint64_t a, uint64_t b, uint64_t c, int64_t n) {
  return mix(mix(mix(a) ^ b) ^ c) ^ static_cast<uint64_t>(n);
}

bool is_burst(int mode) {
  switch (mode) {
    case ki(k::SOURCE_MODE_BSINE): case ki(k::SOURCE_MODE_BRAND): case ki(k::SOURCE_MODE_BRANDZ):
    case ki(k::SOURCE_MODE_BPRAND): case ki(k::SOURCE_MODE_BPRANDZ): case ki(k::SOURCE_MODE_BARB):
    case ki(k::SOURCE_MODE_BARB_ROFF): case ki(k::SOURCE_MODE_BUSR): case ki(k::SOURCE_MODE_BDNLD):
      return true;
    default:
      return false;
  }
}

}  // namespace

double source_amplitude(const Module &m, int source) {
  ChanType S = ChanType::Source;
  return range_volts(pval(m, P::Range, S, source)) * pval(m, P::AmpScale, S, source);
}

bool source_shut_down(const Module &m, int source) {
  return pval(m, P::Active, ChanType::Source, source) == k::CHANNEL_ON && source_amplitude(m, source) > 10.0;
}

bool source_is_sine(const Module &m, int source) {
  int mode = static_cast<int>(pval(m, P::SourceMode, ChanType::Source, source));
  return mode == ki(k::SOURCE_MODE_SINE) || mode == ki(k::SOURCE_MODE_BSINE) ||
         mode == ki(k::SOURCE_MODE_MSINE);
}

bool source_is_arb(const Module &m, int source) {
  int mode = static_cast<int>(pval(m, P::SourceMode, ChanType::Source, source));
  return mode == ki(k::SOURCE_MODE_ARB) || mode == ki(k::SOURCE_MODE_BARB) ||
         mode == ki(k::SOURCE_MODE_ARB_ROFF) || mode == ki(k::SOURCE_MODE_BARB_ROFF) ||
         mode == ki(k::SOURCE_MODE_USR) || mode == ki(k::SOURCE_MODE_BUSR);
}

double source_signal(const Module &m, int source, int64_t n, double fs) {
  const ChanType S = ChanType::Source;
  if (pval(m, P::Active, S, source) != k::CHANNEL_ON) return 0.0;
  double out = pval(m, P::SourceOutput, S, source);
  if (out == k::SOURCE_OUTPUT_GROUNDED || out == k::SOURCE_OUTPUT_OPEN) return 0.0;
  if (source_shut_down(m, source)) return 0.0;
  int mode = static_cast<int>(pval(m, P::SourceMode, S, source));
  double a = source_amplitude(m, source);
  double t = static_cast<double>(n) / fs;
  if (is_burst(mode)) {
    // Bursts repeat every source block (SourceBlocksize samples at 2.56 x
    // SourceSpan) and are on for DutyCycle of it.
    double period = pval(m, P::SourceBlocksize, S, source) / (2.56 * pval(m, P::SourceSpan, S, source));
    double phase = std::fmod(t, period);
    if (phase < 0) phase += period;
    if (phase >= pval(m, P::DutyCycle, S, source) * period) return 0.0;
  }
  uint64_t seed = static_cast<uint64_t>(pval(m, P::SourceSeed, S, source));
  switch (mode) {
    case ki(k::SOURCE_MODE_SINE):
    case ki(k::SOURCE_MODE_BSINE): {
      double f = pval(m, P::SineFreq, S, source);
      double ph = pval(m, P::SinePhase, S, source) * kPi / 180.0;
      return a * std::sin(2.0 * kPi * f * t + ph);
    }
    case ki(k::SOURCE_MODE_MSINE): {
      // Three tones at f, 2f and 3f, a third of the amplitude each.
      double f = pval(m, P::SineFreq, S, source);
      double ph = pval(m, P::SinePhase, S, source) * kPi / 180.0;
      double v = 0;
      for (int h = 1; h <= 3; ++h) v += std::sin(2.0 * kPi * h * f * t + h * ph);
      return a * v / 3.0;
    }
    case ki(k::SOURCE_MODE_RAND): case ki(k::SOURCE_MODE_BRAND):
    case ki(k::SOURCE_MODE_RANDZ): case ki(k::SOURCE_MODE_BRANDZ):
    case ki(k::SOURCE_MODE_PRAND): case ki(k::SOURCE_MODE_BPRAND):
    case ki(k::SOURCE_MODE_PRANDZ): case ki(k::SOURCE_MODE_BPRANDZ): {
      // Gaussian noise, RMS a quarter of the amplitude, clipped at the
      // amplitude. Periodic random repeats every source block.
      int64_t idx = n;
      if (mode == ki(k::SOURCE_MODE_PRAND) || mode == ki(k::SOURCE_MODE_BPRAND) ||
          mode == ki(k::SOURCE_MODE_PRANDZ) || mode == ki(k::SOURCE_MODE_BPRANDZ)) {
        int64_t p = static_cast<int64_t>(pval(m, P::SourceBlocksize, S, source));
        idx = ((n % p) + p) % p;
      }
      double v = 0.25 * a * gauss(key_of(seed, static_cast<uint64_t>(m.cfg.la), 0x5000u + static_cast<uint64_t>(source), idx));
      return std::max(-a, std::min(a, v));
    }
    default:
      break;
  }
  if (source_is_arb(m, source)) {
    const std::vector<int32_t> &buf = m.sources[static_cast<size_t>(source)].buffer;
    if (buf.empty()) return 0.0;
    int64_t len = static_cast<int64_t>(buf.size());
    int64_t i = ((n % len) + len) % len;
    return a * static_cast<double>(buf[static_cast<size_t>(i)]) / 2147483648.0;
  }
  return 0.0;  // download and clear modes produce no output
}

double input_signal(const Module &m, int input, int64_t n, double fs) {
  const ChanType I = ChanType::Input;
  double range = pval(m, P::Range, I, input);
  double sigma = 20e-6 + 1e-5 * range_volts(range);
  double noise = sigma * gauss(key_of(0x51A7u, static_cast<uint64_t>(m.cfg.la), static_cast<uint64_t>(input), n));
  double high = pval(m, P::InputHigh, I, input);
  bool ac = pval(m, P::Coupling, I, input) == k::COUPLING_AC ||
            pval(m, P::Coupling, I, input) == k::COUPLING_AC_BOB_QD;
  double dc = ac ? 0.0 : pval(m, P::InputOffset, I, input);
  if (high == k::INPUT_HIGH_GROUNDED) return dc + noise;
  if (high != k::INPUT_HIGH_NORMAL) return (ac ? 0.0 : dc + pmod(m, P::CalVoltage)) + noise;
  double v = 0.0;
  if (m.cfg.sources > 0) {
    // Loopback: input i (from 0) sees source i mod S.
    int src = input % m.cfg.sources;
    v = source_signal(m, src, n, fs);
    // The anti-alias filters remove tones above the span.
    bool aa = pval(m, P::AntiAliasAnalog, I, input) == k::ANTI_ALIAS_ANALOG_ON ||
              pval(m, P::AntiAliasDigital, I, input) != k::ANTI_ALIAS_DIGITAL_OFF;
    if (aa && source_is_sine(m, src) && pval(m, P::SineFreq, ChanType::Source, src) > fs / 2.56)
      v *= 1e-4;
  }
  return v + dc + noise;
}

}  // namespace sim
