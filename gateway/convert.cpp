// Argument converters: every input after the command name passes through one
// of these before it reaches the driver.
#include "convert.h"

#include <cstring>
#include <type_traits>

#include "call.h"
#include "constants.h"

qda_int32_t integerConversion(double value) {
  // Doubles in [-2^63, 2^63) truncate to a 64-bit integer; everything else,
  // NaN included, gives 0.
  if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) return 0;
  int64_t wide = static_cast<int64_t>(value);
  return static_cast<qda_int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
}

size_t elementCount(const mxArray *a) { return static_cast<size_t>(mxGetNumberOfElements(a)); }

mxClassID classOf(const mxArray *a) {
  // Asking for the class id is slow on some hosts; the predicates are not.
  // Sessions are uint32, most other inputs double.
  if (mxIsDouble(a)) return mxDOUBLE_CLASS;
  if (mxIsUint32(a)) return mxUINT32_CLASS;
  if (mxIsChar(a)) return mxCHAR_CLASS;
  if (mxIsInt32(a)) return mxINT32_CLASS;
  return mxGetClassID(a);
}

const char *copyText(const mxArray *a, const Fault &copyFailure) {
  size_t count = elementCount(a);
  char *text = static_cast<char *>(callocTemp(count + 1, 1));
  if (mxGetString(a, text, static_cast<mwSize>(count + 1)) != 0) fail(copyFailure);
  return std::strlen(text) == count ? text : nullptr;
}

// Numbers are the numeric classes and logical; every other class (cell,
// struct, char, function handle, object, ...) is refused by name, and so is
// any sparse array.
static bool isNumericClass(mxClassID id) {
  switch (id) {
    case mxDOUBLE_CLASS:
    case mxSINGLE_CLASS:
    case mxINT8_CLASS:
    case mxUINT8_CLASS:
    case mxINT16_CLASS:
    case mxUINT16_CLASS:
    case mxINT32_CLASS:
    case mxUINT32_CLASS:
    case mxINT64_CLASS:
    case mxUINT64_CLASS:
    case mxLOGICAL_CLASS: return true;
    default: return false;
  }
}

// The checks of a numeric input whose class id is already known: the host
// is asked for it once per input.
static void checkClassAndComplex(const mxArray *a, mxClassID id) {
  if (mxIsSparse(a) || !isNumericClass(id)) fail(fault::invalidClass);
  if (mxIsComplex(a)) fail(fault::complexData);
}

static void checkNumeric(const mxArray *a, mxClassID id) {
  checkClassAndComplex(a, id);
  if (mxGetNumberOfDimensions(a) > 2) fail(fault::multiDimensional);
}

// Hosts drop trailing singleton dimensions, so an array of one element has
// two dimensions and is 1 x 1: the dimensions are asked for (which costs a
// host an allocation) only when the input is no scalar.
static void checkScalar(const mxArray *a, mxClassID id) {
  checkClassAndComplex(a, id);
  if (mxGetNumberOfElements(a) == 1) return;
  if (mxGetNumberOfDimensions(a) > 2) fail(fault::multiDimensional);
  fail(fault::scalarExpected);
}

void checkNumericArg(const mxArray *a) { checkNumeric(a, classOf(a)); }

void checkScalarArg(const mxArray *a) { checkScalar(a, classOf(a)); }

// A constant name in a scalar position: its value from the constant table. A
// name with a NUL character in it is no constant's name.
static double constantArg(const mxArray *a) {
  const char *name = copyText(a, fault::resourceConversion);
  if (name == nullptr) fail(fault::constantLookup);
  return lookupConstant(name);
}

double getScalarArg(const mxArray *a) {
  mxClassID id = classOf(a);
  if (id == mxCHAR_CLASS) return constantArg(a);
  checkScalar(a, id);
  return mxGetScalar(a);
}

// 64-bit integers keep their exact low 32 bits; a detour through double
// would round them above 2^53.
static qda_int32_t integerOf(const mxArray *a, mxClassID id) {
  if (id == mxINT64_CLASS || id == mxUINT64_CLASS)
    return static_cast<qda_int32_t>(*static_cast<const uint64_t *>(mxGetData(a)));
  return integerConversion(mxGetScalar(a));
}

qda_int32_t integerOfScalar(const mxArray *a) { return integerOf(a, classOf(a)); }

qda_int32_t getIntArg(const mxArray *a) {
  mxClassID id = classOf(a);
  if (id == mxCHAR_CLASS) return integerConversion(constantArg(a));
  checkScalar(a, id);
  return integerOf(a, id);
}

double getRealArg(const mxArray *a) { return getScalarArg(a); }

static void checkVector(const mxArray *a, mxClassID id) {
  checkNumeric(a, id);
  if (mxGetM(a) != 1 && mxGetN(a) != 1) fail(fault::vectorExpected);
}

// Converts count elements of numeric class id at data into out, each through
// convert(element) of its own element type (convert is generic).
template <typename Out, typename Convert>
static void convertElements(mxClassID id, const void *data, Out *out, size_t count, Convert convert) {
  auto each = [&](auto tag) {
    const auto *in = static_cast<const decltype(tag) *>(data);
    for (size_t i = 0; i < count; ++i) out[i] = convert(in[i]);
  };
  switch (id) {
    case mxINT8_CLASS: each(int8_t()); break;
    case mxUINT8_CLASS: each(uint8_t()); break;
    case mxINT16_CLASS: each(int16_t()); break;
    case mxUINT16_CLASS: each(uint16_t()); break;
    case mxINT32_CLASS: each(int32_t()); break;
    case mxUINT32_CLASS: each(uint32_t()); break;
    case mxINT64_CLASS: each(int64_t()); break;
    case mxUINT64_CLASS: each(uint64_t()); break;
    case mxSINGLE_CLASS: each(float()); break;
    case mxDOUBLE_CLASS: each(double()); break;
    case mxLOGICAL_CLASS: each(mxLogical()); break;
    default: break;  // unreachable: checkNumericArg admits only the classes above
  }
}

qda_int32_t *getIntVectorArg(const mxArray *a) { return getIntVectorArg(a, 0); }

// A numeric vector as at least minCount elements of T: the input's own data
// when it holds T (class own) and is long enough, else a temporary copy
// through convert, zero-padded to minCount.
template <typename T, typename Convert>
static T *vectorArg(const mxArray *a, size_t minCount, mxClassID own, Convert convert) {
  mxClassID id = classOf(a);
  checkVector(a, id);
  size_t count = elementCount(a);
  if (id == own && count >= minCount) return static_cast<T *>(mxGetData(a));

  T *buf = static_cast<T *>(callocTemp(count > minCount ? count : minCount, sizeof(T)));
  convertElements(id, mxGetData(a), buf, count, convert);
  return buf;
}

qda_int32_t *getIntVectorArg(const mxArray *a, size_t minCount) {
  // Integers of up to 32 bits as they are, wider and unsigned 32-bit ones
  // by their low 32 bits, floating point through the integer conversion.
  return vectorArg<qda_int32_t>(a, minCount, mxINT32_CLASS, [](auto v) {
    using T = decltype(v);
    if constexpr (std::is_floating_point_v<T>)
      return integerConversion(static_cast<double>(v));
    else if constexpr (sizeof(T) == 8 || std::is_same_v<T, uint32_t>)
      return static_cast<qda_int32_t>(static_cast<uint32_t>(v));
    else
      return static_cast<qda_int32_t>(v);
  });
}

double *getRealVectorArg(const mxArray *a) { return getRealVectorArg(a, 0); }

double *getRealVectorArg(const mxArray *a, size_t minCount) {
  return vectorArg<double>(a, minCount, mxDOUBLE_CLASS, [](auto v) { return static_cast<double>(v); });
}

// A text with a NUL character in it would reach the driver cut short at the
// NUL: it is refused like a text that is not one single string.
static char *textArg(const mxArray *a, const Fault &copyFailure) {
  if (classOf(a) != mxCHAR_CLASS) fail(fault::stringExpected);
  if (mxGetNumberOfDimensions(a) > 2) fail(fault::multiDimensional);
  if (mxGetM(a) != 1 && mxGetN(a) != 1) fail(fault::singleString);
  const char *text = copyText(a, copyFailure);
  if (text == nullptr) fail(fault::singleString);
  return const_cast<char *>(text);
}

char *getResourceStringArg(const mxArray *a) { return textArg(a, fault::resourceConversion); }

char *getStringArg(const mxArray *a) { return textArg(a, fault::stringConversion); }
