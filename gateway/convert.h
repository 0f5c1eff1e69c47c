// Argument converters: every input after the command name passes through one
// of these before it reaches the driver. A bad input ends the call with a
// fault; a converter never returns a partial result.
#ifndef QDA7720_CONVERT_H
#define QDA7720_CONVERT_H

#include <cstddef>

#include "mex.h"
#include "qda7720.h"

void checkNumericArg(const mxArray *a);
void checkScalarArg(const mxArray *a);
double getScalarArg(const mxArray *a);
qda_int32_t getIntArg(const mxArray *a);
double getRealArg(const mxArray *a);
qda_int32_t *getIntVectorArg(const mxArray *a);
double *getRealVectorArg(const mxArray *a);
// For vectors the driver reads without being told their length: the result
// has at least minCount elements, zero-padded in a converted copy when the
// input is shorter (an input of the driver's element type and enough length
// is still handed over as it is).
qda_int32_t *getIntVectorArg(const mxArray *a, size_t minCount);
double *getRealVectorArg(const mxArray *a, size_t minCount);
char *getResourceStringArg(const mxArray *a);
char *getStringArg(const mxArray *a);

// The integer of a number that checkScalarArg accepted: a 64-bit integer
// keeps its exact low 32 bits, every other class goes through
// integerConversion.
qda_int32_t integerOfScalar(const mxArray *a);
// Truncation toward zero to 64 bits, low 32 bits kept; NaN, infinities and
// values outside the 64-bit range give 0.
qda_int32_t integerConversion(double value);
// The class id of an array.
mxClassID classOf(const mxArray *a);
// Element count of an array (M x N).
size_t elementCount(const mxArray *a);
// Copies a char array into a registered block as NUL-terminated text. The
// result is nullptr when the text contains a NUL character, which would cut
// it short; a failed copy ends the call with copyFailure.
struct Fault;
const char *copyText(const mxArray *a, const Fault &copyFailure);

#endif
