// Reading the rack's configuration file and its state file, and writing
// the state file.
#include "config.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "constants.h"
#include "ini_reader.h"
#include "module.h"
#include "params.h"
#include "platform.h"
#include "shaft.h"
#include "status.h"

namespace sim {

namespace {
std::string g_config_error;

constexpr int kMaxInputs = 256;
constexpr int kMaxSources = 64;
constexpr int kMaxTachs = 16;
constexpr int kMaxSerial = 31;
constexpr int kMaxHwDate = 63;

// A whole number in decimal, or in hexadecimal after "0x" (a leading 0 is
// still decimal: "010" is ten).
bool parse_long(const char *text, long long *out) {
  if (!text || !*text) return false;
  const char *p = text;
  while (*p == ' ' || *p == '\t') ++p;
  const char *digits = p;
  if (*digits == '+' || *digits == '-') ++digits;
  int base = digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X') ? 16 : 10;
  if (base == 16 ? !std::isxdigit(static_cast<unsigned char>(digits[2]))
                 : !std::isdigit(static_cast<unsigned char>(digits[0])))
    return false;
  errno = 0;
  char *end = nullptr;
  long long v = std::strtoll(p, &end, base);
  if (errno != 0 || end == p) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end) return false;
  *out = v;
  return true;
}

// A 32-bit value given in decimal (signed) or hexadecimal (0x..., taken as
// the 32-bit pattern).
bool parse_word(const char *text, uint32_t *out) {
  long long v;
  if (!parse_long(text, &v)) return false;
  if (v < INT32_MIN || v > static_cast<long long>(UINT32_MAX)) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

// ---- the keys of each section ------------------------------------------------
//
// Each section's keys are one table, read by read_key: the key's name, how
// its value is read, its limits, where it goes and what a bad value draws.
// simulator/README.md documents the same keys (tests/simulator check it).

// What [rack] sets.
struct RackSettings {
  std::string state;
  bool realtime = false;
};

enum class KeyKind {
  kText,    // any text of low..high characters
  kWhole,   // a whole number low..high
  kWord,    // a 32-bit number (decimal, or hexadecimal as its bit pattern)
  kParsed,  // read by the row's own parser
};

constexpr long long kNoLimit = 0;  // a text of any length

template <class Target>
struct ConfigKey {
  const char *name;
  KeyKind kind;
  long long low, high;  // a number's range; a text's length
  // A bad value's complaint; {key}, {low} and {high} stand for the row's own.
  const char *complaint;
  int Target::*number = nullptr;        // where a number goes
  std::string Target::*text = nullptr;  // where a text goes
  bool Target::*given = nullptr;        // set when the key is given
  // kParsed: reads the value into the target; the complaint, or "".
  std::string (*parse)(Target &target, const std::string &value, const std::string &section) = nullptr;
};

using BoardEntries = std::map<std::string, std::string>;

// A [source] section keeps each value's text under its key's name: the
// state file is read by the same rows and overrides the rack's only in the
// keys it gives.
void keep_text(BoardEntries &entries, const char *name, const std::string &value) { entries[name] = value; }
template <class Target>
void keep_text(Target &, const char *, const std::string &) {}

std::string parse_pace(RackSettings &rack, const std::string &value, const std::string &) {
  if (value != "immediate" && value != "realtime")
    return "bad pace '" + value + "' in [rack] (immediate or realtime)";
  rack.realtime = value == "realtime";
  return "";
}

const ConfigKey<RackSettings> kRackKeys[] = {
    {"state", KeyKind::kText, 0, kNoLimit, "", nullptr, &RackSettings::state},
    {"pace", KeyKind::kParsed, 0, 0, "", nullptr, nullptr, nullptr, parse_pace},
};

const ConfigKey<ModuleConfig> kModuleKeys[] = {
    {"model", KeyKind::kWhole, int_of(qda7720::MODEL_CODE_NOT_BOOTED), int_of(qda7720::MODEL_CODE_DA7722),
     "{key} must be {low}..{high}", &ModuleConfig::model},
    {"serial", KeyKind::kText, 1, kMaxSerial, "{key} must be {low}..{high} characters", nullptr,
     &ModuleConfig::serial},
    {"inputs", KeyKind::kWhole, 0, kMaxInputs, "{key} must be {low}..{high}", &ModuleConfig::inputs},
    {"sources", KeyKind::kWhole, 0, kMaxSources, "{key} must be {low}..{high}", &ModuleConfig::sources},
    {"tachs", KeyKind::kWhole, 0, kMaxTachs, "{key} must be {low}..{high}", &ModuleConfig::tachs},
    // A constant speed, or a ramp from initMeasure (shaft.h).
    {"rpm", KeyKind::kParsed, 0, 0, "", nullptr, nullptr, nullptr,
     [](ModuleConfig &m, const std::string &value, const std::string &) {
       return parse_rpm_profile(value, &m);
     }},
};

const ConfigKey<BoardEntries> kSourceKeys[] = {
    {"rom_id", KeyKind::kWord, 0, 0, "{key} must be a 32-bit number"},
    {"rom_date", KeyKind::kWord, 0, 0, "{key} must be a 32-bit number"},
    {"hw_id", KeyKind::kWord, 0, 0, "{key} must be a 32-bit number"},
    {"hw_date", KeyKind::kText, 0, kMaxHwDate, "{key} must be at most {high} characters"},
};

using OrderList = std::vector<OrderComponent>;

const ConfigKey<OrderList> kInputKeys[] = {
    {"orders", KeyKind::kParsed, 0, 0, "", nullptr, nullptr, nullptr,
     [](OrderList &components, const std::string &value, const std::string &) {
       return parse_orders(value, &components);
     }},
};

const ConfigKey<FaultRule> kFaultKeys[] = {
    {"command", KeyKind::kParsed, 0, 0, "", nullptr, nullptr, nullptr,
     [](FaultRule &f, const std::string &value, const std::string &section) -> std::string {
       f.cmd = cmd_by_name(value.c_str());
       if (f.cmd == Cmd::count_) return "unknown command '" + value + "' in [" + section + "]";
       return "";
     }},
    {"channel", KeyKind::kWhole, INT32_MIN, INT32_MAX, "bad channel", &FaultRule::channel, nullptr,
     &FaultRule::has_channel},
    {"call", KeyKind::kWhole, 1, INT32_MAX, "{key} must be {low} or more", &FaultRule::call},
    {"status", KeyKind::kWord, 0, 0, "{key} must be a 32-bit number", &FaultRule::status, nullptr,
     &FaultRule::has_status},
    {"group_id", KeyKind::kWhole, 0, INT32_MAX, "{key} must be {low} or more", &FaultRule::group_id, nullptr,
     &FaultRule::has_group_id},
    {"delay_ms", KeyKind::kWhole, 0, 60000, "{key} must be {low}..{high}", &FaultRule::delay_ms},
};

template <class Target>
std::string complaint(const ConfigKey<Target> &row) {
  std::string text = row.complaint;
  const std::pair<const char *, std::string> fields[] = {
      {"{key}", row.name}, {"{low}", std::to_string(row.low)}, {"{high}", std::to_string(row.high)}};
  for (const auto &[mark, value] : fields)
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
      text.replace(at, std::strlen(mark), value);
  return text;
}

// One key of a section into its target: "" when taken, else the complaint.
template <class Target, size_t N>
std::string read_key(const ConfigKey<Target> (&rows)[N], Target &target, const std::string &section,
                     const std::string &key, const std::string &value) {
  for (const ConfigKey<Target> &row : rows) {
    if (key != row.name) continue;
    long long n = 0;
    switch (row.kind) {
      case KeyKind::kText:
        if (value.size() < static_cast<size_t>(row.low) ||
            (row.high != kNoLimit && value.size() > static_cast<size_t>(row.high)))
          return complaint(row);
        if (row.text) target.*row.text = value;
        break;
      case KeyKind::kWhole:
        if (!parse_long(value.c_str(), &n) || n < row.low || n > row.high) return complaint(row);
        break;
      case KeyKind::kWord: {
        uint32_t w;
        if (!parse_word(value.c_str(), &w)) return complaint(row);
        n = static_cast<int32_t>(w);
        break;
      }
      case KeyKind::kParsed: return row.parse(target, value, section);
    }
    if (row.number) target.*row.number = static_cast<int>(n);
    if (row.given) target.*row.given = true;
    keep_text(target, row.name, value);
    return "";
  }
  return "unknown key '" + key + "' in [" + section + "]";
}

}  // namespace

const std::string &config_error_text() { return g_config_error; }

// ---- configuration parsing ---------------------------------------------------

struct ConfigParser : IniHandler {
  std::string file;
  std::string error;  // first error found
  std::map<int, ModuleConfig> modules;
  std::map<std::pair<int, int>, std::map<std::string, std::string>> sources;
  std::map<std::pair<int, int>, std::vector<OrderComponent>> inputs;  // [input LA.K] orders
  std::vector<FaultRule> faults;
  std::map<std::string, size_t> fault_index;
  RackSettings rack;
  bool state_only = false;  // parsing the state file: only [source] sections

  // A section header alone still counts: "[module 9]" without keys adds a
  // module, and a misspelt section is refused even when it is empty.
  std::string section(const std::string &name) override { return take(name, "", "", true); }
  std::string entry(const std::string &section, const std::string &key, const std::string &val) override {
    return take(section, key, val, false);
  }

  std::string take(const std::string &section, const std::string &key, const std::string &val, bool marker) {
    std::istringstream ss(section);
    std::string kind, rest;
    ss >> kind;
    std::getline(ss, rest);
    size_t b = rest.find_first_not_of(" \t");
    rest = b == std::string::npos ? "" : rest.substr(b);
    if (state_only && kind != "source") return "unknown section [" + section + "]";
    if (kind == "rack" && rest.empty()) {
      if (marker) return "";
      return read_key(kRackKeys, rack, "rack", key, val);
    }
    if (kind == "module") {
      long long la;
      if (!parse_long(rest.c_str(), &la) || la < qda7720::LA_MIN || la > qda7720::LA_MAX)
        return "bad logical address in [" + section + "] (1..255)";
      ModuleConfig &m = modules[static_cast<int>(la)];
      m.la = static_cast<int>(la);
      if (marker) return "";
      return read_key(kModuleKeys, m, section, key, val);
    }
    if (kind == "source") {
      int la = 0, ch = 0;
      char extra = 0;
      if (std::sscanf(rest.c_str(), "%d.%d%c", &la, &ch, &extra) != 2 || la < 1 || la > 255 || ch < 1 ||
          ch > kMaxSources)
        return "source section must be [source <la>.<k>]";
      auto &entries = sources[{la, ch}];
      if (marker) return "";
      return read_key(kSourceKeys, entries, section, key, val);
    }
    if (kind == "input") {
      int la = 0, input = 0;
      std::string bad = parse_input_section(rest, &la, &input);
      if (!bad.empty()) return bad;
      auto &components = inputs[{la, input}];
      if (marker) return "";
      return read_key(kInputKeys, components, section, key, val);
    }
    if (kind == "fault" && !rest.empty()) {
      auto it = fault_index.find(rest);
      if (it == fault_index.end()) {
        it = fault_index.emplace(rest, faults.size()).first;
        faults.emplace_back();
        faults.back().name = rest;
      }
      FaultRule &f = faults[it->second];
      if (marker) return "";
      return read_key(kFaultKeys, f, section, key, val);
    }
    return "unknown section [" + section + "]";
  }

  // Whole-file checks after parsing.
  std::string finish() {
    for (const FaultRule &f : faults) {
      if (f.cmd == Cmd::count_) return "[fault " + f.name + "] has no command";
      if (f.has_group_id && f.cmd != Cmd::createChannelGroup)
        return "[fault " + f.name + "]: group_id applies to createChannelGroup only";
      if (!f.has_status && !f.has_group_id && f.delay_ms == 0)
        return "[fault " + f.name + "] sets none of status, group_id, delay_ms";
    }
    return "";
  }

  bool parse_file(const std::string &path) {
    file = path;
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f) {
      error = "cannot open " + path;
      return false;
    }
    // Only a regular file has an end: a device such as /dev/zero or a pipe
    // would keep the reader going for ever.
    std::error_code regular_error;
    if (!std::filesystem::is_regular_file(path, regular_error)) {
      std::fclose(f);
      error = "cannot read " + path;
      return false;
    }
    IniResult r;
    try {
      r = read_ini(f, *this);
    } catch (const std::bad_alloc &) {
      std::fclose(f);
      error = "out of memory reading " + path;
      return false;
    }
    std::fclose(f);
    if (r.kind == IniResult::kReadError) {
      error = "cannot read " + path;
      return false;
    }
    if (r.kind != IniResult::kOk) {
      std::ostringstream os;
      os << path << " line " << r.line << ": ";
      switch (r.kind) {
        case IniResult::kRefused: os << r.message; break;
        case IniResult::kBadHeader: os << "section header without ']'"; break;
        case IniResult::kTooLong: os << "longer than " << kIniMaxLine << " characters"; break;
        default: os << "syntax error"; break;
      }
      error = os.str();
      return false;
    }
    std::string msg = finish();
    if (!msg.empty()) {
      error = path + ": " + msg;
      return false;
    }
    return true;
  }
};

qda_status_t load_rack(Rack &rack_model) {
  rack_model.unload();
  g_config_error.clear();
  ConfigParser p;
  const char *cfg = std::getenv("QDA7720_SIM_CONFIG");
  if (cfg && *cfg) {
    if (!p.parse_file(cfg)) {
      g_config_error = p.error;
      return fail(kErrConfig, "%s", p.error.c_str());
    }
  }
  if (p.modules.empty()) p.modules[8] = ModuleConfig{};
  for (auto &[la, mc] : p.modules) {
    auto m = std::make_unique<Module>();
    m->cfg = mc;
    m->cfg.la = la;
    if (m->cfg.serial.empty()) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "US41000%03d", la);
      m->cfg.serial = buf;
    }
    for (int k = 1; k <= mc.sources; ++k) m->boards.push_back(default_board(la, k));
    rack_model.modules_[la] = std::move(m);
  }
  auto apply_board = [&](const ConfigParser &src, bool from_state) -> bool {
    for (const auto &[key, entries] : src.sources) {
      Module *m = rack_model.module_at(key.first);
      if (!m || key.second > m->cfg.sources) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s: [source %d.%d] names no source board of the rack",
                      src.file.c_str(), key.first, key.second);
        if (from_state) continue;  // a state file of an older rack: ignore
        g_config_error = buf;
        return false;
      }
      SourceBoard &b = m->boards[static_cast<size_t>(key.second - 1)];
      for (const auto &[name, value] : entries) {
        uint32_t w = 0;
        if (name == "hw_date") {
          b.hw_date = value;
          continue;
        }
        parse_word(value.c_str(), &w);
        if (name == "rom_id") b.rom_id = w;
        if (name == "rom_date") b.rom_date = w;
        if (name == "hw_id") b.hw_id = static_cast<int32_t>(w);
      }
    }
    return true;
  };
  if (!apply_board(p, false)) {
    rack_model.modules_.clear();
    return fail(kErrConfig, "%s", g_config_error.c_str());
  }
  for (const auto &[key, components] : p.inputs) {
    Module *m = rack_model.module_at(key.first);
    if (!m || key.second > m->cfg.inputs) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "%s: [input %d.%d] names no input of the rack", p.file.c_str(),
                    key.first, key.second);
      g_config_error = buf;
      rack_model.modules_.clear();
      return fail(kErrConfig, "%s", g_config_error.c_str());
    }
    m->cfg.orders[key.second - 1] = components;
  }
  rack_model.faults_ = p.faults;
  rack_model.realtime_ = p.rack.realtime;
  const char *st = std::getenv("QDA7720_SIM_STATE");
  rack_model.state_path_ = (st && *st) ? st : p.rack.state;
  if (!rack_model.state_path_.empty()) {
    std::ifstream probe(rack_model.state_path_);
    if (probe.good()) {
      ConfigParser sp;
      sp.state_only = true;
      if (!sp.parse_file(rack_model.state_path_)) {
        g_config_error = "state file " + sp.error;
        rack_model.modules_.clear();
        return fail(kErrConfig, "%s", g_config_error.c_str());
      }
      apply_board(sp, true);
    }
  }
  for (auto &[la, m] : rack_model.modules_) reset_module(*m);
  rack_model.loaded_ = true;
  return kOk;
}

qda_status_t save_rack_state(const Rack &rack_model) {
  if (rack_model.state_path_.empty()) return kOk;
  std::ostringstream os;
  os << "; qda7720 simulator state: programmed source ROMs\n";
  for (const auto &[la, m] : rack_model.modules_) {
    for (size_t k = 0; k < m->boards.size(); ++k) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "[source %d.%zu]\nrom_id = 0x%08x\nrom_date = 0x%08x\n\n", la, k + 1,
                    m->boards[k].rom_id, m->boards[k].rom_date);
      os << buf;
    }
  }
  // Written beside the file and then put in its place, so that a crash or
  // a full disk never leaves a half-written state file; a failed save leaves
  // no temporary file behind.
  std::string tmp = rack_model.state_path_ + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    if (!out) return fail(kErrStateFile, "cannot write %s", tmp.c_str());
    out << os.str();
    out.close();
    if (!out) {
      std::remove(tmp.c_str());
      return fail(kErrStateFile, "cannot write %s", tmp.c_str());
    }
  }
  if (!replace_file(tmp.c_str(), rack_model.state_path_.c_str())) {
    std::remove(tmp.c_str());
    return fail(kErrStateFile, "cannot replace %s", rack_model.state_path_.c_str());
  }
  return kOk;
}

}  // namespace sim
