// The particular rules of single families: readRawData's class choice,
// guarded text and column outputs, counts refused when negative, vectors
// shorter than their count, and the pre-filled word columns.
#include <cstring>

#include "fixture.h"
#include "call.h"
#include "constants.h"
#include "convert.h"
#include "settings.h"

using host::Array;

namespace {

// Builds the owned input arrays with the command name first and the rest moved in behind it, in
// order; the caller's vector is taken by value, so moving out of it costs the caller nothing.
std::vector<Array> inputsOf(const std::string &command, std::vector<Array> rest) {
  std::vector<Array> all;
  all.push_back(host::text(command));
  for (Array &a : rest) all.push_back(std::move(a));
  return all;
}

// Gathers the arguments into a vector in their written order and hands it to the vector overload;
// a call with a single std::vector<Array> resolves to that overload, because a non-template is
// preferred when both match equally.
template <typename... A>
std::vector<Array> inputsOf(const std::string &command, A... rest) {
  std::vector<Array> list;
  (list.push_back(std::move(rest)), ...);
  return inputsOf(command, std::move(list));
}

// The pointers do not own anything, so the owned vector must outlive every call made with them.
std::vector<const mxArray *> raw(const std::vector<Array> &owned) {
  std::vector<const mxArray *> out;
  for (const Array &a : owned) out.push_back(a.get());
  return out;
}

// The handle value is not checked by these rules, so any scalar serves as the session.
Array session() { return host::scalar(1); }
Array num(double v) { return host::scalar(v); }

}  // namespace

using Rules = GatewayTest;

// readRawData first asks getDataSize about the resource in input 2 (5 here) and picks the column
// class from the answer: 331 gives int16, 334 single, and every other size in the table int32.
TEST_F(Rules, ReadRawDataChoosesTheColumnClassFromTheDataSize) {
  const std::vector<std::pair<int32_t, mxClassID>> table = {
      {331, mxINT16_CLASS}, {334, mxSINGLE_CLASS}, {332, mxINT32_CLASS}, {333, mxINT32_CLASS},
      {330, mxINT32_CLASS}, {758, mxINT32_CLASS},  {759, mxINT32_CLASS}};
  for (const auto &[dataSize, cls] : table) {
    recording::reset();
    int32_t size = dataSize;
    // The stub writes the size through the pointer in argument 2 and returns a failing status, so
    // the class can only follow from the written size.
    recording::onCall("getDataSize", [size](const recording::Call &c) {
      *static_cast<qda_int32_t *>(const_cast<void *>(c.args[2].pointer)) = size;
      return -1;  // the query's status is not examined
    });
    // The fourth input is the count, so each column should have 1024 rows whatever its class.
    auto owned = inputsOf("readRawData", session(), num(5), num(0), num(1024), num(1));
    host::CallResult r = host::call(3, raw(owned));
    ASSERT_EQ(recording::calls().size(), 2u);
    EXPECT_EQ(recording::calls()[0].command, "getDataSize");
    EXPECT_EQ(recording::calls()[0].args[1].integer, 5);
    EXPECT_EQ(mxGetClassID(r.outputs[1].get()), cls) << dataSize;
    EXPECT_EQ(mxGetM(r.outputs[1].get()), 1024u);
  }
  // A wrong count ends the call before the data size is asked for.
  recording::reset();
  // Two outputs instead of readRawData's three must fail before getDataSize is called, so the
  // recording stays empty.
  auto owned = inputsOf("readRawData", session(), num(5), num(0), num(8), num(1));
  EXPECT_EQ(errorOf(2, raw(owned)), "Incorrect number of parameters.\n");
  EXPECT_TRUE(recording::calls().empty());
}

// A text naming a constant may stand where an integer is expected: NO_WARNING reaches the driver
// as 0, WAIT_FLAG as 1 and TRIGGER_LEVEL_UPPER as 417, each in the slot its family's argument
// order gives.
TEST_F(Rules, ConstantNamesReachTheDriverAsTheirValues) {
  auto warning = inputsOf("getMeasWarningString", session(), num(32), host::text("NO_WARNING"));
  host::call(2, raw(warning));
  EXPECT_EQ(recording::calls().back().args[3].integer, 0);
  auto data = inputsOf("readFloat64Data", session(), num(1), num(0), num(4), host::text("WAIT_FLAG"));
  host::call(3, raw(data));
  EXPECT_EQ(recording::calls().back().args[6].integer, 1);
  auto level = inputsOf("setTriggerLevel", session(), num(1), host::text("TRIGGER_LEVEL_UPPER"), num(0.5));
  host::call(1, raw(level));
  EXPECT_EQ(recording::calls().back().args[2].integer, 417);
}

// A driver that fills an unsized text buffer with its longest text.
static qda_status_t writeLongestText(void *buffer) {
  // Writes QDA_TEXT_MAX - 1 characters and a terminator, the longest text that fits a
  // QDA_TEXT_MAX-byte buffer.
  std::memset(buffer, 'x', QDA_TEXT_MAX - 1);
  static_cast<char *>(buffer)[QDA_TEXT_MAX - 1] = '\0';
  return 0;
}

// bufferArg is the driver argument that holds the text buffer, and textOutput is the output made
// from it; both follow each family's argument and output order.
TEST_F(Rules, FixedTextBuffersCannotBeOverrunBySmallCharBufLen) {
  struct Case {
    const char *command;
    std::vector<double> inputs;
    int nlhs;
    size_t bufferArg, textOutput;
  };
  const std::vector<Case> table = {
      {"error_message", {1, -3}, 2, 2, 1}, {"getSerialNum", {1, 2}, 2, 2, 1},
      {"self_test", {1}, 3, 2, 2},         {"error_query", {1}, 3, 2, 2},
      {"srcGetRev", {1, 4097}, 5, 5, 4},   {"getCurrentData", {1, 1, 2, 3}, 3, 4, 2},
      {"revision_query", {1}, 3, 1, 1}};
  // A call with no outputs, taking "-charBufLen" and a number, changes the setting for every later
  // call, so each setting is applied before its whole table runs.
  for (int setting : {8, 256, 1024}) {
    Array option = host::text("-charBufLen"), value = host::scalar(setting);
    host::call(0, {option.get(), value.get()});
    for (const Case &c : table) {
      SCOPED_TRACE(std::string(c.command) + " with charBufLen " + std::to_string(setting));
      recording::reset();
      host::resetBlocks();
      size_t arg = c.bufferArg;
      recording::onCall(c.command, [arg](const recording::Call &call) {
        return writeLongestText(const_cast<void *>(call.args[arg].pointer));
      });
      std::vector<Array> rest;
      for (double v : c.inputs) rest.push_back(num(v));
      auto owned = inputsOf(c.command, std::move(rest));
      host::CallResult r = host::call(c.nlhs, raw(owned));
      // The text is cut to one byte less than the setting, up to QDA_TEXT_MAX - 1: with 8 the
      // output is 7 'x', and with any setting of QDA_TEXT_MAX or more it is QDA_TEXT_MAX - 1 'x'.
      size_t expected = setting < QDA_TEXT_MAX ? static_cast<size_t>(setting - 1) : QDA_TEXT_MAX - 1;
      EXPECT_EQ(host::textOf(r.outputs[c.textOutput].get()), std::string(expected, 'x'));
      // The buffer offered charBufLen bytes at least.
      bool found = false;
      // At least one block must be as large as the setting, so a buffer smaller than charBufLen is
      // never offered.
      for (const host::Block &b : host::blocks()) found |= b.bytes >= static_cast<size_t>(setting);
      EXPECT_TRUE(found);
    }
  }
}

// The driver is told the caller's length of 128 and fills all 128 bytes. A full 128-character
// output shows that the buffer keeps room beyond the told length for a terminator.
TEST_F(Rules, SizedTextBuffersHoldWhatTheCallerAskedForAndStayTerminated) {
  // The driver is told 128 and fills all 128 bytes without a terminator.
  recording::onCall("errorDetails", [](const recording::Call &c) {
    EXPECT_EQ(c.args[2].integer, 128);
    std::memset(const_cast<void *>(c.args[1].pointer), 'e', 128);
    return 0;
  });
  auto owned = inputsOf("errorDetails", session(), num(128));
  host::CallResult r = host::call(2, raw(owned));
  EXPECT_EQ(host::textOf(r.outputs[1].get()), std::string(128, 'e'));

  // A length of zero is accepted and gives an empty text.
  auto zero = inputsOf("errorDetails2", session(), num(0));
  r = host::call(3, raw(zero));
  EXPECT_EQ(host::textOf(r.outputs[2].get()), "");
}

// Each row puts a negative value in a count or length slot. find is checked at both its count and
// its length. getGroupInfo's -1 sits in an integer slot, and only its -2 is a count, because
// negative integers are allowed (see CountedOutputsHaveTheRequestedRows).
TEST_F(Rules, NegativeCountsAndLengthsAreRefusedBeforeAnythingIsCreated) {
  struct Case {
    const char *command;
    int nlhs;
    std::vector<double> inputs;
  };
  const std::vector<Case> table = {{"errorDetails", 2, {1, -1}},
                                   {"errorDetails2", 3, {1, -1}},
                                   {"getMeasWarningString", 2, {1, -5, 0}},
                                   {"getMeasWarning", 3, {1, 0, -1}},
                                   {"find", 4, {0, -1, 10}},
                                   {"find", 4, {0, 10, -1}},
                                   {"getGroupInfo", 2, {1, -1, 0, -2}},
                                   {"readRawData", 3, {1, 1, 0, -1, 0}},
                                   {"readFloat64Data", 3, {1, 1, 0, -1, 0}},
                                   {"getRawTachs", 3, {1, 0, -1}},
                                   {"sendTachs", 3, {1, 0, 0, -1}}};
  for (const Case &c : table) {
    recording::reset();
    std::vector<Array> rest;
    for (double v : c.inputs) rest.push_back(num(v));
    auto owned = inputsOf(c.command, std::move(rest));
    EXPECT_EQ(errorOf(c.nlhs, raw(owned)), "Negative size not allowed.\n") << c.command;
    EXPECT_TRUE(recording::calls().empty()) << c.command;
  }
  // The families that take a vector are checked one by one because their count is in a different
  // position in each.
  auto hw = inputsOf("getHWConfig", session(), num(-1), host::int32s({8}));
  EXPECT_EQ(errorOf(2, raw(hw)), "Negative size not allowed.\n");
  auto group = inputsOf("createChannelGroup", session(), num(-2), host::int32s({1}));
  EXPECT_EQ(errorOf(2, raw(group)), "Negative size not allowed.\n");
  auto rx = inputsOf("srcRxfr", session(), num(4097), num(-1), host::int32s({1}), num(1));
  EXPECT_EQ(errorOf(2, raw(rx)), "Negative size not allowed.\n");
  auto buffer = inputsOf("writeSrcBufferData", session(), num(4097), host::int32s({1}), num(-1), num(0));
  EXPECT_EQ(errorOf(1, raw(buffer)), "Negative size not allowed.\n");
  EXPECT_TRUE(recording::calls().empty());
}

// The count is compared with the vector's element count, whatever the vector's class: three asked
// of two doubles fails, and so does seven of six.
TEST_F(Rules, VectorsShorterThanTheirCountAreRefused) {
  auto hw = inputsOf("getHWConfig", session(), num(2), host::int32s({8}));
  EXPECT_EQ(errorOf(2, raw(hw)), "Vector shorter than its count.\n");
  auto group = inputsOf("createChannelGroup", session(), num(3), host::doubles({1, 2}));
  EXPECT_EQ(errorOf(2, raw(group)), "Vector shorter than its count.\n");
  auto rx = inputsOf("srcRxfr", session(), num(4097), num(7), host::doubles({1, 2, 3, 4, 5, 6}), num(1));
  EXPECT_EQ(errorOf(2, raw(rx)), "Vector shorter than its count.\n");
  auto buf = inputsOf("writeSrcBufferData", session(), num(4097), host::int32s({1, 2}), num(3), num(0));
  EXPECT_EQ(errorOf(1, raw(buf)), "Vector shorter than its count.\n");
  EXPECT_TRUE(recording::calls().empty());
}

// The output column is filled from the first count elements of the input vector, converted to
// int32, before the driver runs. The driver rewrites it in place, so row 0 returns 99 and row 3
// keeps the input's 4.
TEST_F(Rules, SrcRxfrHandsTheDriverAPrefilledColumn) {
  std::vector<int32_t> seen;
  recording::onCall("srcRxfr", [&seen](const recording::Call &c) {
    auto *words = static_cast<qda_int32_t *>(const_cast<void *>(c.args[3].pointer));
    seen.assign(words, words + c.args[2].integer);
    words[0] = 99;  // rewritten in place by the driver
    return 0;
  });
  auto owned = inputsOf("srcRxfr", session(), num(4097), num(4), host::doubles({1, 2, 3, 4, 5, 6}), num(1));
  host::CallResult r = host::call(2, raw(owned));
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4}));
  ASSERT_EQ(mxGetM(r.outputs[1].get()), 4u);
  EXPECT_EQ(host::valueAt(r.outputs[1].get(), 0), 99);
  EXPECT_EQ(host::valueAt(r.outputs[1].get(), 3), 4);

  recording::reset();
  // A zero count with an empty vector still gives an int32 column, with zero rows.
  auto none = inputsOf("srcRxfr", session(), num(4097), num(0), host::int32s({}, 1), num(1));
  r = host::call(2, raw(none));
  EXPECT_EQ(mxGetM(r.outputs[1].get()), 0u);
  EXPECT_EQ(mxGetClassID(r.outputs[1].get()), mxINT32_CLASS);
}

// A uint32 of 4294967295 reaches the driver as int32 -1, with its bits kept. The driver's count
// argument is the image's element count, 3, and the output column has that many rows.
TEST_F(Rules, FirmwareImageCommandsTakeTheImageFromTheCaller) {
  std::vector<int32_t> seen;
  recording::onCall("srcProgRomImage", [&seen](const recording::Call &c) {
    const auto *image = static_cast<const qda_int32_t *>(c.args[2].pointer);
    seen.assign(image, image + c.args[3].integer);
    return 0;
  });
  auto owned = inputsOf("srcProgRomImage", session(), num(4097),
                        host::numeric(mxUINT32_CLASS, {3, 1}, {4294967295.0, 2, 3}));
  host::CallResult r = host::call(2, raw(owned));
  EXPECT_EQ(seen, (std::vector<int32_t>{-1, 2, 3}));
  EXPECT_EQ(mxGetM(r.outputs[1].get()), 3u);

  // Here the count argument is the element count of the two-element vector, and outputs 2 and 3
  // return exactly what the driver wrote.
  recording::onCall("srcGetFwrev", [](const recording::Call &c) {
    *static_cast<qda_int32_t *>(const_cast<void *>(c.args[2].pointer)) = 0x7720;
    *static_cast<qda_int32_t *>(const_cast<void *>(c.args[3].pointer)) = 0x20261211;
    EXPECT_EQ(c.args[4].integer, 2);
    return 0;
  });
  auto fw = inputsOf("srcGetFwrev", session(), host::int32s({5, 6}));
  r = host::call(4, raw(fw));
  EXPECT_EQ(host::valueAt(r.outputs[2].get(), 0), 0x7720);
  EXPECT_EQ(host::valueAt(r.outputs[3].get(), 0), 0x20261211);
}

// The stub fills argument k (3 to 5) with k up to QDA_OVERLOAD_LIST_MAX entries, and argument k
// becomes output k - 1, so a list's last row holds k + 1. When the setting is larger than the list
// maximum, the rows past what the driver wrote are zero. The storage always has at least the
// maximum number of rows, so the driver's full write stays inside it.
TEST_F(Rules, OverloadListsFollowIntBufLenAndCannotBeOverrun) {
  recording::onCall("checkOverloads", [](const recording::Call &c) {
    for (size_t k = 3; k <= 5; ++k) {
      auto *list = static_cast<qda_int16_t *>(const_cast<void *>(c.args[k].pointer));
      for (int i = 0; i < QDA_OVERLOAD_LIST_MAX; ++i) list[i] = static_cast<qda_int16_t>(k);
    }
    return 0;
  });
  for (int setting : {16, 64, 256, 300}) {
    Array option = host::text("-intBufLen"), value = host::scalar(setting);
    host::call(0, {option.get(), value.get()});
    auto owned = inputsOf("checkOverloads", session(), num(1));
    host::CallResult r = host::call(5, raw(owned));
    for (size_t k = 2; k <= 4; ++k) {
      const mxArray *list = r.outputs[k].get();
      EXPECT_EQ(mxGetClassID(list), mxINT16_CLASS);
      EXPECT_EQ(mxGetM(list), static_cast<size_t>(setting));
      EXPECT_GE(host::capacityRows(list), static_cast<size_t>(QDA_OVERLOAD_LIST_MAX));
      EXPECT_EQ(host::valueAt(list, setting - 1), setting <= QDA_OVERLOAD_LIST_MAX ? k + 1 : 0);
    }
  }
}

// The driver writes QDA_ARRAY_READ_MAX values whatever the setting. The column still has exactly
// realBufLen rows, and with 4 rows row 3 still reads 3.
TEST_F(Rules, ArrayReadChanColumnFollowsRealBufLenAndCannotBeOverrun) {
  recording::onCall("arrayReadChan", [](const recording::Call &c) {
    auto *values = static_cast<double *>(const_cast<void *>(c.args[2].pointer));
    for (int i = 0; i < QDA_ARRAY_READ_MAX; ++i) values[i] = i;
    *static_cast<qda_int32_t *>(const_cast<void *>(c.args[1].pointer)) = QDA_ARRAY_READ_MAX;
    return 0;
  });
  for (int setting : {4, 1024, 4096}) {
    Array option = host::text("-realBufLen"), value = host::scalar(setting);
    host::call(0, {option.get(), value.get()});
    auto owned = inputsOf("arrayReadChan", session());
    host::CallResult r = host::call(3, raw(owned));
    EXPECT_EQ(mxGetM(r.outputs[2].get()), static_cast<size_t>(setting));
    EXPECT_EQ(host::valueAt(r.outputs[2].get(), 3), 3);
  }
}

// For getHWConfig a count of 2 must give 54 rows. getMeasWarning gives as many rows as its count,
// and zero rows still keep the int16 class. getGroupInfo's -1 in its integer slot is accepted, and
// its count of 10 gives 10 rows.
TEST_F(Rules, CountedOutputsHaveTheRequestedRows) {
  auto hw = inputsOf("getHWConfig", session(), num(2), host::doubles({8, 9}));
  EXPECT_EQ(mxGetM(host::call(2, raw(hw)).outputs[1].get()), 54u);
  auto warn = inputsOf("getMeasWarning", session(), num(0), num(5));
  EXPECT_EQ(mxGetM(host::call(3, raw(warn)).outputs[1].get()), 5u);
  auto none = inputsOf("getMeasWarning", session(), num(0), num(0));
  host::CallResult r = host::call(3, raw(none));
  EXPECT_EQ(mxGetM(r.outputs[1].get()), 0u);
  EXPECT_EQ(mxGetClassID(r.outputs[1].get()), mxINT16_CLASS);
  auto info = inputsOf("getGroupInfo", session(), num(-1), num(0), num(10));
  EXPECT_EQ(mxGetM(host::call(2, raw(info)).outputs[1].get()), 10u);
}

// Doubles are cut toward zero and wrap to int32: 1.9 becomes 1, -2.9 becomes -2, and 3e9 becomes
// 3000000000 - 4294967296 = -1294967296. The vector is then padded with zeros to
// QDA_INSTALL_READ_MAX. A two-element column is accepted, but arrays with more than one column are
// refused.
TEST_F(Rules, VectorsOfOtherClassesAreConvertedAndMatricesRefused) {
  auto install = inputsOf("install", session(), num(0), host::doubles({1.9, -2.9, 3e9}), host::text("x"));
  std::vector<int32_t> seen;
  recording::onCall("install", [&seen](const recording::Call &c) {
    const auto *v = static_cast<const qda_int32_t *>(c.args[2].pointer);
    seen.assign(v, v + QDA_INSTALL_READ_MAX);  // the driver may read this many
    return 0;
  });
  host::call(1, raw(install));
  std::vector<int32_t> expected(QDA_INSTALL_READ_MAX, 0);
  expected[0] = 1, expected[1] = -2, expected[2] = -1294967296;
  EXPECT_EQ(seen, expected);
  auto matrix = inputsOf("install", session(), num(0), host::doubles({1, 2, 3, 4, 5, 6}, 2), host::text("x"));
  EXPECT_EQ(errorOf(1, raw(matrix)), "Vector data expected.\n");
  auto window = inputsOf("setUserWindow", session(), num(1), host::doubles({1, 2}, 2), num(1));
  EXPECT_EQ(host::call(1, raw(window)).outputs.size(), 1u);
  auto windowMatrix = inputsOf("setUserWindow", session(), num(1), host::doubles({1, 2, 3, 4}, 2), num(1));
  EXPECT_EQ(errorOf(1, raw(windowMatrix)), "Vector data expected.\n");
}
