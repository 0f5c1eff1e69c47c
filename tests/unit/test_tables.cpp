// Self-check of the tables expanded from the command and constant lists.
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "chain.h"
#include "constants.h"
#include "families.h"

namespace {

// One family as commands.def lists it: its name, and each member's name with its entry as const
// void*, so entries of any type can be tested against nullptr. It is built from the per-family
// arrays, apart from kCommands, so the two can be compared.
struct ExpandedFamily {
  std::string name;
  std::vector<std::pair<std::string, const void *>> members;
};

// A local QDA_FAMILY is defined before commands.def is included: each family row starts a new
// element and copies the rows of its kFamily_<family> array in order, so the result keeps the
// file's family order.
std::vector<ExpandedFamily> expandedFamilies() {
  std::vector<ExpandedFamily> all;
#define QDA_FAMILY(family, ...)            \
  all.push_back({#family, {}});            \
  for (const auto &row : kFamily_##family) \
    all.back().members.push_back({row.name, reinterpret_cast<const void *>(row.entry)});
#include "commands.def"
  return all;
}

}  // namespace

// Checks the family order and sizes against a written list, then that kCommands is exactly those
// families laid end to end.
TEST(CommandTables, FamiliesInChainOrderWithDocumentedSizes) {
  // 52 families whose sizes add up to 399 (6 + 4 + 1 + ... + 1), the command count asserted below,
  // so the walk over kCommands ends exactly on the last row of the last family.
  const std::vector<std::pair<std::string, size_t>> documented = {{"init", 6},
                                                                  {"close", 4},
                                                                  {"revision_query", 1},
                                                                  {"errorDetails", 1},
                                                                  {"getMeasWarningString", 1},
                                                                  {"initMeasure", 15},
                                                                  {"getMeasWarning", 1},
                                                                  {"setBlocksize", 87},
                                                                  {"readRawData", 1},
                                                                  {"writeRegister16", 1},
                                                                  {"writeRegister32", 4},
                                                                  {"setDataFormat", 2},
                                                                  {"setAnalogInput", 1},
                                                                  {"scaDspExecQuery", 1},
                                                                  {"setTrigger", 1},
                                                                  {"srcRxfr", 1},
                                                                  {"readRegister16", 1},
                                                                  {"readRegister32", 5},
                                                                  {"getGroupInfo", 1},
                                                                  {"getTriggerLevel", 2},
                                                                  {"getTriggerLevelLimits", 1},
                                                                  {"setTriggerLevel", 1},
                                                                  {"readFloat64Data", 1},
                                                                  {"srcProgRomImage", 1},
                                                                  {"writeSrcBufferData", 1},
                                                                  {"getHWConfig", 1},
                                                                  {"srcGetRev", 1},
                                                                  {"createChannelGroup", 1},
                                                                  {"install", 1},
                                                                  {"checkOverloads", 1},
                                                                  {"getBlocksize", 90},
                                                                  {"getRawTachs", 1},
                                                                  {"getSrcArbStates", 1},
                                                                  {"getSpan", 46},
                                                                  {"getSpanLimits", 56},
                                                                  {"setSpan", 40},
                                                                  {"arrayControl", 1},
                                                                  {"find", 1},
                                                                  {"srcGetFwrev", 1},
                                                                  {"self_test", 2},
                                                                  {"getLockMode", 2},
                                                                  {"error_query", 1},
                                                                  {"getNumChans", 1},
                                                                  {"arrayReadChan", 1},
                                                                  {"readTrailerData", 1},
                                                                  {"error_message", 1},
                                                                  {"getSerialNum", 1},
                                                                  {"setUserWindow", 1},
                                                                  {"sendTachs", 1},
                                                                  {"installFile", 1},
                                                                  {"getCurrentData", 1},
                                                                  {"errorDetails2", 1}};
  std::vector<ExpandedFamily> families = expandedFamilies();
  // A count mismatch stops the test here, since the loops below index families with positions
  // taken from documented.
  ASSERT_EQ(families.size(), documented.size());
  for (size_t i = 0; i < documented.size(); ++i) {
    // Position i of the expansion must hold the family at position i of the list; the message
    // names the position.
    EXPECT_EQ(families[i].name, documented[i].first) << "position " << i;
    EXPECT_EQ(families[i].members.size(), documented[i].second) << families[i].name;
  }
  // The chain: the families in this order, each family's members in table
  // order, one runner per family; the options come after it.
  ASSERT_EQ(kCommandCount, 399u);
  // family is the index of the current family and row the position inside it; row advances with i
  // on every step.
  size_t family = 0, row = 0;
  for (size_t i = 0; i < kCommandCount; ++i, ++row) {
    // When row reaches the current family's size, the walk moves to the next family at row 0. For
    // example init has 6 members: i = 0..5 give rows 0..5 of family 0, and at i = 6 row is 6, so
    // family becomes 1 (close) and row 0.
    if (row == documented[family].second) {
      ++family;
      row = 0;
      // Stops before documented[family] is read past its end, which would happen if kCommands held
      // more entries than the sizes add up to.
      ASSERT_LT(family, documented.size()) << "position " << i;
      // The first row of a family must have another runner than the last row of the family before
      // it.
      EXPECT_NE(kCommands[i].run, kCommands[i - 1].run) << "position " << i;
    } else if (row > 0) {
      // Every later row shares the runner of the row before it, so all rows of one family share
      // one runner. Row 0 of the first family has no row before it and is skipped by both
      // branches.
      EXPECT_EQ(kCommands[i].run, kCommands[i - 1].run) << "position " << i;
    }
    // Each entry must carry its family name, its row within that family, and the name the
    // expansion lists at that place.
    EXPECT_EQ(kCommands[i].family, documented[family].first) << "position " << i;
    EXPECT_EQ(kCommands[i].row, static_cast<int>(row)) << kCommands[i].name;
    EXPECT_EQ(kCommands[i].name, families[family].members[row].first) << "position " << i;
    // Every entry has a runner, including the ones both branches above skip.
    EXPECT_NE(kCommands[i].run, nullptr);
  }
  // The walk must finish inside the last family; with the sizes adding up to 399 it ends on that
  // family's last row, so no family was skipped.
  EXPECT_EQ(family, documented.size() - 1);
}

// Works over the expansion, not kCommands: every name is counted and put into a set, and each must
// start without a dash, be shorter than 64 characters and be bound to an entry.
TEST(CommandTables, NamesUniqueNoneADashOptionEveryEntryBound) {
  std::set<std::string> names;
  size_t total = 0;
  for (const ExpandedFamily &family : expandedFamilies()) {
    // Reset for each family, so each family is judged on its own members.
    bool familyNamesAMember = false;
    for (const auto &[name, entry] : family.members) {
      ++total;
      names.insert(name);
      // No command may begin with the dash that the option names begin with.
      EXPECT_NE(name[0], '-') << name;
      EXPECT_LT(name.size(), 64u) << name;
      // Entries are compared as const void*, so an unbound entry shows as nullptr.
      EXPECT_NE(entry, nullptr) << name;
      // Set when any member carries the family's own name, as init does in the family init.
      familyNamesAMember |= name == family.name;
    }
    EXPECT_TRUE(familyNamesAMember) << "family " << family.name << " is named after no member";
  }
  // 399 names counted and 399 in the set: no name repeats, within a family or across families.
  EXPECT_EQ(total, 399u);
  EXPECT_EQ(names.size(), 399u);
}

// The constant table holds 660 entries with 660 distinct names, each made only of upper-case
// letters, digits and underscores, so a lower-case spelling such as span_max can never be a
// constant.
TEST(ConstantTable, SixHundredSixtyUniqueNames) {
  ASSERT_EQ(ConstantTableSize, 660u);
  std::set<std::string> names;
  for (size_t i = 0; i < ConstantTableSize; ++i) {
    std::string name = ConstantTable[i].name;
    names.insert(name);
    // find_first_not_of returns npos only when no character falls outside the allowed set.
    EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"), std::string::npos) << name;
  }
  EXPECT_EQ(names.size(), 660u);
}

// Linear lookup by exact name. A missing name records a non-fatal failure and yields NaN, which
// compares unequal to every value, NaN included, so the caller's check fails as well.
static double valueOf(const std::string &name) {
  for (size_t i = 0; i < ConstantTableSize; ++i)
    if (name == ConstantTable[i].name) return ConstantTable[i].value;
  ADD_FAILURE() << "no constant " << name;
  return NAN;
}

// Each pair must hold the same value under both of its names.
TEST(ConstantTable, AliasesShareOneValue) {
  const std::vector<std::pair<const char *, const char *>> aliases = {
      {"SRCBUFFER_INIT_RESET", "SRC_BUFFER_INIT_RESET"},
      {"ONEPASS", "ONE_PASS"},
      {"MULTIPASS", "MULTI_PASS"},
      {"DATA_MODE_OVERLAP_FREE", "DATA_MODE_OVERLAP_FREERUN"},
      {"SRCBUFFER_INIT_XFER", "SRC_BUFFER_INIT_XFER"},
      {"SRCBUFFER_INIT_EMPTY", "SRC_BUFFER_INIT_EMPTY"},
      {"SRCBUFFER_CONTINUOUS", "SRC_BUFFER_CONTINUOUS"},
      {"SRCBUFFER_PERIODIC_A", "SRC_BUFFER_PERIODIC_A"},
      {"SRCBUFFER_PERIODIC_AB", "SRC_BUFFER_PERIODIC_AB"},
      {"SRCBUFFER_SWITCHEDAUTO", "SRC_BUFFER_SWITCHED_AUTO"},
      {"SRCBUFFER_SWITCHEDCMD", "SRC_BUFFER_SWITCHED_CMD"},
      {"MODEL_CODE", "MODEL_CODE_DA7720"}};
  // If either name is missing, valueOf returns NaN and this equality fails as well as the lookup.
  for (const auto &[a, b] : aliases) EXPECT_EQ(valueOf(a), valueOf(b)) << a << " / " << b;
}

// Exact double equality: a fraction such as 0.024 passes only if the table holds the same double
// this literal gives.
TEST(ConstantTable, DocumentedValuesAreExact) {
  // Covers limits that need a double, such as MIN_32 -2147483648 and TACH_WRAP_COUNT 4294967296,
  // and aliases such as MODEL_CODE and SRCBUFFER_INIT_XFER beside their longer names.
  const std::vector<std::pair<const char *, double>> documented = {{"MIN_16", -32768},
                                                                   {"MAX_16", 32767},
                                                                   {"MIN_32", -2147483648.0},
                                                                   {"MAX_32", 2147483647},
                                                                   {"TACH_WRAP_COUNT", 4294967296.0},
                                                                   {"WAIT_FLAG", 1},
                                                                   {"NO_WAIT_FLAG", 0},
                                                                   {"MODEL_CODE", 513},
                                                                   {"MODEL_CODE_DA7720", 513},
                                                                   {"MODEL_CODE_DA7721", 514},
                                                                   {"MODEL_CODE_DA7722", 515},
                                                                   {"MODEL_CODE_NOT_BOOTED", 512},
                                                                   {"DATA_SIZE_NONE", 330},
                                                                   {"DATA_SIZE_16", 331},
                                                                   {"DATA_SIZE_32", 332},
                                                                   {"DATA_SIZE_32_SERV", 333},
                                                                   {"DATA_SIZE_FLOAT32", 334},
                                                                   {"DATA_SIZE_FRACT", 758},
                                                                   {"DATA_SIZE_FLOAT64", 759},
                                                                   {"MEAS_STATE_TESTED", 0},
                                                                   {"MEAS_STATE_BOOTED", 4},
                                                                   {"MEAS_STATE_IDLE", 9},
                                                                   {"MEAS_STATE_ARM", 10},
                                                                   {"MEAS_STATE_TRIGGER", 13},
                                                                   {"MEAS_STATE_CONVERT", 14},
                                                                   {"MEAS_STATE_ERROR", 18},
                                                                   {"MEAS_STATE_TPUT", 22},
                                                                   {"MEAS_STATE_MAX", 23},
                                                                   {"MEAS_STATE_MASK", 31},
                                                                   {"MEAS_STATE_REG", 20},
                                                                   {"ERROR_DETAIL_LEN_MIN", 0},
                                                                   {"ERROR_DETAIL_LEN_MAX", 128},
                                                                   {"FIND_RSRC_LEN_MIN", 0},
                                                                   {"FIND_RSRC_LEN_MAX", 255},
                                                                   {"FIND_LIST_SIZE_MAX", 255},
                                                                   {"GET_CONFIG_MAX", 255},
                                                                   {"GROUP_INFO_SIZE_MIN", 1},
                                                                   {"GROUP_INFO_SIZE_MAX", 500},
                                                                   {"MEAS_WARN_BUFFER_MAX", 1024},
                                                                   {"QUERY_DATA_SIZE_MAX", 224},
                                                                   {"EXEC_DATA_SIZE_MAX", 224},
                                                                   {"RAW_TACH_BUF_SIZE_MIN", 0},
                                                                   {"RAW_TACH_BUF_SIZE_MAX", 8192},
                                                                   {"SRC_DATA_NUMWORDS_MIN", 1},
                                                                   {"SRC_DATA_NUMWORDS_MAX", 4096},
                                                                   {"NUM_CHANNELS_MAX", 4080},
                                                                   {"ARRAYCONTROL_MIN_CHANS", 1},
                                                                   {"ARRAYCONTROL_MAX_CHANS", 200},
                                                                   {"BLOCKSIZE_MAX", 16777215},
                                                                   {"CHANNEL_ID_MIN", 1},
                                                                   {"CHANNEL_ID_MAX", 12287},
                                                                   {"GROUP_ID_MIN", -8000},
                                                                   {"GROUP_ID_MAX", 12288},
                                                                   {"SPAN_MIN", 0.024},
                                                                   {"SPAN_MAX", 78125},
                                                                   {"ANALOG_DELAY", 1.1925e-05},
                                                                   {"OVHD", 2.189784},
                                                                   {"TACH_PPR_MIN", 1e-06},
                                                                   {"AVG_WEIGHT_MAX", 1e+20},
                                                                   {"MAX_TIME_MAX", 20000000000.0},
                                                                   {"CVT_DATA_NONE", -1000000},
                                                                   {"CVT_DATA_OVLD", 1000000},
                                                                   {"SCA_ID_UNKNOWN", -1},
                                                                   {"DRAM_UNKNOWN", -1},
                                                                   {"TRACE_LEVEL_MIN", 0},
                                                                   {"TRACE_LEVEL_MAX", 999},
                                                                   {"TRIGGER_LEVEL_LOWER", 416},
                                                                   {"TRIGGER_LEVEL_UPPER", 417},
                                                                   {"CURRENT_VAL_PEAK", 589},
                                                                   {"CURRENT_VAL_RMS", 599},
                                                                   {"CURRENT_VAL_FIFO_AVAIL", 600},
                                                                   {"MEAS_WARNING_MIN", 0},
                                                                   {"MEAS_WARNING_MAX", 9},
                                                                   {"NO_WARNING", 0},
                                                                   {"ID_REG", 0},
                                                                   {"REGISTER_MIN", 0},
                                                                   {"REGISTER_MAX", 64},
                                                                   {"I2C_ADDRESS_MIN", 0},
                                                                   {"I2C_ADDRESS_MAX", 255},
                                                                   {"SRC_DATA_MODE_A", 1},
                                                                   {"SRC_DATA_MODE_READNCLRSTATUS", 15},
                                                                   {"CHANNEL_ON", 420},
                                                                   {"SRC_BUFFER_INIT_XFER", 3},
                                                                   {"SRCBUFFER_INIT_XFER", 3},
                                                                   {"WINDOW_SIZE_MAX", 8192}};
  // The message names the constant; a missing one fails twice, in valueOf and here.
  for (const auto &[name, value] : documented) EXPECT_EQ(valueOf(name), value) << name;
}

// For every name ending in _MIN, the same name with _MAX in its place, if present, must not hold a
// smaller value. SPAN_MIN 0.024 against SPAN_MAX 78125 passes, and GROUP_ID_MIN -8000 against
// GROUP_ID_MAX 12288 too. MIN_16 and MAX_16 are prefixes, not suffixes, so that pair is not
// checked here.
TEST(ConstantTable, EveryMinIsBelowItsMax) {
  for (size_t i = 0; i < ConstantTableSize; ++i) {
    std::string name = ConstantTable[i].name;
    // Names under 4 characters are skipped first, so size() - 4 cannot wrap around.
    if (name.size() < 4 || name.compare(name.size() - 4, 4, "_MIN") != 0) continue;
    std::string max = name.substr(0, name.size() - 4) + "_MAX";
    // A _MIN with no matching _MAX is passed over without a failure.
    for (size_t j = 0; j < ConstantTableSize; ++j)
      if (max == ConstantTable[j].name) {
        EXPECT_LE(ConstantTable[i].value, ConstantTable[j].value) << name;
      }
  }
}
