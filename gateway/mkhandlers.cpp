// Writes, from the command list, the plug-in's family handlers and its
// command table:
//   qda7720_handlers.inc  one handler per family, each written by the one
//                         template below from the family's row;
//   qda7720_command_table.h    every command name with its family's runner and its
//                         row in the family table, in the order of the
//                         handler chain.
// A handler follows the family pattern: the inputs converted in argument
// order, the counts and lengths checked, the outputs and text buffers
// created in the family's order, the status last, one call of the driver,
// the status stored, then the columns cut to their rows and the texts made
// from their buffers. What a family does beyond that is a kind in its row
// (PADDED, ROOM, HOLDS, BUFFERS_FIRST, CLASS_BY); an output column named like
// an input vector is that vector's words, copied into the column that the
// driver rewrites in place.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "list_text.h"

namespace {

using Slot = qda_lists::Slot;
using Family = qda_lists::FamilyRow;

[[noreturn]] void die(const Family &family, const std::string &why) {
  std::fprintf(stderr, "mkhandlers: family %s: %s\n", family.name.c_str(), why.c_str());
  std::exit(1);
}

// "a, f(b, c)" as its items at the outermost level, blanks trimmed.
std::vector<std::string> splitTop(const std::string &text) {
  std::vector<std::string> out;
  std::string current;
  int depth = 0;
  auto flush = [&] {
    size_t begin = current.find_first_not_of(' '), end = current.find_last_not_of(' ');
    if (begin != std::string::npos) out.push_back(current.substr(begin, end - begin + 1));
    current.clear();
  };
  for (char c : text) {
    if (c == ',' && depth == 0) {
      flush();
      continue;
    }
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    current += c;
  }
  flush();
  return out;
}

// One kind of the handling list: NAME or NAME(arguments).
struct Kind {
  std::string name;
  std::vector<std::string> arguments;
};

std::vector<Kind> kindsOf(const Family &family) {
  std::vector<Kind> kinds;
  const std::string &text = family.handling;
  size_t i = 0;
  while (i < text.size()) {
    if (std::isspace(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    Kind kind;
    while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
      kind.name += text[i++];
    if (kind.name.empty()) die(family, "cannot read the handling list: " + text);
    if (i < text.size() && text[i] == '(') {
      size_t begin = ++i;
      for (int depth = 1; depth > 0; ++i) {
        if (i >= text.size()) die(family, "unbalanced handling list: " + text);
        depth += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
      }
      kind.arguments = splitTop(text.substr(begin, i - 1 - begin));
    }
    kinds.push_back(kind);
  }
  return kinds;
}

const Slot *find(const std::vector<Slot> &slots, const std::string &name) {
  for (const Slot &slot : slots)
    if (slot.name == name) return &slot;
  return nullptr;
}

bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A handler of one family, expanded from its row.
class Handler {
 public:
  explicit Handler(const Family &family) : f_(family) {
    for (const Kind &kind : kindsOf(family)) {
      auto need = [&](size_t n) {
        if (kind.arguments.size() != n) die(f_, kind.name + " takes " + std::to_string(n) + " arguments");
      };
      if (kind.name == "PADDED") {
        need(2);
        requireSlot(f_.inputs, kind.arguments[0], {"intvec", "realvec"});
        padding_.push_back(kind.arguments);
      } else if (kind.name == "ROOM") {
        need(2);
        requireSlot(f_.outputs, kind.arguments[0], {"column"});
        room_.push_back(kind.arguments);
      } else if (kind.name == "HOLDS") {
        need(2);
        requireSlot(f_.inputs, kind.arguments[0], {"intvec", "realvec"});
        requireSlot(f_.inputs, kind.arguments[1], {"count"});
        holds_.push_back(kind.arguments);
      } else if (kind.name == "BUFFERS_FIRST") {
        need(0);
        buffersFirst_ = true;
      } else if (kind.name == "CLASS_BY") {
        need(2);
        requireSlot(f_.outputs, kind.arguments[0], {"column"});
        classBy_.push_back(kind.arguments);
      } else {
        die(f_, "unknown kind " + kind.name);
      }
    }
    for (const Slot &in : f_.inputs)
      if (in.kind == "length") {
        if (!textLength_.empty()) die(f_, "two text lengths");
        textLength_ = in.name;
      }
  }

  std::string write() const {
    std::string out = "// " + callForm() + "\nFAMILY_HANDLER(" + f_.name + ") {\n";
    for (const Slot &in : f_.inputs) out += "  " + conversion(in) + "\n";
    for (const Slot &in : f_.inputs)
      if (in.kind == "count" || in.kind == "length") out += "  requireSize(" + in.name + ");\n";
    for (const auto &h : holds_)
      out += "  requireVectorLength(elementCount(in." + h[0] + "), " + h[1] + ");\n";
    for (int pass = 0; pass < 2; ++pass)
      for (const Slot &o : f_.outputs)
        if (!buffersFirst_ ? pass == 0 : (pass == 0) == (o.kind == "text")) out += "  " + creation(o) + "\n";
    out += "  qda_int32_t *status = newStatus(out.status);\n";
    out += "  *status = driver(" + driverArguments() + ");\n";
    for (const Slot &o : f_.outputs)
      if (argumentOf(room_, o.name) != nullptr)
        out += "  shrinkColumn(out." + o.name + ", " + rows(o) + ");\n";
    for (const Slot &o : f_.outputs)
      if (o.kind == "text") out += "  returnText(out." + o.name + ", " + o.name + ");\n";
    return out + "}\n";
  }

 private:
  void requireSlot(const std::vector<Slot> &slots, const std::string &name,
                   const std::vector<std::string> &kinds) const {
    const Slot *slot = find(slots, name);
    bool fits = false;
    for (const std::string &k : kinds) fits |= slot != nullptr && slot->kind == k;
    if (!fits) die(f_, "no slot " + name + " of the kind its handling needs");
  }

  // The second argument of the kind naming name, or nullptr.
  static const std::string *argumentOf(const std::vector<std::vector<std::string>> &kinds,
                                       const std::string &name) {
    for (const auto &k : kinds)
      if (k[0] == name) return &k[1];
    return nullptr;
  }

  // An input vector whose words an output column of the same name returns.
  bool filled(const Slot &in) const {
    const Slot *o = find(f_.outputs, in.name);
    return o != nullptr && o->kind == "column";
  }
  std::string inputLocal(const Slot &in) const { return filled(in) ? in.name + "In" : in.name; }

  std::string callForm() const {
    std::string outs = "status";
    for (const Slot &o : f_.outputs) outs += ", " + o.name;
    if (!f_.outputs.empty()) outs = "[" + outs + "]";
    std::string ins;
    for (const Slot &in : f_.inputs)
      if (in.kind != "lengthOf") ins += ", " + in.name;
    return outs + " = qda7720('" + f_.name + "'" + ins + ")";
  }

  std::string conversion(const Slot &in) const {
    std::string name = inputLocal(in), from = "in." + in.name;
    const std::string *pad = argumentOf(padding_, in.name);
    std::string padded = pad ? ", " + *pad : "";
    if (in.kind == "session") return "qda_session_t " + name + " = getIntArg(" + from + ");";
    if (in.kind == "int" || in.kind == "count" || in.kind == "length")
      return "qda_int32_t " + name + " = getIntArg(" + from + ");";
    if (in.kind == "real") return "double " + name + " = getRealArg(" + from + ");";
    if (in.kind == "intvec")
      return "const qda_int32_t *" + name + " = getIntVectorArg(" + from + padded + ");";
    if (in.kind == "realvec") return "const double *" + name + " = getRealVectorArg(" + from + padded + ");";
    if (in.kind == "resource") return "const char *" + name + " = getResourceStringArg(" + from + ");";
    if (in.kind == "text") return "const char *" + name + " = getStringArg(" + from + ");";
    if (in.kind == "lengthOf") {
      const Slot *vector = find(f_.inputs, in.rows);
      if (vector == nullptr || vector->kind != "intvec")
        die(f_, "LENGTH_OF names no integer vector: " + in.rows);
      return "qda_int32_t " + name + " = static_cast<qda_int32_t>(elementCount(in." + in.rows + "));";
    }
    die(f_, "unknown input kind " + in.kind);
  }

  // A column's rows as a C++ expression: numel(v) is the element count of
  // input v; in an expression, inputs count as size_t, so that a product
  // cannot overflow a 32-bit integer.
  std::string rows(const Slot &o) const {
    const std::string &r = o.rows;
    if (r.compare(0, 6, "numel(") == 0 && r.back() == ')') {
      std::string vector = r.substr(6, r.size() - 7);
      if (find(f_.inputs, vector) == nullptr) die(f_, "numel of no input: " + r);
      for (const Slot &in : f_.inputs)
        if (in.kind == "lengthOf" && in.rows == vector) return in.name;
      return "elementCount(in." + vector + ")";
    }
    bool single = true;
    for (char c : r) single &= isIdentifierChar(c);
    if (single) return r;
    std::string out;
    for (size_t i = 0; i < r.size();) {
      if (!isIdentifierChar(r[i])) {
        out += r[i++];
        continue;
      }
      size_t end = i;
      while (end < r.size() && isIdentifierChar(r[end])) ++end;
      std::string word = r.substr(i, end - i);
      const Slot *in = find(f_.inputs, word);
      out += in != nullptr ? "static_cast<size_t>(" + word + ")" : word;
      i = end;
    }
    return out;
  }

  std::string creation(const Slot &o) const {
    const std::string &n = o.name;
    std::string to = "out." + n;
    if (o.kind == "int32") return "qda_int32_t *" + n + " = newInt32(" + to + ");";
    if (o.kind == "int16") return "qda_int16_t *" + n + " = newInt16(" + to + ");";
    if (o.kind == "uint32") return "uint32_t *" + n + " = newUInt32(" + to + ");";
    if (o.kind == "double") return "double *" + n + " = newDouble(" + to + ");";
    if (o.kind == "text")
      return "TextBuffer " + n + " = " +
             (textLength_.empty() ? "newFixedText()" : "newSizedText(" + textLength_ + ")") + ";";
    if (o.kind != "column") die(f_, "unknown output kind " + o.kind);
    std::string type = o.cls == "int16"    ? "qda_int16_t"
                       : o.cls == "int32"  ? "qda_int32_t"
                       : o.cls == "double" ? "double"
                       : o.cls == "raw"    ? "void"
                                           : (die(f_, "unknown column class " + o.cls), "");
    std::string declared = type + " *" + n + " = ";
    if (const std::string *hook = argumentOf(classBy_, n)) {
      if (o.cls != "raw") die(f_, "CLASS_BY for a column of fixed class: " + n);
      return declared + "newColumn(" + to + ", " + *hook + ", " + rows(o) + ");";
    }
    if (o.cls == "raw") die(f_, "a raw column needs CLASS_BY: " + n);
    if (const std::string *capacity = argumentOf(room_, n))
      return declared + "newGuardedColumn(" + to + ", " + rows(o) + ", " + *capacity + ");";
    const Slot *in = find(f_.inputs, n);
    if (in != nullptr) {
      if (in->kind != "intvec" || o.cls != "int32")
        die(f_, "a column filled from an input: int32 words only");
      return declared + "newFilledColumn(" + to + ", " + inputLocal(*in) + ", " + rows(o) + ");";
    }
    return declared + "newColumn(" + to + ", " + rows(o) + ");";
  }

  std::string driverArguments() const {
    std::string inner = f_.args.substr(1, f_.args.size() - 2), out;
    for (const std::string &arg : splitTop(inner)) {
      std::string value;
      if (const Slot *o = find(f_.outputs, arg))
        value = o->kind == "text" ? arg + ".data" : arg;
      else if (find(f_.inputs, arg) != nullptr)
        value = arg;
      else
        die(f_, "driver argument " + arg + " is no input, output or length");
      out += (out.empty() ? "" : ", ") + value;
    }
    return out;
  }

  const Family &f_;
  std::vector<std::vector<std::string>> padding_, room_, holds_, classBy_;
  bool buffersFirst_ = false;
  std::string textLength_;
};

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s qda7720_handlers.inc qda7720_command_table.h\n", argv[0]);
    return 2;
  }
  std::vector<Family> all = qda_lists::familyRows();
  std::string handlers =
      "// Generated from commands.def by mkhandlers. Do not edit: change the\n"
      "// family's row, or the template in gateway/mkhandlers.cpp.\n"
      "#include \"families.h\"\n#include \"hooks.h\"\n#include \"settings.h\"\n";
  for (const Family &family : all) handlers += "\n" + Handler(family).write();

  std::string table =
      "// Generated from commands.def by mkhandlers. Do not edit.\n"
      "// Every command in the order of the handler chain: its name, its family,\n"
      "// its family's runner and its row in the family table.\n";
  for (const Family &family : all)
    for (size_t row = 0; row < family.members.size(); ++row)
      table += "QDA_COMMAND_ENTRY(" + family.members[row] + ", " + family.name + ", " + std::to_string(row) +
               ")\n";
  table += "#undef QDA_COMMAND_ENTRY\n";
  const bool written =
      qda_lists::writeFile(argv[1], [&](std::FILE *out) { std::fputs(handlers.c_str(), out); }) &&
      qda_lists::writeFile(argv[2], [&](std::FILE *out) { std::fputs(table.c_str(), out); });
  return written ? 0 : 1;
}
