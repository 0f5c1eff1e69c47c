// Every command of every family, driven from the command list: the name
// reaches its own entry point with its family's argument order, counts and
// output classes. Then the families' particular rules.
#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

#include "fixture.h"
#include "call.h"
#include "constants.h"
#include "convert.h"
#include "settings.h"

using host::Array;

namespace {

// How a family is called, derived from its row in commands.def. Inputs: S
// session, I integer, K count (3), L text length (16), R real, V int32
// vector, W double vector, T text. Driver arguments: s the session, iN/rN
// the integer/real input N, vN/wN the address of input N's own data, tN a
// text equal to input N, oN the address of output N's data, b a text
// buffer, nN the element count of input N. Outputs: class letter (i int32,
// h int16, d double, u uint32, f single, c char) and for columns ":rows".
struct Shape {
  int n = 1, m = 1;
  std::string inputs, args, outputs = "i";
};

// One input or output of a row: its kind letter, name and, for columns, the
// class letter and the rows as written in the row.
struct Slot {
  char kind;
  std::string name, cls, rows;
};

struct Row {
  std::string params;  // the C parameter list, for the driver's argument names
  std::vector<Slot> outputs, inputs;
};

const std::map<std::string, Row> &rows() {
  static const std::map<std::string, Row> table = [] {
    std::map<std::string, Row> t;
#define IN_SESSION(name) {'S', #name, "", ""},
#define IN_INT(name) {'I', #name, "", ""},
#define IN_REAL(name) {'R', #name, "", ""},
#define IN_COUNT(name) {'K', #name, "", ""},
#define IN_LENGTH(name) {'L', #name, "", ""},
#define IN_INTVEC(name) {'V', #name, "", ""},
#define IN_REALVEC(name) {'W', #name, "", ""},
#define IN_RESOURCE(name) {'T', #name, "", ""},
#define IN_TEXT(name) {'T', #name, "", ""},
#define LENGTH_OF(name, vector) {'n', #name, "", #vector},
#define OUT_INT32(name) {'i', #name, "", ""},
#define OUT_INT16(name) {'h', #name, "", ""},
#define OUT_UINT32(name) {'u', #name, "", ""},
#define OUT_DOUBLE(name) {'d', #name, "", ""},
#define OUT_TEXT(name) {'c', #name, "", ""},
#define OUT_COLUMN(cls, name, rows) {'C', #name, #cls, #rows},
#define NO_OUTPUTS
#define QDA_FAMILY(family, params, args, outs, ins, ...) \
  t[#family] = Row{#params, std::vector<Slot>{outs}, std::vector<Slot>{ins}};
#include "commands.def"
    return t;
  }();
  return table;
}

std::vector<std::string> parameterNames(const std::string &params) {
  std::vector<std::string> names;
  std::string inner = params.substr(1, params.size() - 2), part;
  std::istringstream in(inner);
  while (std::getline(in, part, ',')) {
    size_t end = part.find_last_not_of(' ');
    size_t begin = part.find_last_of(" *", end);
    names.push_back(part.substr(begin + 1, end - begin));
  }
  return names;
}

// The value a column's rows come to with the test inputs.
size_t rowsOf(const std::string &rows, const std::vector<Slot> &inputs, size_t vectorLength) {
  auto inputValue = [&](const std::string &name) -> size_t {
    for (const Slot &in : inputs)
      if (in.name == name) return in.kind == 'K' ? 3 : in.kind == 'L' ? 16 : vectorLength;
    throw std::logic_error("rows name no input: " + rows);
  };
  if (rows == "intBufLen") return 256;
  if (rows == "realBufLen") return 1024;
  if (rows.compare(0, 6, "numel(") == 0) return vectorLength;
  size_t star = rows.find(" * ");
  if (star != std::string::npos) return std::stoul(rows.substr(0, star)) * inputValue(rows.substr(star + 3));
  return inputValue(rows);
}

// Element counts of the vector inputs the test passes (see makeInput).
constexpr size_t kIntVectorLength = QDA_INSTALL_READ_MAX;

Shape shapeOf(const std::string &family) {
  const Row &row = rows().at(family);
  Shape shape;
  std::map<std::string, int> inputPosition, outputPosition;
  int position = 0;
  for (const Slot &in : row.inputs) {
    if (in.kind == 'n') continue;
    shape.inputs += in.kind;
    inputPosition[in.name] = ++position;
  }
  shape.m = position + 1;
  position = 0;
  for (const Slot &out : row.outputs) {
    outputPosition[out.name] = ++position;
    if (out.kind != 'C') {
      shape.outputs += std::string(" ") + out.kind;
      continue;
    }
    char cls = out.cls == "int16" ? 'h' : out.cls == "double" ? 'd' : 'i';  // raw: int32 here
    shape.outputs +=
        std::string(" ") + cls + ":" + std::to_string(rowsOf(out.rows, row.inputs, kIntVectorLength));
  }
  shape.n = position + 1;
  for (const std::string &arg : parameterNames(row.params)) {
    std::string token;
    auto out = outputPosition.find(arg);
    if (out != outputPosition.end()) {
      bool text = false;
      for (const Slot &o : row.outputs) text |= o.name == arg && o.kind == 'c';
      token = text ? "b" : "o" + std::to_string(out->second);
    } else {
      const Slot *in = nullptr;
      for (const Slot &i : row.inputs)
        if (i.name == arg) in = &i;
      if (in == nullptr) throw std::logic_error(family + ": driver argument " + arg + " in no slot");
      switch (in->kind) {
        case 'S': token = "s"; break;
        case 'I':
        case 'K':
        case 'L': token = "i" + std::to_string(inputPosition[arg]); break;
        case 'R': token = "r" + std::to_string(inputPosition[arg]); break;
        case 'V': token = "v" + std::to_string(inputPosition[arg]); break;
        case 'W': token = "w" + std::to_string(inputPosition[arg]); break;
        case 'T': token = "t" + std::to_string(inputPosition[arg]); break;
        case 'n': token = "n" + std::to_string(inputPosition[in->rows]); break;
      }
    }
    shape.args += (shape.args.empty() ? "" : " ") + token;
  }
  return shape;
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
  ASSERT_EQ(sizeof documented / sizeof documented[0], rows().size());
  for (const auto &d : documented) {
    Shape shape = shapeOf(d.family);
    EXPECT_EQ(shape.n, d.n) << d.family;
    EXPECT_EQ(shape.m, d.m) << d.family;
  }
}

TEST(FamilyForms, EveryDriverArgumentIsAnInputAnOutputOrALength) {
  // shapeOf throws when a driver argument has no slot in the row.
  for (const auto &[family, row] : rows()) {
    EXPECT_NO_THROW(shapeOf(family)) << family;
    std::vector<std::string> params = parameterNames(row.params);
    for (const Slot &slot : row.inputs)
      EXPECT_NE(std::find(params.begin(), params.end(), slot.name), params.end())
          << family << ": input " << slot.name << " is no driver argument";
    for (const Slot &slot : row.outputs)
      EXPECT_NE(std::find(params.begin(), params.end(), slot.name), params.end())
          << family << ": output " << slot.name << " is no driver argument";
  }
}

using Families = GatewayTest;

TEST_F(Families, EveryCommandReachesItsOwnEntryPointWithItsFamilyShape) {
  std::vector<Command> commands = allCommands();
  ASSERT_EQ(commands.size(), 399u);
  for (const Command &command : commands) {
    SCOPED_TRACE(command.name);
    const Shape shape = shapeOf(command.family);
    ASSERT_EQ(shape.inputs.size(), static_cast<size_t>(shape.m - 1));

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

    std::vector<std::string> outputs = words(shape.outputs.c_str());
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

    std::vector<std::string> expected = words(shape.args.c_str());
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
