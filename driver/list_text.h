// Helpers for the generators that expand the command, parameter and
// constant lists into text (help, introspection, the Python package): the
// items of a stringified row argument, the settings as the help shows them
// and the groups of the constants, and the writing of a generated file.
// Every consumer takes them from here, so that the help and the packages
// describe settings and group constants alike.
#ifndef QDA7720_LIST_TEXT_H
#define QDA7720_LIST_TEXT_H

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace qda_lists {

// Writes the file at path through write(FILE *); false, with the reason on
// standard error, when it cannot be created or written.
template <typename Write>
bool writeFile(const std::string &path, Write write) {
  std::FILE *out = std::fopen(path.c_str(), "w");
  if (out == nullptr) {
    std::perror(path.c_str());
    return false;
  }
  write(out);
  return std::fclose(out) == 0;
}

// "(A, B, C)" as its items.
inline std::vector<std::string> items(const std::string &list) {
  std::vector<std::string> out;
  std::string current;
  for (char c : list) {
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

// A setting of parameters.def as the help shows it: limits and choices as
// constant names (or numbers).
struct Setting {
  std::string kind, minimum, maximum;
  std::vector<std::string> choices;
  std::string unit, description;
};

#define QDA_LIST_TEXT(...) #__VA_ARGS__
#define QDA_LIST_EXPANDED_TEXT(...) QDA_LIST_TEXT(__VA_ARGS__)

// Every setting of parameters.def by its name.
inline std::map<std::string, Setting> settings() {
  std::map<std::string, Setting> all;
#define QDA_C(name) name
#define QDA_PARAM(name, kind, scope, applies, minimum, maximum, fallback, step, rule, choices, unit, \
                  description, ...)                                                                  \
  all[#name] = {#kind,                                                                               \
                QDA_LIST_EXPANDED_TEXT(minimum),                                                     \
                QDA_LIST_EXPANDED_TEXT(maximum),                                                     \
                items(QDA_LIST_EXPANDED_TEXT(choices)),                                              \
                unit,                                                                                \
                description};
#include "parameters.def"
  return all;
}

#undef QDA_LIST_TEXT
#undef QDA_LIST_EXPANDED_TEXT

// The description of a setting's command by its role (SET, GET, LIMITS).
inline std::string settingDescription(const Setting &p, const std::string &role) {
  return role == "SET"   ? "Sets " + p.description + "."
         : role == "GET" ? "Reads " + p.description + "."
                         : "Reads the limits of " + p.description + ": minimum, maximum, default and step.";
}

// The group of every constant name: the name up to its last underscore, or
// a shorter prefix when no other name shares that one; "" for a name that
// stands alone.
inline std::vector<std::string> constantGroups(const std::vector<std::string> &names) {
  auto shorter = [](const std::string &group) {
    if (group.empty()) return group;
    size_t cut = group.find_last_of('_', group.size() - 2);
    return cut == std::string::npos ? std::string() : group.substr(0, cut + 1);
  };
  std::vector<std::string> groups;
  for (const std::string &name : names) {
    size_t cut = name.find_last_of('_');
    groups.push_back(cut == std::string::npos ? "" : name.substr(0, cut + 1));
  }
  for (bool changed = true; changed;) {
    changed = false;
    std::map<std::string, int> sizes;
    for (const std::string &g : groups) ++sizes[g];
    for (std::string &g : groups)
      if (!g.empty() && sizes[g] == 1) {
        g = shorter(g);
        changed = true;
      }
  }
  return groups;
}

}  // namespace qda_lists

#endif
