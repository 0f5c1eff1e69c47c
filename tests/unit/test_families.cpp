// Every command of every family, driven from the command list: the name
// reaches its own entry point with its family's argument order, counts and
// output classes. Then the families' particular rules.
#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <sstream>

#include "fixture.h"
#include "call.h"
#include "constants.h"
#include "convert.h"
#include "families.h"
#include "settings.h"

using host::Array;

namespace {

// How each family is called, written out by hand from the family
// descriptions, so that a slot that the command list binds or types wrongly
// shows. Inputs: S session, I integer, K count (3), L text length (16), R
// real, V int32 vector, W double vector, T text. Driver arguments: s the
// session, iN/rN the integer/real input N, vN/wN the address of input N's
// own data, tN a text equal to input N, oN the address of output N's data, b
// a text buffer, nN the element count of input N. Outputs: class letter (i
// int32, h int16, d double, u uint32, f single, c char) and for columns
// ":rows" as the test inputs make them.
struct Shape {
  const char *family, *inputs, *args, *outputs;
};

// Element count of the vector inputs the test passes (see makeInput).
constexpr size_t kIntVectorLength = QDA_INSTALL_READ_MAX;

const Shape kShapes[] = {
    {"init", "T I I", "t1 i2 i3 o1", "i u"},
    {"close", "S", "s", "i"},
    {"revision_query", "S", "s b b", "i c c"},
    {"errorDetails", "S L", "s b i2", "i c"},
    {"getMeasWarningString", "S L I", "s b i2 i3", "i c"},
    {"initMeasure", "S I", "s i2", "i"},
    {"getMeasWarning", "S I K", "s i2 o1 i3 o2", "i h:3 i"},
    {"setBlocksize", "S I I", "s i2 i3", "i"},
    {"readRawData", "S I I K I", "s i2 i3 o1 i4 o2 i5", "i i:3 i"},  // raw: int32 with no data size
    {"writeRegister16", "S I I I", "s i2 i3 i4", "i"},
    {"writeRegister32", "S I I I", "s i2 i3 i4", "i"},
    {"setDataFormat", "S I I I I I", "s i2 i3 i4 i5 i6", "i"},
    {"setAnalogInput", "S I I I I I R", "s i2 i3 i4 i5 i6 r7", "i"},
    {"scaDspExecQuery", "S I I I I", "s i2 i3 i4 o1 i5 o2", "i i i"},
    {"setTrigger", "S I I I R R I I", "s i2 i3 i4 r5 r6 i7 i8", "i"},
    {"srcRxfr", "S I K V I", "s i2 i3 o1 i5", "i i:3"},
    {"readRegister16", "S I I", "s i2 i3 o1", "i h"},
    {"readRegister32", "S I I", "s i2 i3 o1", "i i"},
    {"getGroupInfo", "S I I K", "s i2 i3 o1 i4", "i i:3"},
    {"getTriggerLevel", "S I I", "s i2 i3 o1", "i d"},
    {"getTriggerLevelLimits", "S I I", "s i2 i3 o1 o2 o3 o4", "i d d d d"},
    {"setTriggerLevel", "S I I R", "s i2 i3 r4", "i"},
    {"readFloat64Data", "S I I K I", "s i2 i3 o1 i4 o2 i5", "i d:3 i"},
    {"srcProgRomImage", "S I V", "s i2 o1 n3", "i i:64"},
    {"writeSrcBufferData", "S I V K I", "s i2 v3 i4 i5", "i"},
    {"getHWConfig", "S K V", "s i2 v3 o1", "i i:81"},
    {"srcGetRev", "S I", "s i2 o1 o2 o3 b", "i i i i c"},
    {"createChannelGroup", "S K V", "s i2 v3 o1", "i i"},
    {"install", "S I V T", "s i2 v3 t4", "i"},
    {"checkOverloads", "S I", "s i2 o1 o2 o3 o4", "i h h:256 h:256 h:256"},
    {"getBlocksize", "S I", "s i2 o1", "i i"},
    {"getRawTachs", "S I K", "s i2 o1 i3 o2", "i i:3 i"},
    {"getSrcArbStates", "S I", "s i2 o1 o2 o3 o4", "i i i i i"},
    {"getSpan", "S I", "s i2 o1", "i d"},
    {"getSpanLimits", "S I", "s i2 o1 o2 o3 o4", "i d d d d"},
    {"setSpan", "S I R", "s i2 r3", "i"},
    {"arrayControl", "S I W", "s i2 w3", "i"},
    {"find", "I K L", "i1 o1 i2 o2 b i3", "i i:3 i c"},
    {"srcGetFwrev", "S V", "s o1 o2 o3 n2", "i i:64 i i"},
    {"self_test", "S", "s o1 b", "i h c"},
    {"getLockMode", "S", "s o1", "i i"},
    {"error_query", "S", "s o1 b", "i i c"},
    {"getNumChans", "S", "s o1 o2 o3 o4", "i i i i i"},
    {"arrayReadChan", "S", "s o1 o2", "i i d:1024"},
    {"readTrailerData", "S", "s o1 o2 o3 o4 o5 o6 o7 o8", "i d d d d i i d d"},
    {"error_message", "S I", "s i2 b", "i c"},
    {"getSerialNum", "S I", "s i2 b", "i c"},
    {"setUserWindow", "S I W R", "s i2 w3 r4", "i"},
    {"sendTachs", "S I I K", "s i2 i3 o1 i4 o2", "i i:3 i"},
    {"installFile", "S T I", "s t2 i3", "i"},
    {"getCurrentData", "S I I I", "s i2 i3 i4 b o1", "i i c"},
    {"errorDetails2", "S L", "s b i2 o1", "i i c"},
};

std::vector<std::string> words(const char *s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

const Shape &shapeOf(const std::string &family) {
  for (const Shape &shape : kShapes)
    if (family == shape.family) return shape;
  throw std::logic_error("no shape written for family " + family);
}

constexpr uint32_t kSession = 0x80000005u;

Array makeInput(char kind, int position) {
  switch (kind) {
    case 'S': return host::scalar(kSession, mxUINT32_CLASS);
    case 'I': return host::scalar(100 + position);
    case 'K': return host::scalar(3);
    case 'L': return host::scalar(16);
    case 'R': return host::scalar(position + 0.25);
    case 'V': return host::int32s(std::vector<int32_t>(kIntVectorLength, 9));
    case 'W': return host::doubles(std::vector<double>(QDA_WINDOW_READ_MAX, 0.5));
    case 'T': return host::text("text" + std::to_string(position));
  }
  throw std::logic_error("unknown input kind");
}

// A call of a command with a well-formed input of each kind of its family:
// the arrays (the command name first) and the inputs that point at them.
struct WellFormedCall {
  std::vector<Array> owned;
  std::vector<const mxArray *> inputs;
};

WellFormedCall wellFormedCall(const std::string &command, const Shape &shape) {
  WellFormedCall call;
  call.owned.push_back(host::text(command));
  std::vector<std::string> kinds = words(shape.inputs);
  for (size_t k = 0; k < kinds.size(); ++k)
    call.owned.push_back(makeInput(kinds[k][0], static_cast<int>(k) + 1));
  for (const Array &a : call.owned) call.inputs.push_back(a.get());
  return call;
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

TEST(FamilyForms, CountsAsDocumented) {
  // Outputs (the status included) and inputs (the command name included)
  // of every family, as the family descriptions give them.
  const struct {
    const char *family;
    int n, m;
  } documented[] = {{"init", 2, 4},
                    {"close", 1, 2},
                    {"revision_query", 3, 2},
                    {"errorDetails", 2, 3},
                    {"getMeasWarningString", 2, 4},
                    {"initMeasure", 1, 3},
                    {"getMeasWarning", 3, 4},
                    {"setBlocksize", 1, 4},
                    {"readRawData", 3, 6},
                    {"writeRegister16", 1, 5},
                    {"writeRegister32", 1, 5},
                    {"setDataFormat", 1, 7},
                    {"setAnalogInput", 1, 8},
                    {"scaDspExecQuery", 3, 6},
                    {"setTrigger", 1, 9},
                    {"srcRxfr", 2, 6},
                    {"readRegister16", 2, 4},
                    {"readRegister32", 2, 4},
                    {"getGroupInfo", 2, 5},
                    {"getTriggerLevel", 2, 4},
                    {"getTriggerLevelLimits", 5, 4},
                    {"setTriggerLevel", 1, 5},
                    {"readFloat64Data", 3, 6},
                    {"srcProgRomImage", 2, 4},
                    {"writeSrcBufferData", 1, 6},
                    {"getHWConfig", 2, 4},
                    {"srcGetRev", 5, 3},
                    {"createChannelGroup", 2, 4},
                    {"install", 1, 5},
                    {"checkOverloads", 5, 3},
                    {"getBlocksize", 2, 3},
                    {"getRawTachs", 3, 4},
                    {"getSrcArbStates", 5, 3},
                    {"getSpan", 2, 3},
                    {"getSpanLimits", 5, 3},
                    {"setSpan", 1, 4},
                    {"arrayControl", 1, 4},
                    {"find", 4, 4},
                    {"srcGetFwrev", 4, 3},
                    {"self_test", 3, 2},
                    {"getLockMode", 2, 2},
                    {"error_query", 3, 2},
                    {"getNumChans", 5, 2},
                    {"arrayReadChan", 3, 2},
                    {"readTrailerData", 9, 2},
                    {"error_message", 2, 3},
                    {"getSerialNum", 2, 3},
                    {"setUserWindow", 1, 5},
                    {"sendTachs", 3, 5},
                    {"installFile", 1, 4},
                    {"getCurrentData", 3, 5},
                    {"errorDetails2", 3, 3}};
  // The counts of each row, as the handlers check them.
  std::map<std::string, std::pair<int, int>> rowCounts;
#define QDA_FAMILY(family, ...) rowCounts[#family] = {form::kOutputs_##family, form::kInputs_##family};
#include "commands.def"
  ASSERT_EQ(sizeof documented / sizeof documented[0], rowCounts.size());
  ASSERT_EQ(sizeof kShapes / sizeof kShapes[0], rowCounts.size());
  for (const auto &d : documented) {
    EXPECT_EQ(rowCounts[d.family].first, d.n) << d.family;
    EXPECT_EQ(rowCounts[d.family].second, d.m) << d.family;
    const Shape &shape = shapeOf(d.family);
    EXPECT_EQ(words(shape.outputs).size(), static_cast<size_t>(d.n)) << d.family;
    EXPECT_EQ(words(shape.inputs).size(), static_cast<size_t>(d.m - 1)) << d.family;
  }
}

TEST(FamilyForms, EveryDriverArgumentIsAnInputAnOutputOrALength) {
  // The slots' names and the driver's argument names of every row: each
  // slot is a driver argument and each driver argument a slot.
  struct Names {
    std::string family, slots, args;
  };
  std::vector<Names> rows;
#define IN_SESSION(name) " " #name
#define IN_INT(name) " " #name
#define IN_REAL(name) " " #name
#define IN_COUNT(name) " " #name
#define IN_LENGTH(name) " " #name
#define IN_INTVEC(name) " " #name
#define IN_REALVEC(name) " " #name
#define IN_RESOURCE(name) " " #name
#define IN_TEXT(name) " " #name
#define LENGTH_OF(name, vector) " " #name
#define OUT_INT32(name) " " #name
#define OUT_INT16(name) " " #name
#define OUT_UINT32(name) " " #name
#define OUT_DOUBLE(name) " " #name
#define OUT_TEXT(name) " " #name
#define OUT_COLUMN(cls, name, rows) " " #name
#define NO_OUTPUTS
#define QDA_FAMILY(family, params, args, outs, ins, ...) rows.push_back({#family, "" outs ins, #args});
#include "commands.def"
  for (const Names &row : rows) {
    std::string args = row.args.substr(1, row.args.size() - 2);
    for (char &c : args) c = c == ',' ? ' ' : c;
    std::vector<std::string> params = words(args.c_str()), slots = words(row.slots.c_str());
    for (const std::string &slot : slots)
      EXPECT_NE(std::find(params.begin(), params.end(), slot), params.end())
          << row.family << ": slot " << slot << " is no driver argument";
    for (const std::string &param : params)
      EXPECT_NE(std::find(slots.begin(), slots.end(), param), slots.end())
          << row.family << ": driver argument " << param << " is in no slot";
    EXPECT_EQ(words(shapeOf(row.family).args).size(), params.size()) << row.family;
  }
}

using Families = GatewayTest;

TEST_F(Families, EveryCommandReachesItsOwnEntryPointWithItsFamilyShape) {
  std::vector<Command> commands = allCommands();
  ASSERT_EQ(commands.size(), 399u);
  for (const Command &command : commands) {
    SCOPED_TRACE(command.name);
    const Shape &shape = shapeOf(command.family);
    std::vector<std::string> outputs = words(shape.outputs);
    const int n = static_cast<int>(outputs.size());
    const WellFormedCall wellFormed = wellFormedCall(command.name, shape);
    const std::vector<const mxArray *> &inputs = wellFormed.inputs;

    // Wrong counts are refused before the driver is reached.
    recording::reset();
    EXPECT_EQ(errorOf(n - 1, inputs), "Incorrect number of parameters.\n");
    EXPECT_EQ(errorOf(n + 1, inputs), "Incorrect number of parameters.\n");
    std::vector<const mxArray *> oneMore(inputs);
    oneMore.push_back(inputs.back());
    EXPECT_EQ(errorOf(n, oneMore), "Incorrect number of parameters.\n");
    EXPECT_TRUE(recording::calls().empty());

    recording::onCall(command.name, [](const recording::Call &) { return -7; });
    host::CallResult result = host::call(n, inputs);
    ASSERT_FALSE(recording::calls().empty());
    const recording::Call &call = recording::calls().back();
    EXPECT_EQ(call.command, command.name);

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

TEST_F(Families, TextBuffersComeInTheFamilysOrder) {
  // errorDetails2 allocates its buffer before its int32 output; the other
  // families with a text and a numeric output create the numeric one first.
  const struct {
    const char *family;
    bool bufferFirst;
  } cases[] = {
      {"errorDetails2", true}, {"self_test", false}, {"error_query", false}, {"getCurrentData", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.family);
    const Shape &shape = shapeOf(c.family);
    const WellFormedCall wellFormed = wellFormedCall(c.family, shape);
    const std::vector<const mxArray *> &inputs = wellFormed.inputs;
    host::resetBlocks();
    host::CallResult result = host::call(static_cast<int>(words(shape.outputs).size()), inputs);
    ASSERT_EQ(host::blocks().size(), 1u);
    int buffer = host::blocks()[0].event, numeric = host::creationEvent(result.outputs[1].get());
    EXPECT_EQ(buffer < numeric, c.bufferFirst);
    host::resetBlocks();
  }
}
