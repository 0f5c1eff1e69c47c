// The dash options and the buffer-length settings.
#include "fixture.h"
#include "call.h"
#include "constants.h"
#include "convert.h"
#include "settings.h"

using host::Array;

using Options = GatewayTest;

// -constant with one output returns the table value as a double scalar. Names match
// case-sensitively, a non-text argument is refused, and a call asking for no output is a wrong
// argument count.
TEST_F(Options, ConstantLookup) {
  Array option = host::text("-constant");
  const std::vector<std::pair<const char *, double>> table = {
      {"SPAN_MAX", 78125}, {"SPAN_MIN", 0.024}, {"MODEL_CODE_DA7721", 514}};
  for (const auto &[name, value] : table) {
    Array text = host::text(name);
    host::CallResult r = host::call(1, {option.get(), text.get()});
    ASSERT_EQ(r.outputs.size(), 1u);
    EXPECT_EQ(mxGetClassID(r.outputs[0].get()), mxDOUBLE_CLASS);
    EXPECT_EQ(host::valueAt(r.outputs[0].get(), 0), value);
  }
  Array lower = host::text("span_max"), five = host::scalar(5), name = host::text("SPAN_MAX");
  EXPECT_EQ(errorOf(1, {option.get(), lower.get()}), "Constant lookup failure.\n");
  EXPECT_EQ(errorOf(1, {option.get(), five.get()}), "String argument expected.\n");
  EXPECT_EQ(errorOf(0, {option.get(), name.get()}), "Wrong number of arguments.\n");
  // None of the calls, the failed ones included, leaves a host allocation live.
  EXPECT_EQ(host::liveBlocks(), 0u);
}

// For each length option, one value with no output sets it, and no value with one output reads it
// back as int32; a value together with an output is refused.
TEST_F(Options, BufferLengthsSetReadAndRefuse) {
  for (const char *option : {"-charBufLen", "-intBufLen", "-realBufLen"}) {
    Array name = host::text(option);
    Array v512 = host::scalar(512);
    host::call(0, {name.get(), v512.get()});
    host::CallResult r = host::call(1, {name.get()});
    EXPECT_EQ(mxGetClassID(r.outputs[0].get()), mxINT32_CLASS);
    EXPECT_EQ(host::valueAt(r.outputs[0].get(), 0), 512) << option;
    EXPECT_EQ(errorOf(1, {name.get(), v512.get()}), "Wrong number of arguments.\n");
    // 0.9 is refused along with 0, so a fraction is cut to its integer before the check;
    // 2147483648 is one past the int32 maximum.
    for (double bad : {0.0, 0.9, -3.0, 2147483648.0}) {
      Array v = host::scalar(bad);
      EXPECT_EQ(errorOf(0, {name.get(), v.get()}), "Length must be greater than 0.\n") << bad;
    }
    Array text = host::text("SPAN_MAX");
    EXPECT_EQ(errorOf(0, {name.get(), text.get()}), "Invalid matrix class.\n");
    // 1.7 is accepted and reads back as 1, cut the same way.
    Array v17 = host::scalar(1.7);
    host::call(0, {name.get(), v17.get()});
    r = host::call(1, {name.get()});
    EXPECT_EQ(host::valueAt(r.outputs[0].get(), 0), 1) << option;
  }
  EXPECT_EQ(charBufLen, 1);
  EXPECT_EQ(intBufLen, 1);
  EXPECT_EQ(realBufLen, 1);
}

// -reset sets the three lengths back to 256, 256 and 1024, with two extra arguments or none; one
// output is allowed and gets nothing. One extra argument is refused and leaves the setting as it
// was.
TEST_F(Options, ResetForms) {
  Array reset = host::text("-reset"), one = host::scalar(1), two = host::scalar(2);
  charBufLen = 5, intBufLen = 6, realBufLen = 7;
  host::call(0, {reset.get(), one.get(), two.get()});
  EXPECT_EQ(charBufLen, 256);
  EXPECT_EQ(intBufLen, 256);
  EXPECT_EQ(realBufLen, 1024);
  charBufLen = 5;
  host::CallResult r = host::call(1, {reset.get()});
  EXPECT_TRUE(r.outputs.empty());
  EXPECT_EQ(charBufLen, 256);
  charBufLen = 5;
  EXPECT_EQ(errorOf(1, {reset.get(), one.get()}), "Wrong number of arguments.\n");
  EXPECT_EQ(charBufLen, 5);
}

TEST_F(Options, LockAndUnlock) {
  Array lock = host::text("-lock"), unlock = host::text("-unlock"), one = host::scalar(1);
  int before = host::lockCount();
  host::call(0, {lock.get()});
  EXPECT_EQ(host::lockCount(), before + 1);
  host::call(0, {unlock.get()});
  EXPECT_EQ(host::lockCount(), before);
  EXPECT_EQ(errorOf(0, {lock.get(), one.get()}), "Wrong number of arguments.\n");
  EXPECT_EQ(errorOf(1, {unlock.get()}), "Wrong number of arguments.\n");
  // Option names match only exactly: a changed case or a prefix is no name at all.
  for (const char *name : {"-Reset", "-const"}) {
    Array text = host::text(name);
    EXPECT_EQ(errorOf(0, {text.get()}), "Name not a valid call.\n") << name;
  }
}
