// Entry, dispatch and per-call bookkeeping.
#include "fixture.h"

#include "call.h"
#include "constants.h"
#include "convert.h"
#include "settings.h"

using host::Array;

using Dispatch = GatewayTest;

TEST_F(Dispatch, FirstArgumentFaults) {
  EXPECT_EQ(errorOf(0, {}), "All calls require at least one input.\n");
  Array five = host::scalar(5);
  // A non-char first argument is refused by class alone.
  EXPECT_EQ(errorOf(0, {five.get()}), "First argument must be a string.\n");
  // Only the class is tested: a char matrix is a name too (and no command).
  Array matrix = host::charMatrix(2, 3);
  // The 2x3 char matrix gets past the class test and fails only at the name lookup.
  EXPECT_EQ(errorOf(1, {matrix.get()}), "Name not a valid call.\n");
}

TEST_F(Dispatch, NameLengthAndCase) {
  Array long64 = host::text(std::string(64, 'a'));
  // A 64-character name fails at conversion, while a 63-character one reaches the lookup.
  EXPECT_EQ(errorOf(1, {long64.get()}), "Could not convert string data.\n");
  Array long63 = host::text(std::string(63, 'a'));
  EXPECT_EQ(errorOf(1, {long63.get()}), "Name not a valid call.\n");
  Array session = host::scalar(1, mxUINT32_CLASS);
  // The lookup is exact: case, emptiness, a leading '-' that is not a known command, and a
  // trailing space all fail, and the driver is never called.
  for (const char *name : {"Close", "", "-foo", "close "}) {
    Array text = host::text(name);
    EXPECT_EQ(errorOf(1, {text.get(), session.get()}), "Name not a valid call.\n") << name;
  }
  EXPECT_TRUE(recording::calls().empty());
}

TEST_F(Dispatch, CountsCheckedOnlyAfterTheNameMatched) {
  Array close = host::text("close");
  Array session = host::scalar(7, mxUINT32_CLASS);
  // close needs exactly one output and one argument after its name. Wrong counts are reported only
  // once the name has matched, and the driver stays untouched.
  EXPECT_EQ(errorOf(0, {close.get(), session.get()}), "Incorrect number of parameters.\n");
  EXPECT_EQ(errorOf(2, {close.get(), session.get()}), "Incorrect number of parameters.\n");
  EXPECT_EQ(errorOf(1, {close.get()}), "Incorrect number of parameters.\n");
  EXPECT_TRUE(recording::calls().empty());
}

TEST_F(Dispatch, CloseFamilyPassesAll32BitsAndReturnsTheStatus) {
  recording::onCall("reset", [](const recording::Call &) { return -1074003951; });
  for (const char *member : {"displayState", "close", "deleteAllChanGroups", "reset"}) {
    // This reset also clears the action registered before the loop, so the scripted status is
    // registered again, only for reset.
    recording::reset();
    if (std::string(member) == "reset")
      recording::onCall("reset", [](const recording::Call &) { return -1074003951; });
    Array name = host::text(member);
    Array session = host::scalar(4294967040.0, mxUINT32_CLASS);  // 0xFFFFFF00
    // The uint32 session must reach the driver with all 32 bits intact. The status comes back as a
    // 1x1 int32, unchanged, including the scripted nonzero one.
    host::CallResult r = host::call(1, {name.get(), session.get()});
    ASSERT_EQ(recording::calls().size(), 1u);
    const recording::Call &c = recording::calls()[0];
    EXPECT_EQ(c.command, member);
    ASSERT_EQ(c.args.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(c.args[0].integer), 0xFFFFFF00u);
    ASSERT_EQ(r.outputs.size(), 1u);
    EXPECT_EQ(mxGetClassID(r.outputs[0].get()), mxINT32_CLASS);
    EXPECT_EQ(mxGetM(r.outputs[0].get()), 1u);
    EXPECT_EQ(mxGetN(r.outputs[0].get()), 1u);
    EXPECT_EQ(host::valueAt(r.outputs[0].get(), 0), std::string(member) == "reset" ? -1074003951 : 0);
  }
}

TEST_F(Dispatch, FailedConversionCreatesNothingAndTheNextCallStartsEmpty) {
  Array name = host::text("setTrigger");
  // The session is given as a double here, and eight argument positions follow it.
  Array session = host::scalar(1);
  Array ok = host::text("TRIGGER_LEVEL_UPPER");
  Array bad = host::text("NO_SUCH_CONSTANT");
  // Seven constant names convert, the eighth fails: the host releases the
  // seven blocks, no output exists and the driver is not called.
  EXPECT_EQ(errorOf(1, {name.get(), session.get(), ok.get(), ok.get(), ok.get(), ok.get(), ok.get(), ok.get(),
                        bad.get()}),
            "Constant lookup failure.\n");
  EXPECT_TRUE(recording::calls().empty());
  // No live block remains, which shows the host freed the seven blocks the failed call had
  // registered.
  EXPECT_EQ(host::liveBlocks(), 0u);
  host::resetBlocks();
  Array close = host::text("close");
  host::call(1, {close.get(), session.get()});
  // The next call starts with an empty temporary list and allocates nothing, so nothing carries
  // over from the failed call.
  EXPECT_EQ(tempAllocList.count, 0);
  EXPECT_EQ(host::blocks().size(), 0u);
}

TEST_F(Dispatch, SetTriggerWithEightConstantNamesFreesEveryBlockOnceInReverseOrder) {
  Array name = host::text("setTrigger");
  Array c = host::text("TRIGGER_LEVEL_UPPER");
  // The first constant fills the session's position, so the driver receives eight arguments.
  host::call(1, {name.get(), c.get(), c.get(), c.get(), c.get(), c.get(), c.get(), c.get(), c.get()});
  const std::vector<host::Block> &blocks = host::blocks();
  ASSERT_EQ(blocks.size(), 8u);
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(blocks[i].frees, 1) << "block " << i;
    // Freed in reverse: the block allocated i-th gets free order 8 - i, so the first block
    // allocated is the last one freed.
    EXPECT_EQ(blocks[i].freeOrder, static_cast<int>(blocks.size() - i)) << "block " << i;
  }
  ASSERT_EQ(recording::calls().size(), 1u);
  const recording::Call &call = recording::calls()[0];
  ASSERT_EQ(call.args.size(), 8u);
  for (size_t i : {0u, 1u, 2u, 3u, 6u, 7u}) EXPECT_EQ(call.args[i].integer, 417) << i;
  // Positions 4 and 5 are reals and the rest are integers; each must carry the constant's value,
  // 417.
  for (size_t i : {4u, 5u}) EXPECT_EQ(call.args[i].real, 417.0) << i;
}

TEST_F(Dispatch, RegisterTempRefusesATwentyFirstBlockWithoutLeaking) {
  tempAllocList.count = 0;
  for (int i = 0; i < kTempSlots; ++i) registerTemp(mxCalloc(1, 1));
  void *extra = mxCalloc(1, 1);
  try {
    registerTemp(extra);
    ADD_FAILURE() << "a 21st block was accepted";
  } catch (const host::MexError &e) {
    EXPECT_STREQ(e.what(), "Too many temporary blocks.\n");
  }
  EXPECT_EQ(tempAllocList.count, kTempSlots);
  releaseTemps();
  // The refused block was never listed, yet no block stays live and each was freed exactly once,
  // so registerTemp must free the refused block itself before raising.
  EXPECT_EQ(host::liveBlocks(), 0u);
  for (const host::Block &b : host::blocks()) EXPECT_EQ(b.frees, 1);
}
