// Self-check of the simulator's routing table against its two lists: every
// parameter row of params.def is bound to a command, every command of the
// parameter families has exactly one route, and a command named after a
// parameter (set<Name>, get<Name>, get<Name>Limits) is bound to that row.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "families.h"
#include "params.h"
#include "routes.h"

namespace {

// One command of commands.def: its family name and its sim::Cmd enumerator.
struct Row {
  std::string family;
  sim::Cmd cmd;
};

// Expands QDA_COMMAND into one push_back per command, so the rows keep the order of commands.def.
std::vector<Row> command_list() {
  std::vector<Row> out;
#define QDA_COMMAND(family, command, ...) out.push_back({#family, sim::Cmd::command});
#include "commands.def"
  return out;
}

// The families routes.cpp routes by a table.
const std::set<std::string> kRoutedFamilies = {
    "setBlocksize", "setSpan",         "getBlocksize",   "getSpan",       "getSpanLimits", "initMeasure",
    "close",        "writeRegister32", "readRegister32", "setDataFormat", "getLockMode"};

// The parameter's name as held in its params.def descriptor; tests match command names against it.
std::string param_name(sim::Param p) { return sim::param_desc(p).name; }

}  // namespace

TEST(Routes, EveryParameterRowIsBoundToACommand) {
  std::set<int> bound;
  // Routes whose param is Param::count_ carry no parameter and are left out.
  for (const sim::RouteInfo &r : sim::route_table())
    if (r.param != sim::Param::count_) bound.insert(static_cast<int>(r.param));
  // Every parameter index below kParamCount must appear in at least one route.
  for (int i = 0; i < sim::kParamCount; ++i)
    EXPECT_TRUE(bound.count(i)) << param_name(static_cast<sim::Param>(i)) << " has no command";
}

TEST(Routes, EveryCommandOfARoutedFamilyHasOneRouteInTableOrder) {
  std::map<std::string, std::vector<sim::Cmd>> listed, routed;
  for (const Row &row : command_list())
    if (kRoutedFamilies.count(row.family)) listed[row.family].push_back(row.cmd);
  std::map<sim::Cmd, int> seen;
  for (const sim::RouteInfo &r : sim::route_table()) {
    if (kRoutedFamilies.count(r.family)) routed[r.family].push_back(r.cmd);
  }
  // Every family in kRoutedFamilies must have at least one command in commands.def.
  ASSERT_EQ(kRoutedFamilies.size(), listed.size());
  for (const auto &[family, cmds] : listed) {
    // The counts must match per family. The names are then compared by index, so within a family
    // the route table must keep commands.def order.
    ASSERT_EQ(cmds.size(), routed[family].size()) << family;
    for (size_t i = 0; i < cmds.size(); ++i)
      EXPECT_EQ(sim::cmd_name(cmds[i]), std::string(sim::cmd_name(routed[family][i])))
          << family << " row " << i;
  }
}

TEST(Routes, ACommandNamedAfterAParameterIsBoundToItsRow) {
  std::map<std::string, sim::Param> rows;
  for (int i = 0; i < sim::kParamCount; ++i)
    rows[param_name(static_cast<sim::Param>(i))] = static_cast<sim::Param>(i);
  // Setters named otherwise than set<Name>, and the selector-chosen rows.
  const std::map<std::string, std::string> other_names = {{"resetLbus", "LbusReset"}};
  const std::set<std::string> by_selector = {"setTriggerLevel", "getTriggerLevel", "getTriggerLevelLimits"};
  std::map<std::string, std::set<std::string>> bound;  // command -> rows
  for (const sim::RouteInfo &r : sim::route_table())
    bound[sim::cmd_name(r.cmd)].insert(r.param == sim::Param::count_ ? "" : param_name(r.param));
  for (const Row &row : command_list()) {
    std::string name = sim::cmd_name(row.cmd);
    std::string stem;
    // Only names longer than "Limits" can end in it, so compare never starts before the first
    // character.
    bool limits = name.size() > 6 && name.compare(name.size() - 6, 6, "Limits") == 0;
    if (name.rfind("set", 0) == 0 || name.rfind("get", 0) == 0)
      stem = name.substr(3, name.size() - 3 - (limits && name[0] == 'g' ? 6 : 0));
    if (other_names.count(name)) stem = other_names.at(name);
    // These three commands pick their row by a selector, so each must be bound to both
    // trigger-level rows.
    if (by_selector.count(name)) {
      EXPECT_EQ((std::set<std::string>{"TriggerLevelLower", "TriggerLevelUpper"}), bound[name]) << name;
      continue;
    }
    // A command whose stem names a row must be bound to exactly that row and nothing else.
    if (rows.count(stem)) {
      EXPECT_EQ(std::set<std::string>{stem}, bound[name]) << name << " is not bound to row " << stem;
    } else if (limits) {
      ADD_FAILURE() << name << " reports the limits of no parameter row";
    } else if (bound.count(name)) {
      EXPECT_EQ(std::set<std::string>{""}, bound[name]) << name << " is bound to a row not in its name";
    }
  }
}
