// Every fault the plug-in raises carries its identifier qda7720:<name> and
// its fixed text; names with a NUL in them are refused; the buffer-length
// options take 64-bit integers exactly.
#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "call.h"
#include "fixture.h"
#include "settings.h"

using host::Array;

namespace {

struct Raised {
  std::string id, text;
};

// Runs the gateway with the given output count and inputs and reports the error it raised. Only
// host::MexError is caught; any other exception leaves this function and fails the test by itself.
Raised raisedBy(int nlhs, const std::vector<const mxArray *> &inputs) {
  try {
    host::call(nlhs, inputs);
  } catch (const host::MexError &e) {
    return {e.id, e.what()};
  }
  return {"<none>", "<no error>"};
}

}  // namespace

using Faults = GatewayTest;

// faults.def is expanded with a local QDA_FAULT, so every row is checked without being listed
// here. Each row adds one to rows and puts its identifier and text into sets, which keep one copy
// of duplicates; the size checks at the end fail if two rows share either.
TEST(FaultList, OneIdentifierPerTextAllDistinct) {
  std::set<std::string> ids, texts;
  size_t rows = 0;
// Per row: the identifier is "qda7720:" plus the row name as written, the name starts lower-case
// and has no underscore, and the text ends in a newline.
#define QDA_FAULT(faultName, faultText)                                               \
  ++rows;                                                                             \
  ids.insert(fault::faultName.id);                                                    \
  texts.insert(fault::faultName.text);                                                \
  EXPECT_EQ(std::string(fault::faultName.id), "qda7720:" #faultName);                 \
  EXPECT_TRUE(std::islower(static_cast<unsigned char>(#faultName[0]))) << #faultName; \
  EXPECT_EQ(std::string(#faultName).find('_'), std::string::npos) << #faultName;      \
  EXPECT_EQ(std::string(faultText).back(), '\n') << #faultName;
#include "faults.def"
  EXPECT_EQ(ids.size(), rows);
  EXPECT_EQ(texts.size(), rows);
}

// Table-driven: each case gives an output count, the inputs and the fault it must raise. The cases
// hold only the pointers from get(), so the owning Array objects are declared first and live
// through the loop.
TEST_F(Faults, EveryFaultThroughTheEntryPointCarriesItsIdentifier) {
  Array close = host::text("close"), session = host::scalar(1), five = host::scalar(5);
  Array setSpan = host::text("setSpan"), install = host::text("install");
  Array installFile = host::text("installFile"), errorDetails = host::text("errorDetails");
  Array srcRxfr = host::text("srcRxfr"), setUserWindow = host::text("setUserWindow");
  Array unknown = host::text("SPAN_MAXX"), cell = host::ofClass(mxCELL_CLASS);
  // complex is a one-element double with an imaginary part, cube is 1x1x2, pair is 1x2 and matrix
  // is 2x2: each breaks one shape rule.
  Array complex = host::numeric(mxDOUBLE_CLASS, {1, 1}, {1}, true);
  Array cube = host::numeric(mxDOUBLE_CLASS, {1, 1, 2}, {1, 2});
  Array pair = host::doubles({1, 2}), matrix = host::numeric(mxDOUBLE_CLASS, {2, 2}, {1, 2, 3, 4});
  Array charMatrix = host::charMatrix(2, 3), minusOne = host::scalar(-1);
  Array long64 = host::text(std::string(64, 'a')), bogus = host::text("bogus");
  Array charBufLen = host::text("-charBufLen"), constant = host::text("-constant");
  Array zero = host::scalar(0), words = host::int32s({1, 2}), four = host::scalar(4);
  Array text = host::text("x");
  const struct {
    int nlhs;
    std::vector<const mxArray *> inputs;
    const Fault &expected;
  } cases[] = {
      {0, {}, fault::noInput},
      {0, {five.get()}, fault::nameNotText},
      {0, {long64.get()}, fault::nameTooLong},
      {1, {bogus.get()}, fault::invalidName},
      {0, {close.get(), session.get()}, fault::parameterCount},
      {1, {close.get(), cell.get()}, fault::invalidClass},
      {1, {close.get(), complex.get()}, fault::complexData},
      {1, {close.get(), cube.get()}, fault::multiDimensional},
      {1, {close.get(), pair.get()}, fault::scalarExpected},
      {1,
       {setUserWindow.get(), session.get(), session.get(), matrix.get(), five.get()},
       fault::vectorExpected},
      {1, {setSpan.get(), session.get(), session.get(), unknown.get()}, fault::constantLookup},
      {1, {installFile.get(), session.get(), five.get(), five.get()}, fault::stringExpected},
      {1, {installFile.get(), session.get(), charMatrix.get(), five.get()}, fault::singleString},
      {2, {errorDetails.get(), session.get(), minusOne.get()}, fault::negativeSize},
      {2,
       {srcRxfr.get(), session.get(), session.get(), four.get(), words.get(), five.get()},
       fault::vectorTooShort},
      {1, {charBufLen.get(), five.get()}, fault::argumentCount},
      {0, {charBufLen.get(), zero.get()}, fault::lengthNotPositive},
      {1, {constant.get(), five.get()}, fault::stringArgumentExpected},
  };
  for (const auto &c : cases) {
    Raised r = raisedBy(c.nlhs, c.inputs);
    // Both fields are checked, and the other field goes into the message so a failure names its
    // case.
    EXPECT_EQ(r.id, c.expected.id) << c.expected.text;
    EXPECT_EQ(r.text, c.expected.text) << c.expected.id;
  }
  (void)install;
  (void)text;
}

// The strings are built with an explicit length, so the NUL stays inside them; a const char*
// constructor would stop at it. Every form is refused as invalidName, even where the part before
// the NUL, or after a leading one, is a valid command or option.
TEST_F(Faults, ANulInsideANameIsNoName) {
  Array session = host::scalar(1);
  for (const std::string &name : {std::string("close\0junk", 10), std::string("close\0", 6),
                                  std::string("-reset\0x", 8), std::string("\0close", 6)}) {
    Array text = host::text(name);
    Raised r = raisedBy(1, {text.get(), session.get()});
    EXPECT_EQ(r.text, "Name not a valid call.\n");
    EXPECT_EQ(r.id, "qda7720:invalidName");
  }
  // No refused name may have reached a recorded driver call.
  EXPECT_TRUE(recording::calls().empty());
}

TEST_F(Faults, ANulInsideAConstantNameIsNoConstant) {
  Array setSpan = host::text("setSpan"), session = host::scalar(1);
  // The part before the NUL is a real constant name; the call must still fail, through setSpan and
  // through -constant alike.
  Array cut = host::text(std::string("SPAN_MAX\0x", 10));
  Raised r = raisedBy(1, {setSpan.get(), session.get(), session.get(), cut.get()});
  EXPECT_EQ(r.text, "Constant lookup failure.\n");
  EXPECT_EQ(r.id, "qda7720:constantLookup");
  Array constant = host::text("-constant");
  r = raisedBy(1, {constant.get(), cut.get()});
  EXPECT_EQ(r.text, "Constant lookup failure.\n");
  EXPECT_TRUE(recording::calls().empty());
  EXPECT_EQ(host::liveBlocks(), 0u);
}

TEST_F(Faults, ANulInsideATextArgumentIsNotASingleString) {
  Array session = host::scalar(1), kind = host::scalar(0);
  // The NUL sits inside the file name here; in the second case it is the last character of init's
  // resource string, refused the same way.
  Array cut = host::text(std::string("file.bin\0.exe", 13));
  Array installFile = host::text("installFile"), init = host::text("init");
  Raised r = raisedBy(1, {installFile.get(), session.get(), cut.get(), kind.get()});
  EXPECT_EQ(r.text, "Data must be a single string.\n");
  EXPECT_EQ(r.id, "qda7720:singleString");
  Array resource = host::text(std::string("VXI0::8::INSTR\0", 15));
  r = raisedBy(2, {init.get(), resource.get(), kind.get(), kind.get()});
  EXPECT_EQ(r.text, "Data must be a single string.\n");
  EXPECT_TRUE(recording::calls().empty());
}

TEST_F(Faults, BufferLengthsTake64BitIntegersLikeGetIntArg) {
  Array option = host::text("-charBufLen");
  // 2^53 + 1 + 2^32 * 3: its low 32 bits are 1; through a double it would
  // round to 2^53 + 2^32 * 3, whose low 32 bits are 0.
  const uint64_t wide = (1ull << 53) + 1 + (3ull << 32);
  // For both 64-bit classes the raw bits are written over the value built from 0. The low 32 bits
  // of wide are 1, since 2^53 and 3 << 32 set none of them, and the setting reads back 1.
  for (mxClassID id : {mxINT64_CLASS, mxUINT64_CLASS}) {
    Array value = host::numeric(id, {1, 1}, {0});
    std::memcpy(mxGetData(value.get()), &wide, sizeof wide);
    host::call(0, {option.get(), value.get()});
    EXPECT_EQ(charBufLen, 1);
  }
  // Low 32 bits 0x80000000: negative, refused, the setting kept.
  Array negative = host::numeric(mxUINT64_CLASS, {1, 1}, {0});
  // 0x1180000000 has low 32 bits 0x80000000, which as a signed 32-bit value is -2147483648.
  const uint64_t high = 0x1180000000ull;
  std::memcpy(mxGetData(negative.get()), &high, sizeof high);
  Raised r = raisedBy(0, {option.get(), negative.get()});
  EXPECT_EQ(r.text, "Length must be greater than 0.\n");
  EXPECT_EQ(charBufLen, 1);
}
