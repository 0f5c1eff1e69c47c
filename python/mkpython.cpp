// Writes the generated part of the qda7720 Python package from the command,
// constant and status lists:
//   _rows.py      every family as a factory of its methods (the arguments
//                 converted in input order, the outputs made, one driver
//                 call, the status reported, the outputs returned), every
//                 command with its docstring, every constant with its group,
//                 every status the driver documents;
//   __init__.pyi  the stub that editors and type checkers read.
// Nothing here restates a call form: every name and kind comes from the row
// of commands.def. The hand-written runtime (python/qda7720) binds the
// factories to the driver library's entry points.
//
//   mkpython OUTPUT-DIRECTORY
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "list_text.h"
#include "qda7720.h"

namespace {

// An input after the command name or an output after the status, as the
// family's row names it (see list_text.h).
using In = qda_lists::Slot;
using Out = qda_lists::Slot;

struct Family {
  std::string name;
  std::vector<std::string> args;  // driver argument names, in driver order
  std::vector<Out> outputs;
  std::vector<In> inputs;
};

using Command = qda_lists::CommandRow;

struct Constant {
  std::string name, value, group, enumName, member;
  bool integral;
};

struct Status {
  long code;
  std::string symbol, className, text;
};

std::vector<Family> families() {
  std::vector<Family> all;
  for (const qda_lists::FamilyRow &row : qda_lists::familyRows()) {
    all.push_back({row.name, qda_lists::items(row.args), row.outputs, row.inputs});
    // The package's runtime knows the element count of a vector as lengthof.
    for (In &in : all.back().inputs)
      if (in.kind == "lengthOf") in.kind = "lengthof";
  }
  return all;
}

// SPAN_ -> Span, DATA_SIZE_ -> DataSize; ERR_OUT_OF_RANGE -> OutOfRange.
std::string camel(const std::string &upper) {
  std::string out;
  bool start = true;
  for (char c : upper) {
    if (c == '_') {
      start = true;
      continue;
    }
    out += start ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    start = false;
  }
  return out;
}

// Constants with their group, the enum class of the group and the member
// name in it: the name without the group's prefix, or with the prefix's
// last word kept when the rest would begin with a digit (DATA_SIZE_16 is
// DataSize.SIZE_16).
std::vector<Constant> constants() {
  std::vector<Constant> all;
  std::vector<std::string> names;
#define QDA_CONSTANT(name, value)                                                        \
  all.push_back({#name, qda_lists::number(static_cast<double>(value)), "", "", "",       \
                 static_cast<double>(value) == std::floor(static_cast<double>(value))}); \
  names.push_back(#name);
#include "constants.def"
  std::vector<std::string> groups = qda_lists::constantGroups(names);
  for (size_t i = 0; i < all.size(); ++i) {
    Constant &c = all[i];
    c.group = groups[i];
    if (c.group.empty()) continue;
    c.enumName = camel(c.group);
    c.member = c.name.substr(c.group.size());
    if (std::isdigit(static_cast<unsigned char>(c.member[0]))) {
      size_t cut = c.group.find_last_of('_', c.group.size() - 2);
      c.member = c.group.substr(cut == std::string::npos ? 0 : cut + 1) + c.member;
    }
  }
  return all;
}

// Every documented status but success, with the class a failure raises: the
// status's name (ERR_OUT_OF_RANGE -> OutOfRange), or OutOfRangeError, else
// OutOfRangeDriverError, should constant groups already hold the name.
std::vector<Status> statuses(const std::set<std::string> &taken) {
  std::vector<Status> all;
#define QDA_SUCCESS(...)
#define QDA_STATUS(symbol, code, text, name, ...) \
  all.push_back({static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(code))), #symbol, #name, text});
#include "statuses.def"
  for (Status &s : all) {
    const std::string name = s.className, kind = s.code < 0 ? "Error" : "Warning";
    for (const std::string &suffix : {kind, "Driver" + kind})
      if (taken.count(s.className)) s.className = name + suffix;
  }
  return all;
}

// A Python string literal.
std::string py(const std::string &text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\\' || c == '\'') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "'";
}

std::string joined(const std::vector<std::string> &texts, const std::string &separator) {
  std::string out;
  for (size_t i = 0; i < texts.size(); ++i) out += (i ? separator : "") + texts[i];
  return out;
}

// A Python tuple of the items.
std::string tuple(const std::vector<std::string> &texts) {
  return "(" + joined(texts, ", ") + (texts.size() == 1 ? ",)" : ")");
}

// ---- a family's Python form ----------------------------------------------------

bool isVector(const std::string &kind) { return kind == "intvec" || kind == "realvec"; }

const In *input(const Family &f, const std::string &name) {
  for (const In &in : f.inputs)
    if (in.name == name) return &in;
  return nullptr;
}

const Out *output(const Family &f, const std::string &name) {
  for (const Out &out : f.outputs)
    if (out.name == name) return &out;
  return nullptr;
}

bool hasSession(const Family &f) { return input(f, "session") && input(f, "session")->kind == "session"; }

bool hasVector(const Family &f) {
  for (const In &in : f.inputs)
    if (isVector(in.kind)) return true;
  return false;
}

// A count that says how many values the family's vector holds: the vector
// gives it, so it is no argument of the method.
bool derivedCount(const Family &f, const In &in) { return in.kind == "count" && hasVector(f); }

// The column the driver fills whose rows are a count argument: the caller
// may hand it in as out=, and the count then comes from it.
const Out *outColumn(const Family &f) {
  const Out *found = nullptr;
  for (const Out &o : f.outputs)
    if (o.kind == "column" && !input(f, o.name) && input(f, o.rows) && input(f, o.rows)->kind == "count") {
      if (found) return nullptr;
      found = &o;
    }
  return found;
}

// Does a vector reach the driver without its length?
bool unsized(const Family &f, const In &vector) {
  for (const In &in : f.inputs)
    if ((in.kind == "count" || in.kind == "lengthof") && (in.rows == vector.name || derivedCount(f, in)))
      return false;
  return true;
}

// The method's parameters (not the session, not what a vector gives), in
// input order.
std::vector<const In *> parameters(const Family &f) {
  std::vector<const In *> out;
  for (const In &in : f.inputs)
    if (in.kind != "session" && in.kind != "lengthof" && !derivedCount(f, in)) out.push_back(&in);
  return out;
}

// The trailing parameters that may be left out: a text length (the
// driver's unsized text limit) and the count of an out= column.
size_t firstDefault(const Family &f, const std::vector<const In *> &params) {
  const Out *column = outColumn(f);
  size_t first = params.size();
  while (first > 0) {
    const In *in = params[first - 1];
    if (in->kind == "length" || (column && in->name == column->rows))
      --first;
    else
      break;
  }
  return first;
}

const char *dtype(const std::string &cls) {
  if (cls == "double") return "float64";
  return cls == "int16" ? "int16" : "int32";
}

std::string scalarType(const std::string &kind) {
  if (kind == "double") return "c_double";
  if (kind == "uint32") return "c_uint32";
  return kind == "int16" ? "c_int16" : "c_int32";
}

// The ctypes kind of every driver argument, in driver order.
std::vector<std::string> argTypes(const Family &f) {
  std::vector<std::string> out;
  for (const std::string &arg : f.args) {
    const In *in = input(f, arg);
    const Out *o = output(f, arg);
    if ((in && isVector(in->kind)) || (o && o->kind == "column"))
      out.push_back("address");
    else if (o && o->kind == "text")
      out.push_back("buffer");
    else if (o)
      out.push_back("pointer_" + o->kind);
    else if (in->kind == "session")
      out.push_back("uint32");
    else if (in->kind == "real")
      out.push_back("double");
    else if (in->kind == "resource" || in->kind == "text")
      out.push_back("text");
    else
      out.push_back("int32");
  }
  return out;
}

// "value = s.getSpan(id)" or "data, actualCount = s.readFloat64Data(...)".
std::string pythonForm(const Family &f, const std::string &command) {
  std::vector<std::string> outs, ins;
  for (const Out &o : f.outputs) outs.push_back(o.name);
  std::vector<const In *> params = parameters(f);
  size_t first = firstDefault(f, params);
  for (size_t i = 0; i < params.size(); ++i) ins.push_back(params[i]->name + (i >= first ? "=..." : ""));
  if (outColumn(f)) ins.push_back("out=None");
  std::string call = (hasSession(f) ? "session." : "qda7720.") + command + "(" + joined(ins, ", ") + ")";
  if (outs.empty()) return call;
  if (outs.size() == 1 && outs[0] == "session" && !hasSession(f)) return "session = " + call;
  return joined(outs, ", ") + " = " + call;
}

// [status, value] = qda7720('getSpan', session, id)
std::string matlabForm(const Family &f, const std::string &command) {
  std::vector<std::string> outs = {"status"};
  for (const Out &o : f.outputs) outs.push_back(o.name);
  std::string right = "'" + command + "'";
  for (const In &in : f.inputs)
    if (in.kind != "lengthof") right += ", " + in.name;
  return (outs.size() == 1 ? "status" : "[" + joined(outs, ", ") + "]") + " = qda7720(" + right + ")";
}

std::string kindText(const In &in) {
  static const std::map<std::string, std::string> texts = {
      {"int", "integer or constant name"}, {"real", "number or constant name"},
      {"count", "count of values"},        {"length", "text length in bytes"},
      {"intvec", "integer vector"},        {"realvec", "real vector"},
      {"resource", "resource name"},       {"text", "text"}};
  return texts.at(in.kind);
}

std::string outText(const Out &o) {
  if (o.kind == "text") return "str";
  if (o.kind == "double") return "float";
  if (o.kind != "column") return "int (" + o.kind + ")";
  if (o.cls == "raw")
    return "numpy int16, float32 or int32 array (by the data size) of " + o.rows + " values";
  return std::string("numpy ") + dtype(o.cls) + " array of " + o.rows + " values";
}

std::string bound(const std::string &token, const std::map<std::string, std::string> &values) {
  auto found = values.find(token);
  return found == values.end() ? token : token + " (" + found->second + ")";
}

std::string docstring(const Family &f, const Command &c, const std::map<std::string, std::string> &values) {
  std::string doc = pythonForm(f, c.name) + "\n\n" + c.description;
  if (!c.unit.empty()) doc += " Unit: " + c.unit + ".";
  if (!c.limits.empty())
    doc += " Limits: " + bound(c.limits[0], values) + " to " + bound(c.limits[1], values) + ".";
  if (!c.choices.empty()) {
    std::vector<std::string> shown;
    for (const std::string &choice : c.choices) shown.push_back(bound(choice, values));
    doc += " Values: " + joined(shown, ", ") + ".";
  }
  std::vector<std::string> ins, outs;
  for (const In *in : parameters(f)) ins.push_back(in->name + ": " + kindText(*in));
  for (const In &in : f.inputs)
    if (derivedCount(f, in) || in.kind == "lengthof") ins.push_back(in.name + ": from the vector's length");
  if (outColumn(f)) ins.push_back("out: an array of the column's class to fill instead of a new one");
  for (const Out &o : f.outputs)
    outs.push_back(o.name + ": " + (o.kind == "uint32" && o.name == "session" ? "Session" : outText(o)));
  doc += "\n\nFamily " + f.name + ".";
  if (!ins.empty()) doc += "\nArguments: " + joined(ins, "; ") + ".";
  if (!outs.empty()) doc += "\nReturns: " + joined(outs, "; ") + ".";
  doc += "\nA negative status raises DriverError, a positive one warns DriverWarning.";
  doc += "\nMATLAB: " + matlabForm(f, c.name);
  return doc;
}

// The factory of a family's methods (or module functions, for a family
// without a session): make_<family>(command, entry, rt) returns the
// function for one member, entry being its driver entry point and rt the
// runtime's helpers.
void writeFactory(std::FILE *out, const Family &f) {
  const bool session = hasSession(f);
  const Out *column = outColumn(f);
  std::vector<const In *> params = parameters(f);
  size_t first = firstDefault(f, params);
  std::vector<std::string> sig;
  if (session) sig.push_back("self");
  for (size_t i = 0; i < params.size(); ++i) {
    std::string p = params[i]->name;
    if (i >= first) p += params[i]->kind == "length" ? "=TEXT_MAX" : "=None";
    sig.push_back(p);
  }
  if (column) sig.push_back("*, out=None");

  std::fprintf(out, "\n\ndef make_%s(_command, _entry, _rt):\n", f.name.c_str());
  std::fputs(
      "    _to_int, _to_real, _to_count, _to_length, _to_text = _rt.to_int, _rt.to_real, _rt.to_count, "
      "_rt.to_length, "
      "_rt.to_text\n"
      "    _to_intvec, _to_realvec, _column, _out_column, _address = _rt.to_intvec, _rt.to_realvec, "
      "_rt.column, "
      "_rt.out_column, _rt.address\n"
      "    _byref, _text_buffer, _report, _adopt = _rt.byref, _rt.text_buffer, _rt.report, _rt.adopt\n"
      "    _c_int32, _c_int16, _c_uint32, _c_double = _rt.c_int32, _rt.c_int16, _rt.c_uint32, _rt.c_double\n",
      out);
  std::fprintf(out, "\n    def %s(%s):\n", f.name.c_str(), joined(sig, ", ").c_str());
  const std::string ind = "        ";
  std::string lengthName;
  for (const In &in : f.inputs)
    if (in.kind == "length") lengthName = in.name;
  // Inputs, in input order.
  for (const In &in : f.inputs) {
    const char *n = in.name.c_str();
    if (in.kind == "int") {
      std::fprintf(out, "%sif type(%s) is not int or not -2147483648 <= %s <= 4294967295:\n", ind.c_str(), n,
                   n);
      std::fprintf(out, "%s    %s = _to_int(%s, '%s', _command)\n", ind.c_str(), n, n, n);
    } else if (in.kind == "real") {
      std::fprintf(out, "%sif type(%s) is not float:\n%s    %s = _to_real(%s, '%s', _command)\n", ind.c_str(),
                   n, ind.c_str(), n, n, n);
    } else if (in.kind == "length") {
      std::fprintf(out, "%s%s = _to_length(%s, '%s', _command)\n", ind.c_str(), n, n, n);
    } else if (in.kind == "count" && !derivedCount(f, in) && !(column && column->rows == in.name)) {
      std::fprintf(out, "%s%s = _to_count(%s, '%s', _command)\n", ind.c_str(), n, n, n);
    } else if (isVector(in.kind)) {
      const Out *back = output(f, in.name);
      std::fprintf(out, "%s%s = _to_%s(%s, '%s', _command, %s, %s)\n", ind.c_str(), n, in.kind.c_str(), n, n,
                   unsized(f, in) ? "UNSIZED_VECTOR_MIN" : "0", back ? "True" : "False");
    } else if (in.kind == "resource" || in.kind == "text") {
      std::fprintf(out, "%s%s = _to_text(%s, '%s', _command)\n", ind.c_str(), n, n, n);
    }
  }
  for (const In &in : f.inputs) {
    if (in.kind == "lengthof")
      std::fprintf(out, "%s%s = len(%s)\n", ind.c_str(), in.name.c_str(), in.rows.c_str());
    if (derivedCount(f, in)) {
      std::string vector;
      for (const In &v : f.inputs)
        if (isVector(v.kind)) vector = v.name;
      std::fprintf(out, "%s%s = len(%s)\n", ind.c_str(), in.name.c_str(), vector.c_str());
    }
  }
  // Outputs, in output order.
  std::string rawId;
  for (const std::string &arg : f.args)
    if (input(f, arg) && input(f, arg)->kind == "int") {
      rawId = arg;
      break;
    }
  for (const Out &o : f.outputs) {
    const char *n = o.name.c_str();
    if (o.kind == "text") {
      std::fprintf(out, "%s%s = _text_buffer(%s)\n", ind.c_str(), n,
                   lengthName.empty() ? "TEXT_MAX" : lengthName.c_str());
    } else if (o.kind == "column" && !input(f, o.name)) {
      std::string type = o.cls == "raw" ? "_rt.raw_dtype(self._session, " + rawId + ")" : py(dtype(o.cls));
      if (&o == column) {
        std::fprintf(out, "%sif out is None:\n", ind.c_str());
        std::fprintf(out, "%s    %s = _to_count(%s, '%s', _command)\n", ind.c_str(), o.rows.c_str(),
                     o.rows.c_str(), o.rows.c_str());
        std::fprintf(out, "%s    %s = _column(%s, %s)\n", ind.c_str(), n, o.rows.c_str(), type.c_str());
        std::fprintf(out, "%selse:\n", ind.c_str());
        std::fprintf(out, "%s    %s, %s = _out_column(out, %s, %s, '%s', _command)\n", ind.c_str(), n,
                     o.rows.c_str(), type.c_str(), o.rows.c_str(), o.rows.c_str());
      } else {
        std::fprintf(out, "%s%s = _column(%s, %s)\n", ind.c_str(), n, o.rows.c_str(), type.c_str());
      }
    } else if (o.kind != "column") {
      std::fprintf(out, "%s%s = _%s()\n", ind.c_str(), n, scalarType(o.kind).c_str());
    }
  }
  // The call.
  std::vector<std::string> call;
  for (const std::string &arg : f.args) {
    const In *in = input(f, arg);
    const Out *o = output(f, arg);
    if (in && in->kind == "session")
      call.push_back("self._session");
    else if ((in && isVector(in->kind)) || (o && o->kind == "column"))
      call.push_back("_address(" + arg + ")");
    else if (o && o->kind != "text")
      call.push_back("_byref(" + arg + ")");
    else
      call.push_back(arg);
  }
  std::fprintf(out, "%s_status = _entry(%s)\n", ind.c_str(), joined(call, ", ").c_str());
  std::fprintf(out, "%sif _status:\n%s    _report(%s, _status, _command)\n", ind.c_str(), ind.c_str(),
               session ? "self._session" : "0");
  std::vector<std::string> results;
  for (const Out &o : f.outputs) {
    if (o.kind == "column")
      results.push_back(o.name);
    else if (o.kind == "text")
      results.push_back(o.name + ".value.decode('latin-1')");
    else if (o.kind == "uint32" && o.name == "session" && !session)
      results.push_back("_adopt(" + o.name + ".value)");
    else
      results.push_back(o.name + ".value");
  }
  if (!results.empty()) std::fprintf(out, "%sreturn %s\n", ind.c_str(), joined(results, ", ").c_str());
  std::fprintf(out, "\n    return %s\n", f.name.c_str());
}

// ---- the stub ---------------------------------------------------------------------

std::string stubType(const In &in) {
  if (in.kind == "int") return "Scalar";
  if (in.kind == "real") return "Scalar";
  if (in.kind == "count" || in.kind == "length") return "Optional[Scalar]";
  if (isVector(in.kind)) return "ArrayLike";
  return "Union[str, bytes]";
}

std::string stubResult(const Family &f) {
  std::vector<std::string> outs;
  for (const Out &o : f.outputs) {
    if (o.kind == "column")
      outs.push_back("NDArray[Any]");
    else if (o.kind == "text")
      outs.push_back("str");
    else if (o.kind == "double")
      outs.push_back("float");
    else if (o.kind == "uint32" && o.name == "session" && !hasSession(f))
      outs.push_back("Session");
    else
      outs.push_back("int");
  }
  if (outs.empty()) return "None";
  if (outs.size() == 1) return outs[0];
  return "Tuple[" + joined(outs, ", ") + "]";
}

std::string stubDef(const Family &f, const Command &c, const std::map<std::string, std::string> &values,
                    const std::string &indent) {
  std::vector<std::string> sig;
  if (hasSession(f)) sig.push_back("self");
  std::vector<const In *> params = parameters(f);
  size_t first = firstDefault(f, params);
  for (size_t i = 0; i < params.size(); ++i)
    sig.push_back(params[i]->name + ": " + stubType(*params[i]) + (i >= first ? " = ..." : ""));
  if (outColumn(f)) sig.push_back("*, out: Optional[NDArray[Any]] = ...");
  std::string doc = docstring(f, c, values);
  std::string body;
  for (char ch : doc) {
    body += ch;
    if (ch == '\n') body += indent + "    ";
  }
  return indent + "def " + c.name + "(" + joined(sig, ", ") + ") -> " + stubResult(f) + ":\n" + indent +
         "    \"\"\"" + body + "\"\"\"\n";
}

// ---- the files ----------------------------------------------------------------------

void writeRows(std::FILE *out, const std::vector<Family> &fams, const std::vector<Command> &cmds,
               const std::vector<Constant> &consts, const std::vector<Status> &stats,
               const std::map<std::string, std::string> &values) {
  std::fputs("# Generated by mkpython from the driver's command, constant and status lists. Do not edit.\n",
             out);
  std::fprintf(out,
               "\n# Limits the driver keeps where it is not told a size: the longest text\n"
               "# it writes into an unsized buffer, the lists of checkOverloads and the\n"
               "# column of arrayReadChan; vectors it reads without their length are\n"
               "# padded with zeros to at least UNSIZED_VECTOR_MIN values.\n"
               "TEXT_MAX = %d\nintBufLen = %d\nrealBufLen = %d\nUNSIZED_VECTOR_MIN = %d\n\n"
               "numel = len\n",
               QDA_TEXT_MAX, QDA_OVERLOAD_LIST_MAX, QDA_ARRAY_READ_MAX,
               std::max({QDA_WINDOW_READ_MAX, QDA_ARRAY_CONTROL_READ_MAX, QDA_INSTALL_READ_MAX}));
  std::fputs(
      "\n# (name, value, group, enum class, member): every driver constant; the\n"
      "# enum class of its group ('' for one that stands alone).\n"
      "CONSTANTS = (\n",
      out);
  for (const Constant &c : consts)
    std::fprintf(out, "    (%s, %s, %s, %s, %s),\n", py(c.name).c_str(), c.value.c_str(), py(c.group).c_str(),
                 py(c.enumName).c_str(), py(c.member).c_str());
  std::fputs(
      ")\n\n# (status, symbolic name, class, text): every status the driver documents.\nSTATUSES = (\n", out);
  for (const Status &s : stats)
    std::fprintf(out, "    (%ld, %s, %s, %s),\n", s.code, py(s.symbol).c_str(), py(s.className).c_str(),
                 py(s.text).c_str());
  std::fputs(
      ")\n\n# family: (takes a session, ctypes kinds of the driver arguments in driver\n"
      "# order, inputs as (kind, name), outputs as (kind, name, class, rows)).\n"
      "FAMILIES = {\n",
      out);
  for (const Family &f : fams) {
    std::vector<std::string> types, ins, outs;
    for (const std::string &t : argTypes(f)) types.push_back(py(t));
    for (const In &in : f.inputs) ins.push_back("(" + py(in.kind) + ", " + py(in.name) + ")");
    for (const Out &o : f.outputs)
      outs.push_back("(" + py(o.kind) + ", " + py(o.name) + ", " + py(o.cls) + ", " + py(o.rows) + ")");
    std::fprintf(out, "    %s: (%s, %s, %s, %s),\n", py(f.name).c_str(), hasSession(f) ? "True" : "False",
                 tuple(types).c_str(), tuple(ins).c_str(), tuple(outs).c_str());
  }
  std::fputs(
      "}\n\n# (command, family, description, unit, limits, choices, docstring), in the\n"
      "# order of the command list.\nCOMMANDS = (\n",
      out);
  const std::map<std::string, const Family *> byName = qda_lists::byName(fams);
  for (const Command &c : cmds) {
    std::vector<std::string> limits, choices;
    for (const std::string &l : c.limits) limits.push_back(py(l));
    for (const std::string &l : c.choices) choices.push_back(py(l));
    std::fprintf(out, "    (%s, %s, %s, %s, %s, %s, %s),\n", py(c.name).c_str(), py(c.family).c_str(),
                 py(c.description).c_str(), py(c.unit).c_str(), tuple(limits).c_str(), tuple(choices).c_str(),
                 py(docstring(*byName.at(c.family), c, values)).c_str());
  }
  std::fputs(")\n", out);
  for (const Family &f : fams) writeFactory(out, f);
}

void writeStub(std::FILE *out, const std::vector<Family> &fams, const std::vector<Command> &cmds,
               const std::vector<Constant> &consts, const std::vector<Status> &stats,
               const std::map<std::string, std::string> &values) {
  std::fputs(
      "# Generated by mkpython from the driver's command, constant and status lists. Do not edit.\n"
      "import enum\n"
      "from typing import Any, Optional, Tuple, Union\n\n"
      "from numpy.typing import ArrayLike, NDArray\n\n"
      "Scalar = Union[int, float, str]\n\n"
      "class DriverError(Exception):\n"
      "    status: int\n    name: str\n    text: str\n    detail: str\n    command: str\n\n"
      "class DriverWarning(UserWarning):\n"
      "    status: int\n    name: str\n    text: str\n    detail: str\n    command: str\n\n",
      out);
  for (const Status &s : stats)
    std::fprintf(out, "class %s(%s): ...\n", s.className.c_str(),
                 s.code < 0 ? "DriverError" : "DriverWarning");
  std::fputs("\n", out);
  for (const Constant &c : consts)
    std::fprintf(out, "%s: %s\n", c.name.c_str(), c.integral ? "int" : "float");
  std::map<std::string, std::vector<const Constant *>> groups;
  std::vector<std::string> order;
  for (const Constant &c : consts) {
    if (c.enumName.empty()) continue;
    if (!groups.count(c.enumName)) order.push_back(c.enumName);
    groups[c.enumName].push_back(&c);
  }
  for (const std::string &name : order) {
    bool integral = true;
    for (const Constant *c : groups[name]) integral = integral && c->integral;
    std::fprintf(out, "\nclass %s(%s):\n", name.c_str(), integral ? "enum.IntEnum" : "float, enum.Enum");
    for (const Constant *c : groups[name])
      std::fprintf(out, "    %s = %s\n", c->member.c_str(), c->value.c_str());
  }
  const std::map<std::string, const Family *> byName = qda_lists::byName(fams);
  std::fputs(
      "\n\ndef open(resource: Union[str, bytes], id_query: Scalar = ..., reset: Scalar = ...) -> Session:\n"
      "    \"\"\"Opens a session on the module named by the resource (the init command).\"\"\"\n",
      out);
  for (const Command &c : cmds)
    if (!hasSession(*byName.at(c.family)))
      std::fprintf(out, "\n%s", stubDef(*byName.at(c.family), c, values, "").c_str());
  std::fputs(
      "\n\nclass Session:\n"
      "    \"\"\"An open session on the module; every driver command that takes a session is a "
      "method.\"\"\"\n"
      "    handle: int\n"
      "    closed: bool\n"
      "    def __enter__(self) -> Session: ...\n"
      "    def __exit__(self, *exc: Any) -> None: ...\n",
      out);
  for (const Command &c : cmds)
    if (hasSession(*byName.at(c.family)))
      std::fprintf(out, "\n%s", stubDef(*byName.at(c.family), c, values, "    ").c_str());
}

// A row's argument names become Python parameter and local names: none may
// be a Python keyword, the method's own self or out=, or begin with the
// underscore of the generated locals.
bool namesFit(const std::vector<Family> &fams) {
  static const std::set<std::string> reserved = {
      "False",    "None",   "True",  "and",  "as",     "assert",   "async",   "await", "break", "class",
      "continue", "def",    "del",   "elif", "else",   "except",   "finally", "for",   "from",  "global",
      "if",       "import", "in",    "is",   "lambda", "nonlocal", "not",     "or",    "pass",  "raise",
      "return",   "try",    "while", "with", "yield",  "self",     "out"};
  bool ok = true;
  for (const Family &f : fams)
    for (const std::string &name : f.args)
      if (reserved.count(name) || name[0] == '_') {
        std::fprintf(stderr, "mkpython: family %s: argument name %s cannot be a Python parameter\n",
                     f.name.c_str(), name.c_str());
        ok = false;
      }
  return ok;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s output-directory\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const std::vector<Family> fams = families();
  if (!namesFit(fams)) return 1;
  const std::vector<Command> cmds = qda_lists::commandRows();
  const std::vector<Constant> consts = constants();
  std::map<std::string, std::string> values;
  std::set<std::string> taken;
  for (const Constant &c : consts) {
    values[c.name] = c.value;
    if (!c.enumName.empty()) taken.insert(c.enumName);
  }
  const std::vector<Status> stats = statuses(taken);
  bool ok =
      qda_lists::writeFile(dir + "/_rows.py",
                           [&](std::FILE *out) { writeRows(out, fams, cmds, consts, stats, values); }) &&
      qda_lists::writeFile(dir + "/__init__.pyi",
                           [&](std::FILE *out) { writeStub(out, fams, cmds, consts, stats, values); });
  return ok ? 0 : 1;
}
