// Loads the Windows plug-in into the MEX test host and calls it as a user
// would, against the driver library beside it: a session is opened, a
// constant is looked up and given by name, a setting is written and read
// back, a text comes back, the
// gateway's refusals arrive as host errors, and the plug-in still works
// after them.
//   mex_call_check PLUGIN.mexw32|PLUGIN.mexw64
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mexhost.h"

namespace {

// Count of failed checks; every check still runs and prints, and any nonzero count makes main end
// with status 1.
int g_failures = 0;

// Prints one ok or FAIL line per check; a newline in the description is shown as the two
// characters backslash and n, so the refusal texts that end in a newline keep their check on one
// output line.
void expect(bool ok, const std::string &what) {
  std::string shown;
  for (char c : what) shown += c == '\n' ? std::string("\\n") : std::string(1, c);
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", shown.c_str());
  if (!ok) ++g_failures;
}

mxArray *text(const char *s) { return mxCreateString(s); }

mxArray *number(double v) {
  mwSize dims[2] = {1, 1};
  mxArray *a = mxCreateNumericArray(2, dims, mxDOUBLE_CLASS, mxREAL);
  *static_cast<double *>(mxGetData(a)) = v;
  return a;
}

// Session handles go to the plug-in as 1x1 uint32 arrays, the class main requires of the handle
// that init returns.
mxArray *handle(uint32_t h) {
  mwSize dims[2] = {1, 1};
  mxArray *a = mxCreateNumericArray(2, dims, mxUINT32_CLASS, mxREAL);
  *static_cast<uint32_t *>(mxGetData(a)) = h;
  return a;
}

// One call's outcome; it owns the output arrays and destroys them when it goes out of scope, so a
// pointer read from out is valid only while its Call lives.
struct Call {
  bool failed = false;
  std::string error;
  std::vector<mxArray *> out;
  ~Call() {
    for (mxArray *a : out)
      if (a) mxDestroyArray(a);
  }
  // The first output counts as a status only when it is present and of class int32; otherwise
  // INT32_MIN, which never equals 0, so a missing or mistyped status fails the check instead of
  // being read as another class.
  int32_t status() const {
    return out.size() > 0 && out[0] && mxGetClassID(out[0]) == mxINT32_CLASS
               ? *static_cast<const int32_t *>(mxGetData(out[0]))
               : INT32_MIN;
  }
  std::string string(size_t i) const {
    if (i >= out.size() || !out[i] || mxGetClassID(out[i]) != mxCHAR_CLASS) return "<not text>";
    // M*N characters plus one for the terminating NUL that mxGetString writes.
    std::vector<char> buf(mxGetM(out[i]) * mxGetN(out[i]) + 1);
    mxGetString(out[i], buf.data(), buf.size());
    return buf.data();
  }
};

// Calls the plug-in with nlhs outputs; the inputs are destroyed afterwards.
void call(Call &c, int nlhs, std::vector<mxArray *> in) {
  // At least one slot even for nlhs 0, as qda_mexhost_call requires of plhs.
  c.out.assign(nlhs > 0 ? nlhs : 1, nullptr);
  const char *error = nullptr;
  std::vector<const mxArray *> prhs(in.begin(), in.end());
  c.failed = qda_mexhost_call(nlhs, c.out.data(), static_cast<int>(prhs.size()), prhs.data(), &error) != 0;
  // The host keeps the error text in a static string that the next call overwrites, so it is
  // copied here.
  if (c.failed) c.error = error;
  // The inputs are destroyed whether or not the call failed, so each input vector can be passed
  // only once.
  for (mxArray *a : in) mxDestroyArray(a);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PLUGIN\n", argv[0]);
    return 2;
  }
  const char *error = nullptr;
  if (qda_mexhost_load(argv[1], &error) != 0) {
    std::fprintf(stderr, "%s\n", error);
    return 1;
  }

  Call init;
  call(init, 2, {text("init"), text("VXI0::8::INSTR"), number(1), number(1)});
  expect(!init.failed && init.status() == 0, "[status, session] = qda7720('init', 'VXI0::8::INSTR', 1, 1)");
  // Every later command needs the session, so without a status of 0 and a uint32 handle in the
  // second output there is nothing left to check.
  if (init.failed || init.status() != 0 || mxGetClassID(init.out[1]) != mxUINT32_CLASS) {
    std::printf("no session: %s\n", init.error.c_str());
    return 1;
  }
  const uint32_t session = *static_cast<uint32_t *>(mxGetData(init.out[1]));
  expect(session != 0, "the session handle is not 0");

  // The hardware record's highest span is the sample clock over 2.56 in
  // whole hertz: 20000 at the default 51200 Hz on every target (x87
  // arithmetic puts the quotient a hair below 20000).
  Call hw;
  call(hw, 2, {text("getHWConfig"), handle(session), number(1), number(8)});
  const bool hw_ok = !hw.failed && hw.status() == 0 && mxGetClassID(hw.out[1]) == mxINT32_CLASS &&
                     mxGetM(hw.out[1]) * mxGetN(hw.out[1]) > 14;
  // The record must have more than 14 elements for index 14 to be in range; -1 marks a missing
  // record in the printed result.
  const int32_t top_span = hw_ok ? static_cast<int32_t *>(mxGetData(hw.out[1]))[14] : -1;
  expect(hw_ok && top_span == 20000, "qda7720('getHWConfig', session, 1, 8) gives the highest span 20000 (" +
                                         std::to_string(top_span) + ")");

  Call span_max;
  call(span_max, 1, {text("-constant"), text("SPAN_MAX")});
  // '-constant' returns the value itself in the first output, with no status ahead of it.
  const double max = span_max.failed ? NAN : *static_cast<double *>(mxGetData(span_max.out[0]));
  expect(!span_max.failed && max == 78125, "qda7720('-constant', 'SPAN_MAX') is 78125");

  Call by_name;
  // The constant's name stands where a number would go; the plug-in looks it up itself.
  call(by_name, 1, {text("setSpan"), handle(session), number(1), text("SPAN_MAX")});
  expect(!by_name.failed && by_name.status() == 0, "qda7720('setSpan', session, 1, 'SPAN_MAX') returns 0");
  Call set;
  // Writing 5000 after SPAN_MAX makes the read-back tell the two settings apart.
  call(set, 1, {text("setSpan"), handle(session), number(1), number(5000)});
  expect(!set.failed && set.status() == 0, "qda7720('setSpan', session, 1, 5000) returns 0");
  Call get;
  call(get, 2, {text("getSpan"), handle(session), number(1)});
  // NaN when the call fails or the value is not a double; NaN never equals 5000, so the check
  // fails.
  const double span = get.failed || mxGetClassID(get.out[1]) != mxDOUBLE_CLASS
                          ? NAN
                          : *static_cast<double *>(mxGetData(get.out[1]));
  expect(!get.failed && get.status() == 0 && span == 5000,
         "qda7720('getSpan', session, 1) reads back 5000 (" + std::to_string(span) + ")");

  // The module's own analysis: a 1 V, 1 kHz sine on input 1 at 12800
  // samples/s in 8192-sample blocks, its spectrum line (640) and its
  // third-octave band (an exponential detector, settled after two blocks).
  for (std::vector<mxArray *> in : std::vector<std::vector<mxArray *>>{
           {text("setActive"), handle(session), number(4097), text("CHANNEL_ON")},
           {text("setBlocksize"), handle(session), number(1), number(8192)},
           {text("setEnable"), handle(session), number(1), text("ENABLE_TYPE_FREQ"), text("ENABLE_ON")},
           {text("setEnable"), handle(session), number(1), text("ENABLE_TYPE_OCTAVE"), text("ENABLE_ON")},
           {text("setOctaveStartFreq"), handle(session), number(1), number(1000)},
           {text("setOctaveStopFreq"), handle(session), number(1), number(1000)},
           {text("initMeasure"), handle(session), number(1)}}) {
    Call c;
    // A separate Call per setting frees its outputs each time round, and each setting prints its
    // own ok or FAIL line.
    call(c, 1, in);
    expect(!c.failed && c.status() == 0, "a setting for the analysis returns 0");
  }
  // Element i of the second output, or NaN when the call failed or that output is missing, not
  // double, or has no element i.
  auto value = [](const Call &c, size_t i) {
    return c.failed || c.out.size() < 2 || !c.out[1] || mxGetClassID(c.out[1]) != mxDOUBLE_CLASS ||
                   mxGetM(c.out[1]) * mxGetN(c.out[1]) <= i
               ? NAN
               : static_cast<const double *>(mxGetData(c.out[1]))[i];
  };
  Call freq;
  call(freq, 3,
       {text("readFloat64Data"), handle(session), number(1), text("FREQ_DATA"), number(4096),
        text("WAIT_FLAG")});
  // Span 5000 times 2.56 gives 12800 samples/s; 12800 / 8192 = 1.5625 Hz per line, and 1000 /
  // 1.5625 = 640.
  const double line = value(freq, 640);
  expect(freq.status() == 0 && std::fabs(line - 1.0) < 0.01,
         "FREQ_DATA: the 1 kHz line reads 1 V (" + std::to_string(line) + ")");
  double band = NAN;
  int32_t octave_status = 0;
  // Three reads, of which only the last one's status and band are kept, so that the detector has
  // settled before the value is checked.
  for (int b = 0; b < 3; ++b) {
    Call octave;
    call(octave, 3,
         {text("readFloat64Data"), handle(session), number(1), text("OCTAVE_DATA"), number(4),
          text("WAIT_FLAG")});
    octave_status = octave.status();
    band = value(octave, 0);
  }
  // A sine of 1 V peak has an RMS of sqrt(0.5), about 0.707 V.
  expect(octave_status == 0 && std::fabs(band - std::sqrt(0.5)) < 0.02,
         "OCTAVE_DATA: the 1 kHz third reads 0.707 V RMS (" + std::to_string(band) + ")");

  Call serial;
  call(serial, 2, {text("getSerialNum"), handle(session), number(8)});
  expect(!serial.failed && serial.status() == 0 && serial.string(1) == "US41000008",
         "qda7720('getSerialNum', session, 8) is 'US41000008' (" + serial.string(1) + ")");

  Call message;
  // -1 stands as the error code whose text is asked for; the check needs only a non-empty char
  // output.
  call(message, 2, {text("error_message"), handle(session), number(-1)});
  expect(!message.failed && !message.string(1).empty() && message.string(1) != "<not text>",
         "qda7720('error_message', session, -1) gives a text (" + message.string(1) + ")");

  // Each expected text ends with a newline, because the host reports the error with its final
  // newline.
  struct Refusal {
    std::vector<mxArray *> in;
    const char *text;
    const char *what;
  } refusals[] = {
      {{text("noSuchCommand")}, "Name not a valid call.\n", "an unknown command"},
      {{number(42)}, "First argument must be a string.\n", "a number for the command name"},
      {{text("setSpan"), handle(session), number(1)},
       "Incorrect number of parameters.\n",
       "setSpan without its value"},
  };
  for (Refusal &r : refusals) {
    Call c;
    // These calls end in the host's error path, which leaves the plug-in in the middle of its
    // code; the getSpan that follows shows it still answers.
    call(c, 1, r.in);
    expect(c.failed && c.error == r.text,
           std::string(r.what) + " ends the call with \"" + r.text + "\" (got \"" + c.error + "\")");
  }

  Call again;
  call(again, 2, {text("getSpan"), handle(session), number(1)});
  expect(!again.failed && again.status() == 0, "the plug-in still works after refused calls");

  // Order tracking of input 1 on the default rack's shaft (3000 rev/min,
  // tach 1 on): 4096 samples at 3200 samples/s hold 64 revolutions, the
  // default DeltaOrder of 0.1 and MaxOrder of 10 give lines 0..100.
  const std::vector<std::vector<mxArray *>> order_setup = {
      {text("setSpan"), handle(session), number(1), number(1250)},
      {text("setBlocksize"), handle(session), number(1), number(4096)},
      {text("setActive"), handle(session), number(8193), text("CHANNEL_ON")},
      {text("setEnable"), handle(session), number(1), text("ENABLE_TYPE_ORDER"), text("ENABLE_ON")},
      {text("initMeasure"), handle(session), number(1)}};
  // Every setup step must return 0; one failure anywhere clears the flag for the single check
  // below.
  bool order_ready = true;
  for (const std::vector<mxArray *> &in : order_setup) {
    Call c;
    call(c, 1, in);
    order_ready = order_ready && !c.failed && c.status() == 0;
  }
  expect(order_ready, "order data enabled and a measurement of input 1 with tach 1 begun");
  Call orders;
  // 1250 times 2.56 gives 3200 samples/s; 4096 samples last 1.28 s, and 3000 rev/min is 50 rev/s,
  // which makes 64 revolutions; 200 values are asked for, more than the 101 expected.
  call(orders, 3,
       {text("readFloat64Data"), handle(session), number(1), text("ORDER_DATA"), number(200),
        text("WAIT_FLAG")});
  double lines = NAN;  // the count, in the class the plug-in gives it
  // The line count in the third output is accepted as either a double or an int32; for any other
  // class it stays NaN and the check fails.
  if (!orders.failed && orders.out[2] && mxGetClassID(orders.out[2]) == mxDOUBLE_CLASS)
    lines = *static_cast<const double *>(mxGetData(orders.out[2]));
  if (!orders.failed && orders.out[2] && mxGetClassID(orders.out[2]) == mxINT32_CLASS)
    lines = *static_cast<const int32_t *>(mxGetData(orders.out[2]));
  expect(!orders.failed && orders.status() == 0 && lines == 101,
         "readFloat64Data(session, 1, 'ORDER_DATA', 200, 'WAIT_FLAG') gives 101 order lines (" +
             std::to_string(lines) + ", status " + std::to_string(orders.status()) + ")");

  Call close;
  call(close, 1, {text("close"), handle(session)});
  expect(!close.failed && close.status() == 0, "qda7720('close', session) returns 0");

  // The summary line, and an exit status of 1 when any check failed.
  std::printf("%s\n", g_failures ? "FAILED" : "all plug-in calls passed");
  return g_failures ? 1 : 0;
}
