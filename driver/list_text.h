// Helpers for the generators that expand the command, parameter and
// constant lists into text (help, introspection, the Python package): the
// items of a stringified row argument, the settings as the help shows them
// and the groups of the constants, and the writing of a generated file.
// Every consumer takes them from here, so that the help and the packages
// describe settings and group constants alike.
#ifndef QDA7720_LIST_TEXT_H
#define QDA7720_LIST_TEXT_H

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "qda7720.h"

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

// Items that have a name, by their name (pointers into items).
template <typename T>
std::map<std::string, const T *> byName(const std::vector<T> &items) {
  std::map<std::string, const T *> index;
  for (const T &item : items) index[item.name] = &item;
  return index;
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

// The shortest text that reads back as the same double; integers without a
// point. The range is checked before the cast: a double outside long long's
// range has no long long value.
inline std::string number(double value) {
  char text[40];
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return text;
  }
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

// The limits of qda7720.h that a row may name where an output column's
// length is a number (OUT_COLUMN(int32, records, QDA_HWCONFIG_WORDS * n)):
// the generators see the value, so that the help, the introspection and the
// Python package show the number and the handler computes with it.
inline std::string withLimitValues(const std::string &text) {
  static const std::map<std::string, long> limits = {
#define QDA_LIMIT(name) {#name, name}
      QDA_LIMIT(QDA_TEXT_MAX),        QDA_LIMIT(QDA_OVERLOAD_LIST_MAX),      QDA_LIMIT(QDA_ARRAY_READ_MAX),
      QDA_LIMIT(QDA_WINDOW_READ_MAX), QDA_LIMIT(QDA_ARRAY_CONTROL_READ_MAX), QDA_LIMIT(QDA_INSTALL_READ_MAX),
      QDA_LIMIT(QDA_HWCONFIG_WORDS),
#undef QDA_LIMIT
  };
  std::string out;
  for (size_t i = 0; i < text.size();) {
    size_t end = i;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
      ++end;
    if (end == i) {
      out += text[i++];
      continue;
    }
    const std::string word = text.substr(i, end - i);
    const auto limit = limits.find(word);
    if (limit != limits.end()) {
      out += std::to_string(limit->second);
    } else if (word.compare(0, 4, "QDA_") == 0) {
      std::fprintf(stderr, "%s: no limit of qda7720.h a row may name\n", word.c_str());
      std::exit(1);
    } else {
      out += word;
    }
    i = end;
  }
  return out;
}

// An input or output of a family's call form, as its row of commands.def
// names it. Input kinds: session, int, real, count, length, intvec,
// realvec, resource, text, and lengthOf (no input: the element count of
// the vector named in rows). Output kinds: int32, int16, uint32, double,
// text, and column (of class cls, rows long).
struct Slot {
  std::string kind, name;
  std::string cls;   // a column's class
  std::string rows;  // a column's rows; the vector of a lengthOf
};

// A family's row: its name, its driver arguments as written ("(a, b)"),
// its outputs after the status and inputs after the command name, the
// kinds of its handling, and its commands in table order.
struct FamilyRow {
  std::string name, args;
  std::vector<Slot> outputs, inputs;
  std::string handling;
  std::vector<std::string> members;
};

// Every family of commands.def, in the list's order.
inline std::vector<FamilyRow> familyRows() {
  std::vector<FamilyRow> all;
#define IN_SESSION(name) {"session", #name, "", ""},
#define IN_INT(name) {"int", #name, "", ""},
#define IN_REAL(name) {"real", #name, "", ""},
#define IN_COUNT(name) {"count", #name, "", ""},
#define IN_LENGTH(name) {"length", #name, "", ""},
#define IN_INTVEC(name) {"intvec", #name, "", ""},
#define IN_REALVEC(name) {"realvec", #name, "", ""},
#define IN_RESOURCE(name) {"resource", #name, "", ""},
#define IN_TEXT(name) {"text", #name, "", ""},
#define LENGTH_OF(name, vector) {"lengthOf", #name, "", #vector},
#define OUT_INT32(name) {"int32", #name, "", ""},
#define OUT_INT16(name) {"int16", #name, "", ""},
#define OUT_UINT32(name) {"uint32", #name, "", ""},
#define OUT_DOUBLE(name) {"double", #name, "", ""},
#define OUT_TEXT(name) {"text", #name, "", ""},
#define OUT_COLUMN(cls, name, rows) {"column", #name, #cls, withLimitValues(#rows)},
#define NO_OUTPUTS
#define QDA_FAMILY(family, params, args, outs, ins, arguments, ...) \
  all.push_back({#family, #args, {outs}, {ins}, #__VA_ARGS__, {}});
#define QDA_COMMAND(family, command, ...) all.back().members.push_back(#command);
#include "commands.def"
  return all;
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

// A command with what the help and the packages say of it: its
// description, and for a number its unit and limits (constant names or
// numbers), for one of a list its choices.
struct CommandRow {
  std::string name, family, description, unit;
  std::vector<std::string> limits;  // minimum, maximum
  std::vector<std::string> choices;
};

// Every command of commands.def, in the list's order; a setting's
// description composed from its parameter's.
inline std::vector<CommandRow> commandRows() {
  std::vector<CommandRow> all;
  const std::map<std::string, Setting> all_settings = settings();
  auto setting = [&](const char *command, const char *family, const char *parameter,
                     const std::string &role) {
    const Setting &p = all_settings.at(parameter);
    const std::string description = settingDescription(p, role);
    if (p.kind == "ENUM") return CommandRow{command, family, description, "", {}, p.choices};
    return CommandRow{command, family, description, p.unit, {p.minimum, p.maximum}, {}};
  };
  // A command whose selector chooses among parameters: its own description,
  // the unit and limits the parameters share (a generator stops when they
  // differ: the help could show only one).
  auto selected = [&](const char *command, const char *family, const char *description,
                      const std::string &parameters) {
    const std::vector<std::string> names = items(parameters);
    const Setting &p = all_settings.at(names.front());
    for (const std::string &name : names) {
      const Setting &q = all_settings.at(name);
      if (q.unit != p.unit || q.minimum != p.minimum || q.maximum != p.maximum) {
        std::fprintf(stderr, "%s: %s and %s differ in unit or limits\n", command, names.front().c_str(),
                     name.c_str());
        std::exit(1);
      }
    }
    return CommandRow{command, family, description, p.unit, {p.minimum, p.maximum}, {}};
  };
#define QDA_SETTING(family, command, parameter, role, ...) \
  all.push_back(setting(#command, #family, #parameter, #role));
#define QDA_SELECTED_SETTING(family, command, description, parameters, ...) \
  all.push_back(selected(#command, #family, description, #parameters));
#define QDA_COMMAND(family, command, description, ...) \
  all.push_back({#command, #family, description, "", {}, {}});
#define QDA_PARAMETER(family, command, description, unit, minimum, maximum, ...) \
  all.push_back({#command, #family, description, unit, {#minimum, #maximum}, {}});
#define QDA_CHOICE(family, command, description, choices, ...) \
  all.push_back({#command, #family, description, "", {}, items(#choices)});
#include "commands.def"
  return all;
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
