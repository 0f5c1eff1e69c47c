// The settings of the command list (QDA_PARAMETER and QDA_CHOICE rows) agree
// with the simulated module's parameter rows: the same bounding constants,
// the same choices, and no setting of the module without them.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// "QDA_C(SPAN_MIN)" as "SPAN_MIN"; "(QDA_C(A), QDA_C(B))" as {"A", "B"}.
std::string bare(std::string text) {
  for (size_t at; (at = text.find("QDA_C(")) != std::string::npos;) {
    size_t close = text.find(')', at);
    text = text.substr(0, at) + text.substr(at + 6, close - at - 6) + text.substr(close + 1);
  }
  return text;
}

std::vector<std::string> list(const std::string &text) {
  std::vector<std::string> out;
  std::string current;
  for (char c : bare(text)) {
    if (c == '(' || c == ' ') continue;
    if (c == ',' || c == ')') {
      if (!current.empty()) out.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  return out;
}

struct Parameter {
  std::string kind, minimum, maximum;
  std::vector<std::string> allowed;
};

std::map<std::string, Parameter> parameters() {
  std::map<std::string, Parameter> all;
#define QDA_PARAM(name, kind, scope, applies, minimum, maximum, fallback, step, rule, allowed) \
  all[#name] = {#kind, bare(#minimum), bare(#maximum), list(#allowed)};
#include "simulator/params.def"
  return all;
}

struct Setting {
  std::string command, kind;  // kind: "command", "parameter" or "choice"
  std::string minimum, maximum;
  std::vector<std::string> choices;
};

std::vector<Setting> rows() {
  std::vector<Setting> all;
#define QDA_COMMAND(family, command, ...) all.push_back({#command, "command", "", "", {}});
#define QDA_PARAMETER(family, command, description, unit, minimum, maximum) \
  all.push_back({#command, "parameter", #minimum, #maximum, {}});
#define QDA_CHOICE(family, command, description, choices) \
  all.push_back({#command, "choice", "", "", list(#choices)});
#include "commands.def"
  return all;
}

// The parameter a command sets or reads, or "".
std::string parameterOf(const std::string &command, const std::map<std::string, Parameter> &all) {
  // Named otherwise than set<Name> (the simulator's own alias list), and the
  // two trigger levels, which share one set of commands.
  if (command == "resetLbus") return "LbusReset";
  if (command == "setTriggerLevel" || command == "getTriggerLevel" || command == "getTriggerLevelLimits")
    return "TriggerLevelLower";
  std::string name;
  if (command.compare(0, 3, "set") == 0 || command.compare(0, 3, "get") == 0) name = command.substr(3);
  if (all.count(name)) return name;
  if (name.size() > 6 && name.compare(name.size() - 6, 6, "Limits") == 0) {
    name = name.substr(0, name.size() - 6);
    if (all.count(name)) return name;
  }
  return "";
}

}  // namespace

TEST(SettingRows, BoundsAndChoicesAreTheSimulatedModules) {
  std::map<std::string, Parameter> all = parameters();
  ASSERT_GT(all.size(), 100u);
  size_t settings = 0;
  for (const Setting &row : rows()) {
    std::string name = parameterOf(row.command, all);
    SCOPED_TRACE(row.command + " (" + (name.empty() ? "no parameter" : name) + ")");
    if (name.empty()) {
      EXPECT_EQ(row.kind, "command") << "a setting row without a parameter of the module";
      continue;
    }
    ++settings;
    const Parameter &p = all.at(name);
    if (p.kind == "ENUM") {
      ASSERT_EQ(row.kind, "choice");
      EXPECT_EQ(row.choices, p.allowed);
    } else {
      ASSERT_EQ(row.kind, "parameter");
      EXPECT_EQ(row.minimum, p.minimum);
      EXPECT_EQ(row.maximum, p.maximum);
    }
  }
  EXPECT_GT(settings, 250u);  // the mapping found the settings at all
}
