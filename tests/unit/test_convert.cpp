// Argument converters: element rules, integer conversion, zero-copy
// hand-over and the order of the checks.
#include <cmath>
#include <limits>

#include "fixture.h"
#include "call.h"
#include "constants.h"
#include "convert.h"
#include "settings.h"

using host::Array;

// Each test starts with an empty temporary list and ends with releaseTemps, so blocks the
// converters register are freed within the test.
class Convert : public GatewayTest {
 protected:
  void SetUp() override {
    GatewayTest::SetUp();
    tempAllocList.count = 0;
  }
  void TearDown() override {
    releaseTemps();
    GatewayTest::TearDown();
  }
  // Returns the MexError message or "<no error>"; any other exception propagates and fails the
  // test.
  template <typename F>
  static std::string failure(F f) {
    try {
      f();
    } catch (const host::MexError &e) {
      return e.what();
    }
    return "<no error>";
  }
};

TEST_F(Convert, IntegerConversionTable) {
  const double inf = std::numeric_limits<double>::infinity();
  // Fractions are cut toward zero, and values out of int32 range wrap modulo 2^32. For example,
  // 3e9 - 4294967296 = -1294967296, 4294967295 gives -1, 4294967296 gives 0 and 2147483648 gives
  // INT32_MIN. NaN, both infinities and magnitudes near 9.3e18 give 0.
  const std::vector<std::pair<double, int32_t>> table = {{2.9, 2},
                                                         {-2.9, -2},
                                                         {3.9, 3},
                                                         {-3.9, -3},
                                                         {3e9, -1294967296},
                                                         {4294967295.0, -1},
                                                         {4294967296.0, 0},
                                                         {std::nan(""), 0},
                                                         {inf, 0},
                                                         {-inf, 0},
                                                         {9.3e18, 0},
                                                         {-9.3e18, 0},
                                                         {2147483648.0, -2147483647 - 1},
                                                         {0.9, 0}};
  for (const auto &[in, out] : table) {
    Array a = host::scalar(in);
    EXPECT_EQ(getIntArg(a.get()), out) << in;
  }
  // A uint32 input follows the same wrap, giving -1 for its largest value.
  Array u = host::scalar(4294967295.0, mxUINT32_CLASS);
  EXPECT_EQ(getIntArg(u.get()), -1);
  // 64-bit integers keep their exact low 32 bits.
  Array big = host::numeric(mxUINT64_CLASS, {1, 1}, {0});
  *static_cast<uint64_t *>(mxGetData(big.get())) = 0x123456789ABCDEF1ull;
  // Only the low 32 bits of the 64-bit value survive, read back unsigned.
  EXPECT_EQ(static_cast<uint32_t>(getIntArg(big.get())), 0x9ABCDEF1u);
  Array flag = host::scalar(1, mxLOGICAL_CLASS);
  EXPECT_EQ(getIntArg(flag.get()), 1);
}

TEST_F(Convert, ConstantNamesInScalarPositions) {
  // Constant names are accepted where a scalar is expected, and the lookup is case-sensitive.
  Array max = host::text("SPAN_MAX"), min = host::text("SPAN_MIN"), lower = host::text("span_max");
  EXPECT_EQ(getRealArg(max.get()), 78125.0);
  EXPECT_EQ(getRealArg(min.get()), 0.024);
  // 0.024 reaches the integer converter as a value and is cut to 0.
  EXPECT_EQ(getIntArg(min.get()), 0);
  EXPECT_EQ(failure([&] { getIntArg(lower.get()); }), "Constant lookup failure.\n");
}

TEST_F(Convert, ScalarChecksInOrder) {
  Array empty = host::doubles({}, 0), pair = host::doubles({1, 2});
  Array complexOne = host::numeric(mxDOUBLE_CLASS, {1, 1}, {1}, true);
  Array complexPair = host::numeric(mxDOUBLE_CLASS, {1, 2}, {1, 2}, true);
  Array cube = host::numeric(mxDOUBLE_CLASS, {1, 1, 2}, {1, 2});
  Array cell = host::ofClass(mxCELL_CLASS), strct = host::ofClass(mxSTRUCT_CLASS);
  Array object = host::ofClass(mxOBJECT_CLASS), handle = host::ofClass(mxFUNCTION_CLASS);
  Array unknown = host::ofClass(mxUNKNOWN_CLASS), sparse = host::sparse(3);
  // Each row's message belongs to the first check that fails. The complex 1x2 gets the complex
  // message before the shape check, and the 1x1x2 cube gets the multi-dimensional message even
  // though its two elements would also fail as a scalar. Both converters must agree on every row.
  const std::vector<std::pair<const mxArray *, const char *>> table = {
      {empty.get(), "Scalar data expected.\n"},
      {pair.get(), "Scalar data expected.\n"},
      {complexOne.get(), "Complex data not allowed.\n"},
      {complexPair.get(), "Complex data not allowed.\n"},  // complex before shape
      {cube.get(), "Multi-dimensional data not allowed.\n"},
      {cell.get(), "Invalid matrix class.\n"},
      {strct.get(), "Invalid matrix class.\n"},
      {object.get(), "Invalid matrix class.\n"},
      {handle.get(), "Invalid matrix class.\n"},
      {unknown.get(), "Invalid matrix class.\n"},
      {sparse.get(), "Invalid matrix class.\n"}};
  for (const auto &[input, message] : table) {
    EXPECT_EQ(failure([&] { getIntArg(input); }), message);
    EXPECT_EQ(failure([&] { getRealArg(input); }), message);
  }
}

TEST_F(Convert, IntVectorElementRules) {
  struct Case {
    mxClassID cls;
    std::vector<double> in;
    std::vector<int32_t> out;
  };
  // Each class is converted element by element into an int32 buffer. The uint32 maximum gives -1,
  // singles are cut toward zero, doubles wrap as in the scalar table, and an int64 of 4294967296 +
  // 3 keeps its low bits, giving 3.
  const std::vector<Case> table = {{mxINT8_CLASS, {-1, 2}, {-1, 2}},
                                   {mxUINT8_CLASS, {255}, {255}},
                                   {mxINT16_CLASS, {-32768, 7}, {-32768, 7}},
                                   {mxUINT16_CLASS, {65535}, {65535}},
                                   {mxUINT32_CLASS, {4294967295.0, 5}, {-1, 5}},
                                   {mxSINGLE_CLASS, {2.7, -2.7}, {2, -2}},
                                   {mxDOUBLE_CLASS, {3e9, 2.9, std::nan("")}, {-1294967296, 2, 0}},
                                   {mxINT64_CLASS, {-1, 4294967296.0 + 3}, {-1, 3}},
                                   {mxLOGICAL_CLASS, {1, 0, 1}, {1, 0, 1}}};
  for (const Case &c : table) {
    Array a = host::numeric(c.cls, {1, c.in.size()}, c.in);
    const int32_t *v = getIntVectorArg(a.get());
    // A different address shows that the converter made a copy instead of handing over the input's
    // data.
    EXPECT_NE(static_cast<const void *>(v), mxGetData(a.get()));
    for (size_t i = 0; i < c.out.size(); ++i)
      EXPECT_EQ(v[i], c.out[i]) << "class " << c.cls << " element " << i;
  }
}

TEST_F(Convert, RealVectorElementRules) {
  struct Case {
    mxClassID cls;
    std::vector<double> in;
  };
  // Built as column vectors ({n, 1}). Every integer, single and logical element must be widened to
  // exactly its value.
  const std::vector<Case> table = {{mxUINT32_CLASS, {4294967295.0}},    {mxINT16_CLASS, {-5}},
                                   {mxINT32_CLASS, {-2147483648.0, 7}}, {mxSINGLE_CLASS, {0.5, -1.25}},
                                   {mxUINT8_CLASS, {255, 0}},           {mxLOGICAL_CLASS, {1, 0}}};
  for (const Case &c : table) {
    Array a = host::numeric(c.cls, {c.in.size(), 1}, c.in);
    const double *v = getRealVectorArg(a.get());
    for (size_t i = 0; i < c.in.size(); ++i) EXPECT_EQ(v[i], c.in[i]) << "class " << c.cls;
  }
}

// int32 and double inputs already have the driver's element type, so the data pointer is passed on
// directly, with no temporary registered and no mxCalloc.
TEST_F(Convert, DriverTypedVectorsAreHandedOverWithoutACopy) {
  Array ints = host::int32s({1, 2, 3});
  Array reals = host::doubles({1.5, 2.5});
  int before = tempAllocList.count;
  EXPECT_EQ(static_cast<void *>(getIntVectorArg(ints.get())), mxGetData(ints.get()));
  EXPECT_EQ(static_cast<void *>(getRealVectorArg(reals.get())), mxGetData(reals.get()));
  EXPECT_EQ(tempAllocList.count, before);
  EXPECT_TRUE(host::blocks().empty());
}

TEST_F(Convert, VectorShapes) {
  // A 0x0 array is rejected but a 1x0 row is accepted, and a 3x1 int32 column counts as a vector.
  Array empty00 = host::doubles({}, 0);
  Array row0 = host::numeric(mxDOUBLE_CLASS, {1, 0}, {});
  Array matrix = host::doubles({1, 2, 3, 4}, 2);
  Array column = host::int32s({4, 5, 6}, 3);
  Array name = host::text("SPAN_MAX");
  EXPECT_EQ(failure([&] { getIntVectorArg(empty00.get()); }), "Vector data expected.\n");
  EXPECT_EQ(failure([&] { getRealVectorArg(matrix.get()); }), "Vector data expected.\n");
  // A char input is refused by class in a vector position; no constant lookup happens here.
  EXPECT_EQ(failure([&] { getIntVectorArg(name.get()); }), "Invalid matrix class.\n");
  EXPECT_NO_THROW(getRealVectorArg(row0.get()));
  EXPECT_EQ(getIntVectorArg(column.get())[2], 6);
}

TEST_F(Convert, ShortVectorsArePaddedForDriversThatReadAFixedCount) {
  Array shortWindow = host::doubles({1, 2, 3});
  // With a minimum count of 8, the 3-element input is copied into an 8-double mxCalloc block with
  // zeros after its data. An input that already has 8 elements is handed over directly.
  const double *w = getRealVectorArg(shortWindow.get(), 8);
  EXPECT_NE(static_cast<const void *>(w), mxGetData(shortWindow.get()));
  ASSERT_EQ(host::blocks().back().bytes, 8 * sizeof(double));
  EXPECT_EQ(w[2], 3.0);
  EXPECT_EQ(w[7], 0.0);
  Array longWindow = host::doubles(std::vector<double>(8, 1.0));
  EXPECT_EQ(static_cast<const void *>(getRealVectorArg(longWindow.get(), 8)), mxGetData(longWindow.get()));
}

TEST_F(Convert, TextArguments) {
  Array empty = host::text(""), matrix = host::charMatrix(3, 4), number = host::scalar(5);
  Array cube = host::numeric(mxCHAR_CLASS, {1, 2, 2}, {});
  Array name = host::text("SPAN_MAX");
  // The empty text is 0x0, so it fails the single-string check just as the 3x4 char matrix does.
  EXPECT_EQ(failure([&] { getStringArg(empty.get()); }), "Data must be a single string.\n");
  EXPECT_EQ(failure([&] { getStringArg(matrix.get()); }), "Data must be a single string.\n");
  EXPECT_EQ(failure([&] { getResourceStringArg(number.get()); }), "String data expected.\n");
  // The 1x2x2 char cube gets the shape message, not the single-string one.
  EXPECT_EQ(failure([&] { getStringArg(cube.get()); }), "Multi-dimensional data not allowed.\n");
  EXPECT_STREQ(getStringArg(name.get()), "SPAN_MAX");  // plain text, not looked up
  // 8 characters plus the terminating NUL.
  EXPECT_EQ(host::blocks().back().bytes, 9u);
}
