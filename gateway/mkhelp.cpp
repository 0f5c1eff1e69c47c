// Writes qda7720.m, the help text of the plug-in: every command with its
// call form, generated from the command list so that it cannot drift.
#include <cstdio>

#include "qda7720.h"

namespace {

struct CallForm {
    const char *outputs;
    const char *inputs;
};

// How each family is called. A family added to the command list without a
// form here fails to compile.
const CallForm kForm_init = {"[status, session]", "resource, idQuery, reset"};
const CallForm kForm_close = {"status", "session"};
const CallForm kForm_revision_query = {"[status, driverRevision, instrumentRevision]", "session"};
const CallForm kForm_errorDetails = {"[status, text]", "session, length"};
const CallForm kForm_getMeasWarningString = {"[status, text]", "session, length, warning"};
const CallForm kForm_initMeasure = {"status", "session, value"};
const CallForm kForm_getMeasWarning = {"[status, warnings, count]", "session, id, K"};
const CallForm kForm_setBlocksize = {"status", "session, id, value"};
const CallForm kForm_readRawData = {"[status, data, count]", "session, id, dataType, K, wait"};
const CallForm kForm_writeRegister16 = {"status", "session, id, register, value"};
const CallForm kForm_writeRegister32 = {"status", "session, id, register, value"};
const CallForm kForm_setDataFormat = {"status", "session, id, i1, i2, i3, i4"};
const CallForm kForm_setAnalogInput = {"status", "session, id, mode, coupling, inputHigh, inputLow, range"};
const CallForm kForm_scaDspExecQuery = {"[status, out1, out2]", "session, id, command, in4, in5"};
const CallForm kForm_setTrigger = {"status", "session, id, type, slope, level, hysteresis, delay, channel"};
const CallForm kForm_srcRxfr = {"[status, words]", "session, id, wordCount, words, mode"};
const CallForm kForm_readRegister16 = {"[status, value]", "session, id, register"};
const CallForm kForm_readRegister32 = {"[status, value]", "session, id, register"};
const CallForm kForm_getGroupInfo = {"[status, info]", "session, groupId, selector, size"};
const CallForm kForm_getTriggerLevel = {"[status, value]", "session, id, selector"};
const CallForm kForm_getTriggerLevelLimits = {"[status, limit1, limit2, limit3, limit4]", "session, id, selector"};
const CallForm kForm_setTriggerLevel = {"status", "session, id, selector, level"};
const CallForm kForm_readFloat64Data = {"[status, data, count]", "session, id, dataType, K, wait"};
const CallForm kForm_srcProgRomImage = {"[status, words]", "session, channelId, image"};
const CallForm kForm_writeSrcBufferData = {"status", "session, id, words, wordCount, mode"};
const CallForm kForm_getHWConfig = {"[status, records]", "session, moduleCount, logicalAddresses"};
const CallForm kForm_srcGetRev = {"[status, romId, romDate, hardwareId, hardwareDate]", "session, channelId"};
const CallForm kForm_createChannelGroup = {"[status, groupId]", "session, channelCount, channelIds"};
const CallForm kForm_install = {"status", "session, kind, vector, text"};
const CallForm kForm_checkOverloads = {"[status, any, overloaded, underranged, latched]", "session, id"};
const CallForm kForm_getBlocksize = {"[status, value]", "session, id"};
const CallForm kForm_getRawTachs = {"[status, data, count]", "session, id, K"};
const CallForm kForm_getSrcArbStates = {"[status, s1, s2, s3, s4]", "session, id"};
const CallForm kForm_getSpan = {"[status, value]", "session, id"};
const CallForm kForm_getSpanLimits = {"[status, limit1, limit2, limit3, limit4]", "session, id"};
const CallForm kForm_setSpan = {"status", "session, id, value"};
const CallForm kForm_arrayControl = {"status", "session, command, vector"};
const CallForm kForm_find = {"[status, addresses, count, resources]", "interface, K, L"};
const CallForm kForm_srcGetFwrev = {"[status, words, firmwareId, firmwareDate]", "session, image"};
const CallForm kForm_self_test = {"[status, result, message]", "session"};
const CallForm kForm_getLockMode = {"[status, value]", "session"};
const CallForm kForm_error_query = {"[status, code, message]", "session"};
const CallForm kForm_getNumChans = {"[status, count1, count2, count3, count4]", "session"};
const CallForm kForm_arrayReadChan = {"[status, count, values]", "session"};
const CallForm kForm_readTrailerData = {"[status, t1, t2, t3, t4, i1, i2, t5, t6]", "session"};
const CallForm kForm_error_message = {"[status, message]", "session, status"};
const CallForm kForm_getSerialNum = {"[status, serial]", "session, id"};
const CallForm kForm_setUserWindow = {"status", "session, id, window, scale"};
const CallForm kForm_sendTachs = {"[status, data, count]", "session, id, mode, K"};
const CallForm kForm_installFile = {"status", "session, fileName, kind"};
const CallForm kForm_getCurrentData = {"[status, value, text]", "session, id, selector, index"};
const CallForm kForm_errorDetails2 = {"[status, code, text]", "session, length"};

const char kIntro[] =
    "%QDA7720  Gateway to the qda7720 instrument driver.\n"
    "%   [status, ...] = qda7720(command, arguments ...) calls the driver command\n"
    "%   of that name and returns its status (int32, 0 success, negative error)\n"
    "%   followed by its results. A driver error is returned as a status, never\n"
    "%   raised: ask qda7720('error_message', session, status) for its text.\n"
    "%\n"
    "%   Example:\n"
    "%     [status, session] = qda7720('init', 'VXI0::8::INSTR', 1, 1);\n"
    "%     status = qda7720('setSpan', session, 1, 20000);\n"
    "%     [status, span] = qda7720('getSpan', session, 1);\n"
    "%     status = qda7720('close', session);\n"
    "%\n"
    "%   Every call assigns exactly the outputs its command returns (the status\n"
    "%   included). Every scalar argument may be given as the name of a driver\n"
    "%   constant, e.g. status = qda7720('setSpan', session, 1, 'SPAN_MAX').\n"
    "%\n"
    "%   Options:\n"
    "%     qda7720('-reset')               buffer lengths back to their defaults\n"
    "%     qda7720('-charBufLen', n)       text buffer length (default 256)\n"
    "%     n = qda7720('-charBufLen')\n"
    "%     qda7720('-intBufLen', n)        checkOverloads list length (default 256)\n"
    "%     n = qda7720('-intBufLen')\n"
    "%     qda7720('-realBufLen', n)       arrayReadChan column length (default 1024)\n"
    "%     n = qda7720('-realBufLen')\n"
    "%     v = qda7720('-constant', name)  value of a driver constant\n"
    "%     qda7720('-lock'), qda7720('-unlock')  keep the plug-in loaded, or not\n"
    "%\n"
    "%   Commands:\n";

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output.m\n", argv[0]);
        return 2;
    }
    std::FILE *out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fputs(kIntro, out);
#define QDA_FAMILY(family, params, args, ...) \
    {                                    \
        const CallForm &form = kForm_##family;
#define QDA_COMMAND(family, command, ...)                                                        \
    std::fprintf(out, "%%     %s = qda7720('%s', %s)\n", form.outputs, #command, form.inputs);
#define QDA_FAMILY_END(family) }
#include "commands.def"
    std::fputs("\n% The command itself is the compiled plug-in; this file holds its help.\n"
               "error('qda7720: the plug-in qda7720.mex was not found on the path');\n",
               out);
    return std::fclose(out) == 0 ? 0 : 1;
}
