/*
 * Replays traced calls against a table of driver entry points and compares each result with the
 * trace. For each call, replay picks a replay_family instantiation from kFamilies by family. That
 * instantiation converts the scalar inputs, computes array lengths from them, and builds storage
 * behind each pointer. It then makes the call and records the outputs as JSON. Session and group
 * ids that replayed calls return are kept in Maps and substituted into later inputs, so calls must
 * be replayed in trace order.
 */
#include "replay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace qtrace {

namespace {

// The most values one replayed array may hold: a longer one is a trace that
// asks for more memory than any driver call takes.
constexpr long long kMaxReplayValues = 1LL << 24;

// Filled by replay from id outputs of calls whose status matched; a traced id that has no entry
// passes through unchanged.
struct Maps {
  std::map<long long, long long> sessions;  // traced session -> replayed
  std::map<long long, long long> groups;    // traced group id -> replayed
};

// The storage behind one pointer argument of a rebuilt call.
template <typename T, bool = std::is_pointer_v<T>>
struct Slot {
  // Scalar arguments have no storage, so pointing does nothing.
  void point(T &) {}
};
template <typename T>
struct Slot<T, true> {
  using E0 = std::remove_const_t<std::remove_pointer_t<T>>;
  // Raw data is at most 32 bits a value.
  using E = std::conditional_t<std::is_void_v<E0>, int32_t, E0>;
  // Storage behind the pointer; point() is called only after this has its final size, because
  // resizing would leave the argument dangling.
  std::vector<E> data;
  // Stays true when the trace shows a NULL address, so the rebuilt argument is NULL too.
  bool null = true;
  void point(T &p) { p = null ? nullptr : data.data(); }
};

// The state for rebuilding one call. why holds the first failure; note is attached to any
// divergence printed for the call.
struct Rebuild {
  const Call &call;
  Maps &maps;
  std::string why;   // why the call could not be rebuilt
  std::string note;  // what makes a divergence expected
};

// Converts a JSON value to T with a range check. For example, 300 fails for uint8_t, and -5 fails
// for an unsigned type because its minimum is 0. A null becomes NaN for a float.
template <typename T>
bool number_to(const Json &v, T *out) {
  if constexpr (std::is_floating_point_v<T>) {
    if (v.is_null()) {  // a non-finite value
      *out = std::numeric_limits<T>::quiet_NaN();
      return true;
    }
    // Floating types accept integer JSON numbers as well.
    if (!v.is_number()) return false;
    *out = v.get<T>();
    return true;
  } else {
    if (!v.is_number_integer()) return false;
    if (v.is_number_unsigned()) {
      const auto u = v.get<unsigned long long>();
      if (u > static_cast<unsigned long long>(std::numeric_limits<T>::max())) return false;
      *out = static_cast<T>(u);
      return true;
    }
    const auto s = v.get<long long>();
    if (s < static_cast<long long>(std::numeric_limits<T>::min()) ||
        s > static_cast<long long>(std::numeric_limits<T>::max()))
      return false;
    *out = static_cast<T>(s);
    return true;
  }
}

// Fills only scalar arguments; pointers are left NULL for set_buffer. Session and Id inputs are
// then translated through the maps.
template <typename T>
bool set_value(Rebuild &r, const Argument &a, T &value) {
  if constexpr (!std::is_pointer_v<T>) {
    auto it = r.call.inputs.find(a.name);
    if (it == r.call.inputs.end() || !number_to(*it, &value)) {
      r.why = std::string("input ") + a.name + " is missing or not a value of its type";
      return false;
    }
    // Any kind other than Session selects groups here, but only Session and Id use the map.
    const auto &map = a.kind == Kind::Session ? r.maps.sessions : r.maps.groups;
    if (a.kind == Kind::Session || a.kind == Kind::Id) {
      auto m = map.find(static_cast<long long>(value));
      if (m != map.end()) value = static_cast<T>(m->second);
    }
  }
  return true;
}

// Copies at most data.size() values. Extra traced values are ignored, and missing ones stay zero
// with a note. For example, a length of 100 traced with 10 values leaves 90 zeros.
template <typename E>
bool fill(Rebuild &r, const Argument &a, const Json &values, std::vector<E> &data) {
  if (!values.is_array()) {
    r.why = std::string("input ") + a.name + " has no list of values";
    return false;
  }
  const size_t n = std::min(values.size(), data.size());
  for (size_t i = 0; i < n; ++i)
    if (!number_to(values[i], &data[i])) {
      r.why =
          std::string("input ") + a.name + " value " + std::to_string(i + 1) + " is not a value of its type";
      return false;
    }
  if (values.size() < data.size())
    r.note = std::string("input ") + a.name + " was traced with " + std::to_string(values.size()) +
             " of its " + std::to_string(data.size()) +
             " values (QDA7720_TRACE_ARRAY_MAX=all traces them all)";
  return true;
}

// Input kinds are read from inputs and all others from outputs. For write-only kinds, the traced
// output only says whether the pointer was NULL and what shape it had.
template <typename T>
bool set_buffer(Rebuild &r, const Argument &a, long long length, Slot<T> &slot, T &arg) {
  if constexpr (std::is_pointer_v<T>) {
    using E = typename Slot<T>::E;
    const Json &side = is_input(a.kind) ? r.call.inputs : r.call.outputs;
    auto it = side.find(a.name);
    if (it == side.end()) {
      r.why = std::string(is_input(a.kind) ? "input " : "output ") + a.name + " is missing";
      return false;
    }
    const Json &v = *it;
    // A text is rebuilt from its one-byte-per-character string plus a terminator.
    if (a.kind == Kind::Text) {
      if (!v.is_null()) {
        std::string bytes;
        if (!v.is_string() || !text_bytes(v.get<std::string>(), &bytes)) {
          r.why = std::string("input ") + a.name + " is not a text";
          return false;
        }
        slot.data.assign(bytes.begin(), bytes.end());
        slot.data.push_back('\0');
        slot.null = false;
      }
    } else if (is_array(a.kind) || a.kind == Kind::TextOut) {
      // Refused before any allocation.
      if (length > kMaxReplayValues) {
        r.why = std::string("argument ") + a.name + " has " + std::to_string(length) +
                " values, too many to replay";
        return false;
      }
      const Json *values = nullptr;
      if (is_array(a.kind)) {
        // Raw outputs are stored under words16 and other arrays under values, matching put_output.
        auto vs = v.is_object() ? v.find(a.kind == Kind::RawOut ? "words16" : "values") : v.end();
        if (!v.is_object() || vs == v.end()) {
          r.why = std::string("argument ") + a.name + " is not an array";
          return false;
        }
        values = &*vs;
      }
      // A NULL text output is recorded as null itself, while a NULL array is recorded as an object
      // whose list is null.
      if (!(a.kind == Kind::TextOut ? v.is_null() : values->is_null())) {
        // At least one element, so a length of 0 still gives a non-NULL pointer, as the trace
        // showed.
        slot.data.assign(static_cast<size_t>(std::max(length, 1LL)), E{});
        slot.null = false;
        if ((a.kind == Kind::Array || a.kind == Kind::ArrayInOut) && !fill(r, a, *values, slot.data))
          return false;
      }
    } else {  // one value
      if (!v.is_null()) {
        slot.data.assign(1, E{});
        slot.null = false;
        if (a.kind == Kind::InOut && !number_to(v, &slot.data[0])) {
          r.why = std::string("input ") + a.name + " is not a value of its type";
          return false;
        }
      }
    }
    slot.point(arg);
  }
  return true;
}

// Whether a traced output and its replayed value agree; what differs in *why.
bool same(const Json &traced, const Json &replayed, bool measured, double tolerance, std::string *why) {
  // Array records must agree on length exactly. After that, only the values both lists hold are
  // compared, each element with the same rule.
  if (traced.is_object() && replayed.is_object()) {
    if (traced.value("length", Json()) != replayed.value("length", Json())) {
      *why = "length: traced " + traced.value("length", Json()).dump() + ", replayed " +
             replayed.value("length", Json()).dump();
      return false;
    }
    for (const char *key : {"values", "words16"}) {
      auto t = traced.find(key);
      auto p = replayed.find(key);
      if (t == traced.end() || p == replayed.end()) continue;
      if (!t->is_array() || !p->is_array()) {
        if (*t != *p) {
          *why = std::string(key) + ": traced " + t->dump() + ", replayed " + p->dump();
          return false;
        }
        continue;
      }
      const size_t n = std::min(t->size(), p->size());
      for (size_t i = 0; i < n; ++i) {
        if (!same((*t)[i], (*p)[i], measured, tolerance, why)) {
          *why = "value " + std::to_string(i + 1) + ": " + *why;
          return false;
        }
      }
    }
    return true;
  }
  bool equal;
  // Integers compare exactly unless measured. A measured value passes within tolerance times
  // max(1, |traced|): traced 200 with 1e-6 allows 2e-4, and traced 0.5 allows 1e-6.
  if (traced.is_number() && replayed.is_number() &&
      (measured || traced.is_number_float() || replayed.is_number_float())) {
    const double t = traced.get<double>(), p = replayed.get<double>();
    equal = measured ? std::fabs(p - t) <= tolerance * std::max(1.0, std::fabs(t)) : t == p;
  } else {
    equal = traced == replayed;
  }
  if (!equal) *why = "traced " + traced.dump() + ", replayed " + replayed.dump();
  return equal;
}

// rebuilt is false when the inputs could not become arguments; made is false when no call was
// made.
struct Outcome {
  bool rebuilt = false;
  bool made = false;
  qda_status_t status = 0;
  Json outputs = Json::object();
  std::string why, note;
};

// The fold stops at the first failing argument. All scalars are set before lengths run, because
// lengths are computed from the argument tuple while its pointers are still NULL.
template <typename Fn, typename Sig, size_t N, typename Lengths, size_t... I>
Outcome replay_family(void *entry, const Argument (&args)[N], Lengths lengths, const Call &call, Maps &maps,
                      std::index_sequence<I...>) {
  using Tuple = typename Params<Sig>::tuple;
  Tuple t{};
  std::tuple<Slot<std::tuple_element_t<I, Tuple>>...> slots;
  Rebuild r{call, maps, "", ""};
  Outcome o;
  if (!(set_value(r, args[I], std::get<I>(t)) && ...)) {
    o.why = r.why;
    return o;
  }
  const std::array<long long, N> len = std::apply(lengths, t);
  if (!(set_buffer(r, args[I], len[I], std::get<I>(slots), std::get<I>(t)) && ...)) {
    o.why = r.why;
    return o;
  }
  o.rebuilt = true;
  o.note = r.note;
  // With no entry point, the call counts as rebuilt but is never made.
  if (!entry) return o;
  o.status = std::apply(reinterpret_cast<Fn>(entry), t);
  o.made = true;
  JsonFields outputs(o.outputs);
  // Outputs keep every value, so the comparison covers as many values as the trace kept.
  put_outputs(outputs, args, t, len, kAllValues, std::make_index_sequence<N>());
  return o;
}

using FamilyReplay = Outcome (*)(void *, const Call &, Maps &);

// Indexed by the value family_of returns; that works only because this table and Family in
// reader.cpp follow the same commands.def order.
const FamilyReplay kFamilies[] = {
#define QDA_FAMILY(family, ...)                                    \
  [](void *entry, const Call &call, Maps &maps) {                  \
    return replay_family<qda_##family##_fn, sig::family>(          \
        entry, kArguments_##family, &lengths_##family, call, maps, \
        std::make_index_sequence<Params<sig::family>::count>());   \
  },
#include "commands.def"
};

struct FamilyArguments {
  const Argument *args;
  size_t count;
};
const FamilyArguments kFamilyArguments[] = {
#define QDA_FAMILY(family, ...) {kArguments_##family, Params<sig::family>::count},
#include "commands.def"
};

const char *const kCommandNames[] = {
#define QDA_COMMAND(family, command, ...) #command,
#include "commands.def"
};

// The position in commands.def order, which also indexes driver.entries. A name that is not found
// gives the table's size.
size_t command_index(const std::string &name) {
  size_t i = 0;
  for (const char *n : kCommandNames) {
    if (name == n) return i;
    ++i;
  }
  return i;
}

}  // namespace

ReplayResult replay(const std::vector<Call> &calls, const Driver &driver, const ReplayOptions &options,
                    std::ostream &out) {
  ReplayResult result;
  Maps maps;
  // Every divergence is counted, but only the first options.shown are printed.
  auto diverge = [&](const Call &c, const std::string &what, const std::string &note) {
    if (result.divergences++ < options.shown) {
      out << "line " << c.line << ": " << c.command << ": " << what;
      if (!note.empty()) out << " (" << note << ")";
      out << "\n";
    }
  };
  for (const Call &c : calls) {
    const int family = family_of(c.command);
    if (family < 0) continue;  // read_trace lets none through
    void *entry = driver.entries ? driver.entries[command_index(c.command)] : nullptr;
    Outcome o = kFamilies[family](entry, c, maps);
    if (!o.rebuilt) {
      diverge(c, "cannot be replayed: " + o.why, "");
      continue;
    }
    if (!o.made) continue;
    ++result.replayed;
    // A status mismatch skips this call's outputs, including any ids it would have added to the
    // maps.
    if (o.status != c.status) {
      diverge(c, "status: traced " + std::to_string(c.status) + ", replayed " + std::to_string(o.status),
              o.note);
      continue;
    }
    const FamilyArguments &fa = kFamilyArguments[family];
    for (size_t i = 0; i < fa.count; ++i) {
      const Argument &a = fa.args[i];
      if (!is_output(a.kind)) continue;
      auto traced = c.outputs.find(a.name);
      auto replayed = o.outputs.find(a.name);
      if (traced == c.outputs.end() || replayed == o.outputs.end()) continue;
      // Ids are not compared, because the driver may hand out other numbers. Instead, the traced
      // value is mapped to the replayed one for later inputs.
      if (a.kind == Kind::SessionOut || a.kind == Kind::IdOut) {
        long long t = 0, p = 0;
        if (number_to(*traced, &t) && number_to(*replayed, &p))
          (a.kind == Kind::SessionOut ? maps.sessions : maps.groups)[t] = p;
        continue;
      }
      std::string why;
      if (!same(*traced, *replayed, is_measured(a.kind), options.tolerance, &why)) {
        diverge(c, std::string("output ") + a.name + ": " + why, o.note);
        // Each call adds at most one output divergence; id outputs after the first differing
        // output are not mapped.
        break;
      }
    }
  }
  return result;
}

}  // namespace qtrace
