// Every command of every family, driven from the command list: the name
// reaches its own entry point with its family's argument order, counts and
// output classes. Then the families' particular rules.
#include <cstring>
#include <map>
#include <sstream>

#include "fixture.h"
#include "gateway.h"

using host::Array;

namespace {

// How a family is called. Inputs: S session, I integer, K count (3),
// L text length (16), R real, V int32 vector, W double vector, T text,
// M image (int32 vector). Driver arguments: s the session, iN/rN the
// integer/real input N, vN/wN the address of input N's own data, tN a text
// equal to input N, oN the address of output N's data, b a text buffer,
// nN the element count of input N. Outputs: class letter (i int32, h int16,
// d double, u uint32, f single, c char) and for columns ":rows".
struct Shape {
    int n, m;
    const char *inputs;
    const char *args;
    const char *outputs;
};

const std::map<std::string, Shape> &shapes() {
    static const std::map<std::string, Shape> table = {
        {"init", {2, 4, "TII", "t1 i2 i3 o1", "i u"}},
        {"close", {1, 2, "S", "s", "i"}},
        {"revision_query", {3, 2, "S", "s b b", "i c c"}},
        {"errorDetails", {2, 3, "SL", "s b i2", "i c"}},
        {"getMeasWarningString", {2, 4, "SLI", "s b i2 i3", "i c"}},
        {"initMeasure", {1, 3, "SI", "s i2", "i"}},
        {"getMeasWarning", {3, 4, "SIK", "s i2 o1 i3 o2", "i h:3 i"}},
        {"setBlocksize", {1, 4, "SII", "s i2 i3", "i"}},
        {"readRawData", {3, 6, "SIIKI", "s i2 i3 o1 i4 o2 i5", "i i:3 i"}},
        {"writeRegister16", {1, 5, "SIII", "s i2 i3 i4", "i"}},
        {"writeRegister32", {1, 5, "SIII", "s i2 i3 i4", "i"}},
        {"setDataFormat", {1, 7, "SIIIII", "s i2 i3 i4 i5 i6", "i"}},
        {"setAnalogInput", {1, 8, "SIIIIIR", "s i2 i3 i4 i5 i6 r7", "i"}},
        {"scaDspExecQuery", {3, 6, "SIIII", "s i2 i3 i4 o1 i5 o2", "i i i"}},
        {"setTrigger", {1, 9, "SIIIRRII", "s i2 i3 i4 r5 r6 i7 i8", "i"}},
        {"srcRxfr", {2, 6, "SIKVI", "s i2 i3 o1 i5", "i i:3"}},
        {"readRegister16", {2, 4, "SII", "s i2 i3 o1", "i h"}},
        {"readRegister32", {2, 4, "SII", "s i2 i3 o1", "i i"}},
        {"getGroupInfo", {2, 5, "SIIK", "s i2 i3 o1 i4", "i i:3"}},
        {"getTriggerLevel", {2, 4, "SII", "s i2 i3 o1", "i d"}},
        {"getTriggerLevelLimits", {5, 4, "SII", "s i2 i3 o1 o2 o3 o4", "i d d d d"}},
        {"setTriggerLevel", {1, 5, "SIIR", "s i2 i3 r4", "i"}},
        {"readFloat64Data", {3, 6, "SIIKI", "s i2 i3 o1 i4 o2 i5", "i d:3 i"}},
        {"srcProgRomImage", {2, 4, "SIM", "s i2 o1 n3", "i i:8"}},
        {"writeSrcBufferData", {1, 6, "SIVKI", "s i2 v3 i4 i5", "i"}},
        {"getHWConfig", {2, 4, "SKV", "s i2 v3 o1", "i i:81"}},
        {"srcGetRev", {5, 3, "SI", "s i2 o1 o2 o3 b", "i i i i c"}},
        {"createChannelGroup", {2, 4, "SKV", "s i2 v3 o1", "i i"}},
        {"install", {1, 5, "SIVT", "s i2 v3 t4", "i"}},
        {"checkOverloads", {5, 3, "SI", "s i2 o1 o2 o3 o4", "i h h:256 h:256 h:256"}},
        {"getBlocksize", {2, 3, "SI", "s i2 o1", "i i"}},
        {"getRawTachs", {3, 4, "SIK", "s i2 o1 i3 o2", "i i:3 i"}},
        {"getSrcArbStates", {5, 3, "SI", "s i2 o1 o2 o3 o4", "i i i i i"}},
        {"getSpan", {2, 3, "SI", "s i2 o1", "i d"}},
        {"getSpanLimits", {5, 3, "SI", "s i2 o1 o2 o3 o4", "i d d d d"}},
        {"setSpan", {1, 4, "SIR", "s i2 r3", "i"}},
        {"arrayControl", {1, 4, "SIW", "s i2 w3", "i"}},
        {"find", {4, 4, "IKL", "i1 o1 i2 o2 b i3", "i i:3 i c"}},
        {"srcGetFwrev", {4, 3, "SM", "s o1 o2 o3 n2", "i i:8 i i"}},
        {"self_test", {3, 2, "S", "s o1 b", "i h c"}},
        {"getLockMode", {2, 2, "S", "s o1", "i i"}},
        {"error_query", {3, 2, "S", "s o1 b", "i i c"}},
        {"getNumChans", {5, 2, "S", "s o1 o2 o3 o4", "i i i i i"}},
        {"arrayReadChan", {3, 2, "S", "s o1 o2", "i i d:1024"}},
        {"readTrailerData", {9, 2, "S", "s o1 o2 o3 o4 o5 o6 o7 o8", "i d d d d i i d d"}},
        {"error_message", {2, 3, "SI", "s i2 b", "i c"}},
        {"getSerialNum", {2, 3, "SI", "s i2 b", "i c"}},
        {"setUserWindow", {1, 5, "SIWR", "s i2 w3 r4", "i"}},
        {"sendTachs", {3, 5, "SIIK", "s i2 i3 o1 i4 o2", "i i:3 i"}},
        {"installFile", {1, 4, "STI", "s t2 i3", "i"}},
        {"getCurrentData", {3, 5, "SIII", "s i2 i3 i4 b o1", "i i c"}},
        {"errorDetails2", {3, 3, "SL", "s b i2 o1", "i i c"}}};
    return table;
}

constexpr uint32_t kSession = 0x80000005u;

Array makeInput(char kind, int position) {
    switch (kind) {
        case 'S': return host::scalar(kSession, mxUINT32_CLASS);
        case 'I': return host::scalar(100 + position);
        case 'K': return host::scalar(3);
        case 'L': return host::scalar(16);
        case 'R': return host::scalar(position + 0.25);
        case 'V': return host::int32s(std::vector<int32_t>(QDA_INSTALL_READ_MAX, 9));
        case 'W': return host::doubles(std::vector<double>(QDA_WINDOW_READ_MAX, 0.5));
        case 'T': return host::text("text" + std::to_string(position));
        case 'M': return host::int32s({1, 2, 3, 4, 5, 6, 7, 8});
    }
    throw std::logic_error("unknown input kind");
}

mxClassID classOf(char letter) {
    switch (letter) {
        case 'i': return mxINT32_CLASS;
        case 'h': return mxINT16_CLASS;
        case 'd': return mxDOUBLE_CLASS;
        case 'u': return mxUINT32_CLASS;
        case 'f': return mxSINGLE_CLASS;
        case 'c': return mxCHAR_CLASS;
    }
    throw std::logic_error("unknown class letter");
}

std::vector<std::string> words(const char *s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

struct Command {
    std::string family, name;
};

std::vector<Command> allCommands() {
    std::vector<Command> all;
#define QDA_COMMAND(family, command, ...) all.push_back({#family, #command});
#include "commands.def"
    return all;
}

}  // namespace

using Families = GatewayTest;

TEST_F(Families, EveryCommandReachesItsOwnEntryPointWithItsFamilyShape) {
    std::vector<Command> commands = allCommands();
    ASSERT_EQ(commands.size(), 399u);
    for (const Command &command : commands) {
        SCOPED_TRACE(command.name);
        auto found = shapes().find(command.family);
        ASSERT_NE(found, shapes().end()) << "no shape for family " << command.family;
        const Shape &shape = found->second;
        ASSERT_EQ(std::strlen(shape.inputs), static_cast<size_t>(shape.m - 1));

        std::vector<Array> owned;
        owned.push_back(host::text(command.name));
        for (int k = 0; shape.inputs[k]; ++k) owned.push_back(makeInput(shape.inputs[k], k + 1));
        std::vector<const mxArray *> inputs;
        for (const Array &a : owned) inputs.push_back(a.get());

        // Wrong counts are refused before the driver is reached.
        recording::reset();
        EXPECT_EQ(errorOf(shape.n - 1, inputs), "Incorrect number of parameters.\n");
        EXPECT_EQ(errorOf(shape.n + 1, inputs), "Incorrect number of parameters.\n");
        std::vector<const mxArray *> oneMore(inputs);
        oneMore.push_back(inputs.back());
        EXPECT_EQ(errorOf(shape.n, oneMore), "Incorrect number of parameters.\n");
        EXPECT_TRUE(recording::calls().empty());

        recording::onCall(command.name, [](const recording::Call &) { return -7; });
        host::CallResult result = host::call(shape.n, inputs);
        ASSERT_FALSE(recording::calls().empty());
        const recording::Call &call = recording::calls().back();
        EXPECT_EQ(call.command, command.name);

        std::vector<std::string> outputs = words(shape.outputs);
        ASSERT_EQ(result.outputs.size(), outputs.size());
        for (size_t k = 0; k < outputs.size(); ++k) {
            const mxArray *out = result.outputs[k].get();
            EXPECT_EQ(mxGetClassID(out), classOf(outputs[k][0])) << "output " << k;
            if (outputs[k][0] == 'c') {
                EXPECT_EQ(host::textOf(out), "") << "output " << k;
                continue;
            }
            size_t rows = outputs[k].size() > 2 ? std::stoul(outputs[k].substr(2)) : 1;
            EXPECT_EQ(mxGetM(out), rows) << "output " << k;
            EXPECT_EQ(mxGetN(out), 1u) << "output " << k;
        }
        EXPECT_EQ(host::valueAt(result.outputs[0].get(), 0), -7);

        // Text buffers and numeric outputs in ascending order, then the
        // status, then the texts made from the buffers.
        int statusEvent = host::creationEvent(result.outputs[0].get());
        int previousNumeric = 0;
        for (size_t k = 1; k < outputs.size(); ++k) {
            int event = host::creationEvent(result.outputs[k].get());
            if (outputs[k][0] == 'c') {
                EXPECT_GT(event, statusEvent) << "text output " << k;
            } else {
                EXPECT_LT(event, statusEvent) << "output " << k;
                EXPECT_GT(event, previousNumeric) << "output " << k;
                previousNumeric = event;
            }
        }
        for (const host::Block &b : host::blocks()) EXPECT_LT(b.event, statusEvent);

        std::vector<std::string> expected = words(shape.args);
        ASSERT_EQ(call.args.size(), expected.size());
        for (size_t a = 0; a < expected.size(); ++a) {
            const std::string &token = expected[a];
            const recording::Arg &got = call.args[a];
            int n = token.size() > 1 ? std::stoi(token.substr(1)) : 0;
            SCOPED_TRACE("argument " + std::to_string(a) + " (" + token + ")");
            switch (token[0]) {
                case 's': EXPECT_EQ(got.integer, kSession); break;
                case 'i': EXPECT_EQ(got.integer, static_cast<int64_t>(host::valueAt(inputs[n], 0))); break;
                case 'r': EXPECT_EQ(got.real, host::valueAt(inputs[n], 0)); break;
                case 'n': EXPECT_EQ(got.integer, static_cast<int64_t>(mxGetM(inputs[n]) * mxGetN(inputs[n]))); break;
                case 'v':
                case 'w': EXPECT_EQ(got.pointer, mxGetData(inputs[n])); break;
                case 't':
                    ASSERT_EQ(got.kind, recording::Arg::Pointer);
                    EXPECT_EQ(got.text, host::textOf(inputs[n]));
                    break;
                case 'o': EXPECT_EQ(got.pointer, mxGetData(result.outputs[n].get())); break;
                case 'b': EXPECT_NE(got.pointer, nullptr); break;
                default: FAIL() << "bad token";
            }
        }
        EXPECT_EQ(host::liveBlocks(), 0u);
        host::resetBlocks();
    }
}
