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
constexpr size_t kMaxSerial = 31;
constexpr size_t kMaxHwDate = 63;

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
  std::string state;
  bool realtime = false;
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
    const char *v = val.c_str();
    if (state_only && kind != "source") return "unknown section [" + section + "]";
    if (kind == "rack" && rest.empty()) {
      if (marker) return "";
      if (key == "state") {
        state = val;
        return "";
      }
      if (key == "pace") {
        if (val != "immediate" && val != "realtime")
          return "bad pace '" + val + "' in [rack] (immediate or realtime)";
        realtime = val == "realtime";
        return "";
      }
      return "unknown key '" + key + "' in [rack]";
    }
    if (kind == "module") {
      long long la;
      if (!parse_long(rest.c_str(), &la) || la < qda7720::LA_MIN || la > qda7720::LA_MAX)
        return "bad logical address in [" + section + "] (1..255)";
      ModuleConfig &m = modules[static_cast<int>(la)];
      m.la = static_cast<int>(la);
      long long n;
      if (marker) return "";
      if (key == "model") {
        if (!parse_long(v, &n) || n < qda7720::MODEL_CODE_NOT_BOOTED || n > qda7720::MODEL_CODE_DA7722)
          return "model must be 512..515";
        m.model = static_cast<int>(n);
      } else if (key == "serial") {
        if (val.empty() || val.size() > kMaxSerial) return "serial must be 1..31 characters";
        m.serial = val;
      } else if (key == "inputs") {
        if (!parse_long(v, &n) || n < 0 || n > kMaxInputs) return "inputs must be 0..256";
        m.inputs = static_cast<int>(n);
      } else if (key == "sources") {
        if (!parse_long(v, &n) || n < 0 || n > kMaxSources) return "sources must be 0..64";
        m.sources = static_cast<int>(n);
      } else if (key == "tachs") {
        if (!parse_long(v, &n) || n < 0 || n > kMaxTachs) return "tachs must be 0..16";
        m.tachs = static_cast<int>(n);
      } else if (key == "rpm") {
        // A constant speed, or a ramp from initMeasure (shaft.h).
        return parse_rpm_profile(val, &m);
      } else {
        return "unknown key '" + key + "' in [" + section + "]";
      }
      return "";
    }
    if (kind == "source") {
      int la = 0, ch = 0;
      char extra = 0;
      if (std::sscanf(rest.c_str(), "%d.%d%c", &la, &ch, &extra) != 2 || la < 1 || la > 255 || ch < 1 ||
          ch > kMaxSources)
        return "source section must be [source <la>.<k>]";
      auto &entries = sources[{la, ch}];
      uint32_t w;
      if (marker) return "";
      if (key == "rom_id" || key == "rom_date" || key == "hw_id") {
        if (!parse_word(v, &w)) return key + " must be a 32-bit number";
      } else if (key == "hw_date") {
        if (val.size() > kMaxHwDate) return "hw_date must be at most 63 characters";
      } else {
        return "unknown key '" + key + "' in [" + section + "]";
      }
      entries[key] = val;
      return "";
    }
    if (kind == "input") {
      int la = 0, input = 0;
      std::string bad = parse_input_section(rest, &la, &input);
      if (!bad.empty()) return bad;
      auto &components = inputs[{la, input}];
      if (marker) return "";
      if (key == "orders") return parse_orders(val, &components);
      return "unknown key '" + key + "' in [" + section + "]";
    }
    if (kind == "fault" && !rest.empty()) {
      auto it = fault_index.find(rest);
      if (it == fault_index.end()) {
        it = fault_index.emplace(rest, faults.size()).first;
        faults.emplace_back();
        faults.back().name = rest;
      }
      FaultRule &f = faults[it->second];
      long long n;
      uint32_t w;
      if (marker) return "";
      if (key == "command") {
        f.cmd = cmd_by_name(v);
        if (f.cmd == Cmd::count_) return "unknown command '" + val + "' in [" + section + "]";
      } else if (key == "channel") {
        if (!parse_long(v, &n) || n < INT32_MIN || n > INT32_MAX) return "bad channel";
        f.has_channel = true;
        f.channel = static_cast<int32_t>(n);
      } else if (key == "call") {
        if (!parse_long(v, &n) || n < 1 || n > INT32_MAX) return "call must be 1 or more";
        f.call = static_cast<int>(n);
      } else if (key == "status") {
        if (!parse_word(v, &w)) return "status must be a 32-bit number";
        f.has_status = true;
        f.status = static_cast<int32_t>(w);
      } else if (key == "group_id") {
        if (!parse_long(v, &n) || n < 0 || n > INT32_MAX) return "group_id must be 0 or more";
        f.has_group_id = true;
        f.group_id = static_cast<int32_t>(n);
      } else if (key == "delay_ms") {
        if (!parse_long(v, &n) || n < 0 || n > 60000) return "delay_ms must be 0..60000";
        f.delay_ms = static_cast<int>(n);
      } else {
        return "unknown key '" + key + "' in [" + section + "]";
      }
      return "";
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
  rack_model.realtime_ = p.realtime;
  const char *st = std::getenv("QDA7720_SIM_STATE");
  rack_model.state_path_ = (st && *st) ? st : p.state;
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
