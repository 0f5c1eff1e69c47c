// The constant table, the buffer-size settings and the dash options.
#include "gateway.h"

const ConstantEntry ConstantTable[] = {
#define QDA_CONSTANT(name, value) {#name, static_cast<double>(value)},
#include "constants.def"
};
const size_t ConstantTableSize = sizeof ConstantTable / sizeof ConstantTable[0];

qda_int32_t charBufLen = kDefaultCharBufLen;
qda_int32_t intBufLen = kDefaultIntBufLen;
qda_int32_t realBufLen = kDefaultRealBufLen;

double lookupConstant(const char *name) {
    for (size_t i = 0; i < ConstantTableSize; ++i)
        if (std::strcmp(ConstantTable[i].name, name) == 0) return ConstantTable[i].value;
    fail("Constant lookup failure.\n");
}

static void resetSettings() {
    realBufLen = kDefaultRealBufLen;
    charBufLen = kDefaultCharBufLen;
    intBufLen = kDefaultIntBufLen;
}

// "-charBufLen", "-intBufLen", "-realBufLen": set with one value and no
// output, or read with one output and no value.
static void bufferLengthOption(qda_int32_t &setting, int nlhs, mxArray *plhs[], int nrhs,
                               const mxArray *prhs[]) {
    if (nlhs == 0 && nrhs == 2) {
        checkScalarArg(prhs[1]);
        qda_int32_t length = integerConversion(mxGetScalar(prhs[1]));
        if (length < 1) fail("Length must be greater than 0.\n");
        setting = length;
    } else if (nlhs == 1 && nrhs == 1) {
        *newInt32(&plhs[0]) = setting;
    } else {
        fail("Wrong number of arguments.\n");
    }
}

static void constantOption(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nlhs != 1 || nrhs != 2) fail("Wrong number of arguments.\n");
    if (mxGetClassID(prhs[1]) != mxCHAR_CLASS) fail("String argument expected.\n");
    size_t size = elementCount(prhs[1]) + 1;
    char *text = static_cast<char *>(callocTemp(size, 1));
    if (mxGetString(prhs[1], text, static_cast<mwSize>(size)) != 0)
        fail("Failed to convert resource string.\n");
    double *value = newDouble(&plhs[0]);
    *value = lookupConstant(text);
}

int handleGatewayOption(const char *name, int nlhs, mxArray *plhs[], int nrhs,
                        const mxArray *prhs[]) {
    if (std::strcmp(name, "-reset") == 0) {
        if (nlhs != 0 && nrhs != 1) fail("Wrong number of arguments.\n");
        resetSettings();
    } else if (std::strcmp(name, "-charBufLen") == 0) {
        bufferLengthOption(charBufLen, nlhs, plhs, nrhs, prhs);
    } else if (std::strcmp(name, "-intBufLen") == 0) {
        bufferLengthOption(intBufLen, nlhs, plhs, nrhs, prhs);
    } else if (std::strcmp(name, "-realBufLen") == 0) {
        bufferLengthOption(realBufLen, nlhs, plhs, nrhs, prhs);
    } else if (std::strcmp(name, "-constant") == 0) {
        constantOption(nlhs, plhs, nrhs, prhs);
    } else if (std::strcmp(name, "-lock") == 0) {
        if (nlhs != 0 || nrhs != 1) fail("Wrong number of arguments.\n");
        mexLock();
    } else if (std::strcmp(name, "-unlock") == 0) {
        if (nlhs != 0 || nrhs != 1) fail("Wrong number of arguments.\n");
        mexUnlock();
    } else {
        return 0;
    }
    return 1;
}
