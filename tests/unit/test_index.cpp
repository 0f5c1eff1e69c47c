// Self-check of the name indexes: for every command and option name, and for
// near misses of each, the index finds exactly what walking the handler
// chain finds; for every constant name and its near misses, the constant
// index finds exactly what walking the constant table finds.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chain.h"
#include "constants.h"
#include "options.h"

namespace {

std::vector<std::string> commandAndOptionNames() {
  std::vector<std::string> names;
#define QDA_COMMAND(family, command, ...) names.push_back(#command);
#include "commands.def"
  for (const char *option : kOptionNames) names.push_back(option);
  return names;
}

// Names that differ from name by a little: case, a prefix, a blank or a
// character more or less, a changed last character.
std::vector<std::string> nearMisses(const std::string &name) {
  std::vector<std::string> out;
  for (size_t length = 0; length < name.size(); ++length) out.push_back(name.substr(0, length));
  out.push_back(name + " ");
  out.push_back(" " + name);
  out.push_back(name + "x");
  out.push_back(name + name);
  std::string upper = name, lower = name, flipped = name;
  for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char &c : flipped)
    c = static_cast<char>(std::isupper(static_cast<unsigned char>(c))
                              ? std::tolower(static_cast<unsigned char>(c))
                              : std::toupper(static_cast<unsigned char>(c)));
  out.insert(out.end(), {upper, lower, flipped});
  if (!name.empty()) {
    std::string last = name;
    last.back() = static_cast<char>(last.back() + 1);
    out.push_back(last);
    last.back() = static_cast<char>(name.back() - 1);
    out.push_back(last);
  }
  return out;
}

// What walking the chain finds: the position of the command, or -1.
int walkChain(const std::string &name) {
  for (size_t i = 0; i < kCommandCount; ++i)
    if (name == kCommands[i].name) return static_cast<int>(i);
  return -1;
}

// A name the commands leave goes on to the options.
void expectSameAnswer(const std::string &name) {
  int walked = walkChain(name);
  EXPECT_EQ(findCommand(name.c_str()), walked) << '"' << name << '"';
  if (walked >= 0) {
    EXPECT_LT(claimOption(name.c_str()), 0) << '"' << name << '"';
  }
}

}  // namespace

TEST(NameIndex, EveryCommandAndOptionIsFoundWhereTheChainFindsIt) {
  std::vector<std::string> names = commandAndOptionNames();
  ASSERT_EQ(names.size(), 399u + 7u);
  for (size_t i = 0; i < names.size() - kOptionCount; ++i) {
    ASSERT_GE(walkChain(names[i]), 0) << names[i];
    EXPECT_EQ(kCommands[findCommand(names[i].c_str())].name, names[i]);
    expectSameAnswer(names[i]);
  }
  // The options are claimed by the last element, in their compare order.
  for (size_t i = 0; i < kOptionCount; ++i) {
    EXPECT_EQ(findCommand(kOptionNames[i]), -1);
    EXPECT_EQ(claimOption(kOptionNames[i]), static_cast<int>(i));
  }
}

TEST(NameIndex, NearMissesGetTheChainsAnswer) {
  size_t checked = 0, claimed = 0;
  for (const std::string &name : commandAndOptionNames())
    for (const std::string &miss : nearMisses(name)) {
      expectSameAnswer(miss);
      ++checked;
      claimed += walkChain(miss) >= 0;
    }
  // Some near misses are other commands' names (getSpan is a prefix of
  // getSpanLimits): both ways must find those too.
  EXPECT_GT(checked, 5000u);
  EXPECT_GT(claimed, 0u);
  for (const std::string &odd :
       {std::string(63, 'a'), std::string(64, 'a'), std::string(63, 'z'), std::string(""), std::string("-"),
        std::string("\x7f"), std::string("\xff\xfe"), std::string("-Reset"), std::string("-const")})
    expectSameAnswer(odd);
}

TEST(ConstantIndex, EveryNameAndNearMissGetsTheTableWalksAnswer) {
  auto walk = [](const std::string &name) -> const ConstantEntry * {
    for (size_t i = 0; i < ConstantTableSize; ++i)
      if (name == ConstantTable[i].name) return &ConstantTable[i];
    return nullptr;
  };
  size_t found = 0;
  for (size_t i = 0; i < ConstantTableSize; ++i) {
    std::string name = ConstantTable[i].name;
    EXPECT_EQ(findConstant(name.c_str()), &ConstantTable[i]) << name;
    found += findConstant(name.c_str()) != nullptr;
    for (const std::string &miss : nearMisses(name))
      EXPECT_EQ(findConstant(miss.c_str()), walk(miss)) << '"' << miss << '"';
  }
  EXPECT_EQ(found, 660u);
  for (const char *odd : {"", "span_max", "SPAN_MAX ", "A", "ZZZZ"})
    EXPECT_EQ(findConstant(odd), walk(odd)) << odd;
}
