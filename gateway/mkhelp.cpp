// Writes, from the command and constant lists, the three files that stand
// beside the plug-in:
//   qda7720.m            the help text of `help qda7720`: the options, every
//                        family's call form and every command with its
//                        call form, description, unit and bounds;
//   qda7720_commands.m   the commands as data (a struct array);
//   qda7720_constants.m  the constants as data, with their groups; its help
//                        text lists the constants group by group.
// Nothing here restates a call form: every name and kind comes from the row
// of commands.def.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "list_text.h"
#include "qda7720.h"

namespace {

// The help's form of a slot. Its kind already holds the words that helpKind made, so callForm and
// the kind lists print it as it stands.
struct Slot {
  std::string kind;  // an input kind (session, integer, ...) or an output class
  std::string name;
};

// members is only the family's command count, printed beside its name in the help. Neither slot
// list holds the status: callForm, writeHelp and writeCommands each put it first themselves.
struct Family {
  std::string name;
  std::vector<Slot> outputs;  // after the status
  std::vector<Slot> inputs;   // after the command name
  size_t members = 0;
};

using Command = qda_lists::CommandRow;

// The constants an input other than a setting's value takes
// (input_choices.def), by command and input name.
using InputChoices = std::map<std::pair<std::string, std::string>, std::vector<std::string>>;

// value is a double for every constant, whatever its type in constants.def. group is left empty
// when a constant is read, and is filled once the whole list of names is known.
struct Constant {
  std::string name;
  double value;
  std::string group;
};

// An input or output kind in the words of the help.
std::string helpKind(const qda_lists::Slot &s) {
  // Only the kinds whose help word differs from the kind itself. Any other kind (session, real,
  // count, length, text, ...) passes through unchanged at the lookup below.
  static const std::map<std::string, std::string> words = {{"int", "integer"},
                                                           {"intvec", "integer vector"},
                                                           {"realvec", "real vector"},
                                                           {"resource", "resource name"}};
  // A raw column's class is chosen when the plug-in runs, from the channel's data size, so the
  // help names all three. A fixed class reads, for example, "double column of n rows", with the
  // rows text copied from the row unchanged.
  if (s.kind == "column")
    return s.cls == "raw" ? "int16, single or int32 column (by the data size) of " + s.rows + " rows"
                          : s.cls + " column of " + s.rows + " rows";
  auto word = words.find(s.kind);
  return word == words.end() ? s.kind : word->second;
}

// Every family with its slots in the help's words; a lengthOf is no input
// the caller gives.
std::vector<Family> families() {
  std::vector<Family> all;
  for (const qda_lists::FamilyRow &row : qda_lists::familyRows()) {
    // Only the number of members is kept. The help never prints the member names from here; the
    // commands come from commandRows.
    Family f{row.name, {}, {}, row.members.size()};
    for (const qda_lists::Slot &s : row.outputs) f.outputs.push_back({helpKind(s), s.name});
    // A lengthOf input is worked out by the handler from a vector's element count. Leaving it out
    // keeps the call form and the inputs lists to what a caller actually passes.
    for (const qda_lists::Slot &s : row.inputs)
      if (s.kind != "lengthOf") f.inputs.push_back({helpKind(s), s.name});
    all.push_back(f);
  }
  return all;
}

// Each QDA_INPUT_CHOICE row becomes one entry, keyed by the command and input names as stringised
// tokens. items splits the stringised choice list, and any further macro arguments are ignored. A
// repeated key is assigned again, so its last row wins.
InputChoices inputChoices() {
  InputChoices all;
#define QDA_INPUT_CHOICE(command, input, choices, ...) all[{#command, #input}] = qda_lists::items(#choices);
#include "input_choices.def"
  return all;
}

// The choices of each input of a command: its row in input_choices.def, or
// for the value a setting takes, the setting's own choices.
std::vector<std::vector<std::string>> choicesOf(const Command &c, const Family &f, const InputChoices &rows) {
  std::vector<std::vector<std::string>> out;
  for (const Slot &s : f.inputs) {
    auto row = rows.find({c.name, s.name});
    if (row != rows.end())
      out.push_back(row->second);
    else if (s.name == "value")
      out.push_back(c.choices);
    else
      out.push_back({});
  }
  return out;
}

// Every row of input_choices.def names a command, one of its inputs and
// constants; a row that does not is a fault of the list.
bool checkInputChoices(const InputChoices &rows, const std::vector<Family> &fams,
                       const std::vector<Command> &cmds, const std::map<std::string, double> &values) {
  // Every row is checked before returning, so a single run reports all the faults of the list
  // rather than only the first.
  bool ok = true;
  for (const auto &[key, choices] : rows) {
    auto c = std::find_if(cmds.begin(), cmds.end(), [&](const Command &x) { return x.name == key.first; });
    // A command that is not found leaves f at fams.end(). The one message below then covers both
    // an unknown command and an unknown input.
    auto f = c == cmds.end() ? fams.end() : std::find_if(fams.begin(), fams.end(), [&](const Family &x) {
      return x.name == c->family;
    });
    if (f == fams.end() || std::none_of(f->inputs.begin(), f->inputs.end(),
                                        [&](const Slot &x) { return x.name == key.second; })) {
      std::fprintf(stderr, "input_choices.def: no input %s of a command %s\n", key.second.c_str(),
                   key.first.c_str());
      ok = false;
    }
    // A choice must be the exact name of a constant; a plain number in a choice list is reported
    // as a fault.
    for (const std::string &choice : choices)
      if (!values.count(choice)) {
        std::fprintf(stderr, "input_choices.def: %s is no constant\n", choice.c_str());
        ok = false;
      }
  }
  return ok;
}

// Every constant with its group (see list_text.h).
std::vector<Constant> constants() {
  std::vector<Constant> all;
// Each constants.def row is appended in list order with an empty group for now; the static_cast
// turns every value into a double.
#define QDA_CONSTANT(name, value) all.push_back({#name, static_cast<double>(value), ""});
#include "constants.def"
  std::vector<std::string> names;
  for (const Constant &c : all) names.push_back(c.name);
  // Relies on constantGroups returning one group per name, in the same order, because the groups
  // are copied back by index.
  std::vector<std::string> groups = qda_lists::constantGroups(names);
  for (size_t i = 0; i < all.size(); ++i) all[i].group = groups[i];
  return all;
}

using qda_lists::number;

// A MATLAB char literal with each embedded quote doubled: it's becomes 'it''s'.
std::string quoted(const std::string &text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// An empty list gives {}, the "{} if none" form the generated help promises. {"A", "B"} gives
// {'A', 'B'}.
std::string cellOf(const std::vector<std::string> &texts) {
  std::string out = "{";
  for (size_t i = 0; i < texts.size(); ++i) out += (i ? ", " : "") + quoted(texts[i]);
  return out + "}";
}

// The separator goes only between items, so an empty list gives an empty string and a single item
// has none.
std::string joined(const std::vector<std::string> &texts, const char *separator) {
  std::string out;
  for (size_t i = 0; i < texts.size(); ++i) out += (i ? separator : "") + texts[i];
  return out;
}

// names and kinds build parallel lists for the inputs/inputKinds fields and the outputs' name
// cells.
std::vector<std::string> names(const std::vector<Slot> &slots) {
  std::vector<std::string> out;
  for (const Slot &s : slots) out.push_back(s.name);
  return out;
}

std::vector<std::string> kinds(const std::vector<Slot> &slots) {
  std::vector<std::string> out;
  for (const Slot &s : slots) out.push_back(s.kind);
  return out;
}

// "[status, value] = qda7720('getSpan', session, id)"; command is the name
// in quotes, or the placeholder "command".
std::string callForm(const Family &f, const std::string &command) {
  // The status always comes first. With no other output the left side is a bare "status", without
  // brackets.
  std::vector<std::string> outs = {"status"};
  for (const Slot &s : f.outputs) outs.push_back(s.name);
  std::string left = outs.size() == 1 ? "status" : "[" + joined(outs, ", ") + "]";
  // command is inserted verbatim, so callers supply the quotes themselves, as writeHelp and
  // writeCommands do.
  std::string right = command;
  for (const Slot &s : f.inputs) right += ", " + s.name;
  return left + " = qda7720(" + right + ")";
}

// Wraps words into comment lines of at most 78 columns.
void writeWrapped(std::FILE *out, const std::string &indent, const std::string &text) {
  std::string line = indent;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    // line.size() > indent.size() means the line already holds a word, so an empty line is never
    // flushed.
    if (line.size() > indent.size() && line.size() + 1 + word.size() > 78) {
      std::fprintf(out, "%s\n", line.c_str());
      line = indent;
    }
    line += (line.size() > indent.size() ? " " : "") + word;
    // Steps past the space. After the last word end is text.size(), so start passes the end and
    // the loop stops.
    start = end + 1;
  }
  if (line.size() > indent.size()) std::fprintf(out, "%s\n", line.c_str());
}

// For a name repeated in constants.def, the later value overwrites the earlier one.
std::map<std::string, double> constantValues(const std::vector<Constant> &all) {
  std::map<std::string, double> values;
  for (const Constant &c : all) values[c.name] = c.value;
  return values;
}

// "SPAN_MIN (0.024)" for a constant, the number itself otherwise.
std::string bound(const std::string &token, const std::map<std::string, double> &values) {
  // Tokens naming no constant, such as a plain number in a limit, are shown unchanged. A
  // constant's value is formatted by number.
  auto found = values.find(token);
  return found == values.end() ? token : token + " (" + number(found->second) + ")";
}

// Written with fputs, not printf, so the % signs that make each line a MATLAB comment need no
// doubling. It ends on a bare "%" line so that the Families section continues the same help block.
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
    "%   A first measurement, in the order every measurement takes (open, group,\n"
    "%   enable the data types, span and blocksize, initMeasure, read,\n"
    "%   finishMeasure, close), through the checked calls, which raise driver\n"
    "%   errors and return numbers as doubles:\n"
    "%\n"
    "%   Example:\n"
    "%     [h, closer] = qda7720_open('VXI0::8::INSTR');\n"
    "%     g = qda7720_call('createChannelGroup', h, 1, 1);\n"
    "%     qda7720_call('setEnable', h, g, 'ENABLE_TYPE_TIME', 'ENABLE_ON');\n"
    "%     qda7720_call('setEnable', h, g, 'ENABLE_TYPE_FREQ', 'ENABLE_ON');\n"
    "%     qda7720_call('setSpan', h, g, 5000);\n"
    "%     qda7720_call('setBlocksize', h, g, 4096);\n"
    "%     span = qda7720_call('getSpan', h, g);\n"
    "%     blocksize = qda7720_call('getBlocksize', h, g);\n"
    "%     qda7720_call('setActive', h, 4097, 'CHANNEL_ON');   % source 1 feeds input 1\n"
    "%     qda7720_call('initMeasure', h, g);\n"
    "%     [x, n] = qda7720_call('readFloat64Data', h, g, 'TIME_DATA', blocksize, 'WAIT_FLAG');\n"
    "%     [X, m] = qda7720_call('readFloat64Data', h, g, 'FREQ_DATA', blocksize / 2, 'WAIT_FLAG');\n"
    "%     qda7720_call('finishMeasure', h, g);\n"
    "%     clear closer\n"
    "%     f = (0:m - 1)' * 2.56 * span / blocksize;   % the frequency of each line, Hz\n"
    "%\n"
    "%   The sample rate is fs = 2.56 x span; the blocksize / 2 spectrum lines\n"
    "%   are fs / blocksize apart: line k (from 1) is at (k - 1) x fs / blocksize\n"
    "%   Hz. Span and blocksize are taken by initMeasure: changed while\n"
    "%   measuring, they reach the blocks only from the next initMeasure\n"
    "%   (finishMeasure, set, initMeasure). A change of a source (setSineFreq,\n"
    "%   ...) reaches the first block taken after it; a block is taken by its\n"
    "%   first read, and a FREQ_DATA read right after a TIME_DATA read shows\n"
    "%   that same block.\n"
    "%\n"
    "%   Every call assigns exactly the outputs its command returns (the status\n"
    "%   included). Every scalar argument may be given as the name of a driver\n"
    "%   constant, e.g. status = qda7720('setSpan', session, 1, 'SPAN_MAX').\n"
    "%   A call the plug-in refuses raises an error whose identifier names the\n"
    "%   fault, qda7720:<fault> (e.g. qda7720:parameterCount).\n"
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
    "%   As data: c = qda7720_commands returns every command with its call form,\n"
    "%   qda7720_commands(name) one of them; k = qda7720_constants returns every\n"
    "%   constant, qda7720_constants('SPAN_') those of a group. The constants,\n"
    "%   group by group: help qda7720_constants\n"
    "%\n";

void writeHelp(std::FILE *out, const std::vector<Family> &fams, const std::vector<Command> &cmds,
               const std::map<std::string, double> &values, const InputChoices &rows) {
  // Writes the intro, then the families, then the commands in sorted order. All of it stays one
  // unbroken run of % lines, which MATLAB shows as the help text.
  std::fputs(kIntro, out);
  std::fputs(
      "%   Families: the commands of a family are called alike (any member's\n"
      "%   name in place of command). Inputs and outputs by kind:\n",
      out);
  for (const Family &f : fams) {
    // The % is doubled here and below because these lines go through fprintf.
    std::fprintf(out, "%%     %s (%zu)\n", f.name.c_str(), f.members);
    std::fprintf(out, "%%       %s\n", callForm(f, "command").c_str());
    std::vector<std::string> parts;
    // The kinds list puts the inputs first, then the status, then the other outputs, in the order
    // of the call form.
    for (const Slot &s : f.inputs) parts.push_back(s.name + ": " + s.kind);
    parts.push_back("status: int32");
    for (const Slot &s : f.outputs) parts.push_back(s.name + ": " + s.kind);
    writeWrapped(out, "%         ", joined(parts, "; "));
  }
  std::fputs("%\n%   Commands:\n", out);
  const std::map<std::string, const Family *> byName = qda_lists::byName(fams);
  std::vector<const Command *> sorted;
  for (const Command &c : cmds) sorted.push_back(&c);
  // Sorts ignoring case, with ties broken by the case-sensitive order, so that names differing
  // only in case land in a fixed order. For example, GetX sorts before getX.
  std::sort(sorted.begin(), sorted.end(), [](const Command *a, const Command *b) {
    std::string x = a->name, y = b->name;
    for (char &ch : x) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (char &ch : y) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return x != y ? x < y : a->name < b->name;
  });
  for (const Command *c : sorted) {
    // at() throws std::out_of_range if a command names a family missing from fams, which ends the
    // tool before the file is complete.
    std::fprintf(out, "%%     %s   (%s family)\n",
                 callForm(*byName.at(c->family), "'" + c->name + "'").c_str(), c->family.c_str());
    std::string text = c->description;
    if (!c->unit.empty()) text += " Unit: " + c->unit + ".";
    // A non-empty limits list is read as at least two entries: the lower bound, then the upper.
    if (!c->limits.empty())
      text += " Limits: " + bound(c->limits[0], values) + " to " + bound(c->limits[1], values) + ".";
    if (!c->choices.empty()) {
      std::vector<std::string> shown;
      for (const std::string &choice : c->choices) shown.push_back(bound(choice, values));
      text += " Values: " + joined(shown, ", ") + ".";
    }
    const Family &f = *byName.at(c->family);
    const std::vector<std::vector<std::string>> per = choicesOf(*c, f, rows);
    for (size_t i = 0; i < per.size(); ++i) {
      // Skips a value input whose choices are just the setting's own list, already printed as
      // "Values:". A different input_choices list for value is still printed.
      if (per[i].empty() || (f.inputs[i].name == "value" && per[i] == c->choices)) continue;
      std::vector<std::string> shown;
      for (const std::string &choice : per[i]) shown.push_back(bound(choice, values));
      text += " " + f.inputs[i].name + ": " + joined(shown, ", ") + ".";
    }
    writeWrapped(out, "%       ", text);
  }
  // The blank line ends the help block, so the lines after it are not shown by help. The error is
  // reached only when this .m file runs in place of the plug-in.
  std::fputs(
      "\n% The command itself is the compiled plug-in; this file holds its help.\n"
      "error('qda7720: the plug-in qda7720.mex was not found on the path');\n",
      out);
}

void writeCommands(std::FILE *out, const std::vector<Family> &fams, const std::vector<Command> &cmds,
                   const InputChoices &rows) {
  // The rows follow cmds order, not the help's sorted order. Each row has twelve cells matching
  // the twelve field names given to cell2struct below, so a field must be added in both places at
  // once.
  std::fputs(
      "function c = qda7720_commands (name)\n"
      "%QDA7720_COMMANDS  The commands of the qda7720 plug-in, as data.\n"
      "%   C = QDA7720_COMMANDS() returns a struct array with one element per\n"
      "%   command, in the order in which the plug-in offers a name to its\n"
      "%   families, with the fields\n"
      "%     name         the command, the first argument of qda7720\n"
      "%     family       the family of commands called alike\n"
      "%     form         the call, e.g. [status, value] = qda7720('getSpan', session, id)\n"
      "%     inputs       the names of the inputs after the command name (cell)\n"
      "%     inputKinds   their kinds: session, integer, real, count, length,\n"
      "%                  integer vector, real vector, resource name, text (cell)\n"
      "%     outputs      the names of the outputs, the status first (cell)\n"
      "%     outputKinds  their classes (cell)\n"
      "%     description  what the command does\n"
      "%     unit         the unit of the value a setting takes or returns, or ''\n"
      "%     limits       the constants (or numbers) bounding that value, {} if none\n"
      "%     choices      the constants the value is one of, {} if none\n"
      "%     inputChoices for each input, the constants it is one of ({} if\n"
      "%                  any number), e.g. {'TIME_DATA', 'FREQ_DATA', ...} for a\n"
      "%                  data type (cell of cells, one per input)\n"
      "%   C = QDA7720_COMMANDS(NAME) returns the element of the command NAME.\n"
      "%\n"
      "%   Generated from the plug-in's command list; see also qda7720_constants.\n"
      "  persistent table\n"
      "  if isempty (table)\n"
      "    rows = {\n",
      out);
  const std::map<std::string, const Family *> byName = qda_lists::byName(fams);
  for (const Command &c : cmds) {
    const Family &f = *byName.at(c.family);
    // The status is listed first with class int32, as in the help's call forms.
    std::vector<std::string> outNames = {"status"}, outKinds = {"int32"};
    for (const Slot &s : f.outputs) {
      outNames.push_back(s.name);
      outKinds.push_back(s.kind);
    }
    std::string perInput = "{";
    // Builds a cell of cells, one per input. perInput.size() > 1 means something follows the
    // opening brace. Two inputs with no choices and with A give {{}, {'A'}}.
    for (const std::vector<std::string> &choices : choicesOf(c, f, rows))
      perInput += (perInput.size() > 1 ? ", " : "") + cellOf(choices);
    perInput += "}";
    std::fprintf(out, "      %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s, %s\n", quoted(c.name).c_str(),
                 quoted(c.family).c_str(), quoted(callForm(f, "'" + c.name + "'")).c_str(),
                 cellOf(names(f.inputs)).c_str(), cellOf(kinds(f.inputs)).c_str(), cellOf(outNames).c_str(),
                 cellOf(outKinds).c_str(), quoted(c.description).c_str(), quoted(c.unit).c_str(),
                 cellOf(c.limits).c_str(), cellOf(c.choices).c_str(), perInput.c_str());
  }
  // The generated code builds the table once per session through persistent. A lookup by name uses
  // strcmp, which is exact and case-sensitive; a miss raises qda7720:unknownCommand.
  std::fputs(
      "    };\n"
      "    table = cell2struct (rows, {'name', 'family', 'form', 'inputs', 'inputKinds', ...\n"
      "                              'outputs', 'outputKinds', 'description', 'unit', ...\n"
      "                              'limits', 'choices', 'inputChoices'}, 2);\n"
      "  end\n"
      "  if nargin == 0\n"
      "    c = table;\n"
      "    return;\n"
      "  end\n"
      "  if ~(ischar (name) && (isrow (name) || isempty (name)))\n"
      "    error ('qda7720:commandName', 'qda7720_commands: the command name must be a text');\n"
      "  end\n"
      "  c = table(strcmp ({table.name}, name));\n"
      "  if isempty (c)\n"
      "    error ('qda7720:unknownCommand', 'qda7720_commands: no command %s', name);\n"
      "  end\n"
      "end\n",
      out);
}

void writeConstants(std::FILE *out, const std::vector<Constant> &all) {
  std::fputs(
      "function k = qda7720_constants (filter)\n"
      "%QDA7720_CONSTANTS  The driver constants known to the qda7720 plug-in, as data.\n"
      "%   K = QDA7720_CONSTANTS() returns a struct array with one element per\n"
      "%   constant, with the fields name, value (double) and group (the prefix\n"
      "%   the constant shares with its group, '' for the few that stand alone).\n"
      "%   Any of these names may be written wherever qda7720 takes a number.\n"
      "%   K = QDA7720_CONSTANTS(PREFIX) returns those whose names begin with\n"
      "%   PREFIX (upper-case letters, digits and underscores), e.g. 'SPAN_';\n"
      "%   K = QDA7720_CONSTANTS(PATTERN) with any other character returns those\n"
      "%   whose names match the regular expression PATTERN, e.g. '^AVG_.*_MAX$'.\n"
      "%   Without an output, e.g. QDA7720_CONSTANTS('WINDOW_'), prints a table of\n"
      "%   their names, values and groups instead.\n"
      "%\n"
      "%   The constants, group by group:\n",
      out);
  // The std::map orders the groups by prefix, so the ungrouped constants (the empty key) come
  // first as "(alone)". Within a group the members keep their list order.
  std::map<std::string, std::vector<const Constant *>> groups;
  for (const Constant &c : all) groups[c.group].push_back(&c);
  for (const auto &[group, members] : groups) {
    std::vector<std::string> parts;
    for (const Constant *c : members) parts.push_back(c->name + " " + number(c->value));
    // A group prints as its prefix with a star, e.g. SPAN_*.
    std::fprintf(out, "%%     %s\n", group.empty() ? "(alone)" : (group + "*").c_str());
    writeWrapped(out, "%       ", joined(parts, ", "));
  }
  std::fputs(
      "%\n%   Generated from the plug-in's constant list; see also qda7720_commands.\n"
      "  persistent table\n"
      "  if isempty (table)\n"
      "    rows = {\n",
      out);
  // The data rows, unlike the help listing, keep the order of constants.def.
  for (const Constant &c : all)
    std::fprintf(out, "      %s, %s, %s\n", quoted(c.name).c_str(), number(c.value).c_str(),
                 quoted(c.group).c_str());
  // The generated filter treats text made only of upper-case letters, digits and underscores as a
  // name prefix (strncmp). Any other text is a regular expression, matched anywhere in the name.
  std::fputs(
      "    };\n"
      "    table = cell2struct (rows, {'name', 'value', 'group'}, 2);\n"
      "  end\n"
      "  if nargin == 0\n"
      "    found = table;\n"
      "  elseif ~(ischar (filter) && (isrow (filter) || isempty (filter)))\n"
      "    error ('qda7720:constantFilter', 'qda7720_constants: the filter must be a text');\n"
      "  elseif all (ismember (filter, ['A':'Z', '0':'9', '_']))\n"
      "    found = table(strncmp ({table.name}, filter, numel (filter)));\n"
      "  else\n"
      "    found = table(~cellfun ('isempty', regexp ({table.name}, filter, 'once')));\n"
      "  end\n"
      "  if nargout > 0\n"
      "    k = found;\n"
      "  else\n"
      "    show (found);\n"
      "  end\n"
      "end\n"
      "\n"
      "function show (found)\n"
      "  % Called without an output: a table of names, values and groups.\n"
      "  if isempty (found)\n"
      "    fprintf ('  (no constant)\\n');\n"
      "    return;\n"
      "  end\n"
      "  width = max ([4, cellfun('numel', {found.name})]);\n"
      "  fprintf ('  %-*s  %14s  %s\\n', width, 'name', 'value', 'group');\n"
      "  for i = 1:numel (found)\n"
      "    fprintf ('  %-*s  %14s  %s\\n', width, found(i).name, sprintf ('%.10g', found(i).value), "
      "found(i).group);\n"
      "  end\n"
      "end\n",
      out);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s output-directory\n", argv[0]);
    return 2;
  }
  std::string dir = argv[1];
  // These are statics because the lambdas passed to writeFile capture nothing: only variables of
  // static storage duration can be reached from them.
  static const std::vector<Family> fams = families();
  static const std::vector<Command> cmds = qda_lists::commandRows();
  static const std::vector<Constant> consts = constants();
  static const std::map<std::string, double> values = constantValues(consts);
  static const InputChoices rows = inputChoices();
  // Every list is read and checked before any file is opened, so a faulty input_choices.def leaves
  // no file written and exits with 1.
  if (!checkInputChoices(rows, fams, cmds, values)) return 1;
  // && stops at the first file that fails, so the later files are not attempted. The exit codes
  // are 2 for usage, 1 for a list fault or a failed write, and 0 when all three files are written.
  bool ok =
      qda_lists::writeFile(dir + "/qda7720.m",
                           [](std::FILE *out) { writeHelp(out, fams, cmds, values, rows); }) &&
      qda_lists::writeFile(dir + "/qda7720_commands.m",
                           [](std::FILE *out) { writeCommands(out, fams, cmds, rows); }) &&
      qda_lists::writeFile(dir + "/qda7720_constants.m", [](std::FILE *out) { writeConstants(out, consts); });
  return ok ? 0 : 1;
}
