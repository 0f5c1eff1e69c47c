// Rack model, configuration file and state file.
#include "rack.h"

#include <ini.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "constants.h"
#include "module.h"
#include "params.h"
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

bool parse_double(const char *text, double *out) {
  if (!text || !*text) return false;
  errno = 0;
  char *end = nullptr;
  double v = std::strtod(text, &end);
  if (errno != 0 || end == text) return false;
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

const char *chan_type_name(ChanType t) {
  switch (t) {
    case ChanType::Input: return "input";
    case ChanType::Source: return "source";
    case ChanType::Tach: return "tach";
  }
  return "?";
}

const std::string &config_error_text() { return g_config_error; }

SourceBoard default_board(int la, int k) {
  (void)la;
  SourceBoard b;
  b.rom_id = 0x7720a101u;
  b.rom_date = 0x19990315u;
  b.hw_id = 0x5a00 + k;
  b.hw_date = "03/15/1999";
  return b;
}

Module::Module() = default;
Module::~Module() = default;

int Module::channel_count(ChanType t) const {
  switch (t) {
    case ChanType::Input: return cfg.inputs;
    case ChanType::Source: return cfg.sources;
    case ChanType::Tach: return cfg.tachs;
  }
  return 0;
}

// ---- configuration parsing ---------------------------------------------------

// The parser hands every key to the handler but says nothing of a section
// without keys; so that "[module 9]" alone still adds a module (and a
// misspelt section is still refused), the file is fed to it with a marker
// entry after each section header. real_line maps the lines the parser
// counts back to the file's.
//
// The feed also reads whole lines itself: a line longer than the parser's
// line buffer would otherwise reach it in pieces (wrong errors, wrong line
// numbers), so such a line ends the reading and is reported as too long.
constexpr const char *kSectionMarker = "__section__";

struct Feed {
  FILE *f = nullptr;
  bool marker_next = false;
  int real = 0;                // lines of the file read so far
  std::vector<int> real_line;  // parser line (from 1) - 1 -> file line
  int bad_header = 0;          // parser line of a '[' without ']'
  int too_long = 0;            // file line longer than the parser takes
  int longest = 0;             // characters the parser takes on a line
  bool read_error = false;
  bool out_of_memory = false;

  // The parser is C: nothing may be thrown through it.
  static char *read(char *str, int num, void *stream) noexcept {
    auto *fd = static_cast<Feed *>(stream);
    try {
      return fd->next(str, num);
    } catch (...) {
      fd->out_of_memory = true;
      return nullptr;
    }
  }

  char *next(char *str, int num) {
    if (marker_next) {
      marker_next = false;
      std::snprintf(str, static_cast<size_t>(num), "%s = 1\n", kSectionMarker);
      real_line.push_back(real);
      return str;
    }
    if (too_long || read_error || out_of_memory) return nullptr;
    // One whole line; of a line too long only its start is kept.
    std::string line;
    size_t length = 0;
    int c = 0;
    while ((c = std::fgetc(f)) != EOF) {
      ++length;
      if (line.size() < static_cast<size_t>(num)) line += static_cast<char>(c);
      if (c == '\n') break;
    }
    if (c == EOF && std::ferror(f)) {
      read_error = true;  // e.g. a directory
      return nullptr;
    }
    if (length == 0) return nullptr;
    ++real;
    // The parser needs room for the text, "\r\n" and a terminator.
    size_t text = length;
    if (c == '\n') --text;
    if (text && line.size() == length && line[text - 1] == '\r') --text;
    if (num < 3 || text > static_cast<size_t>(num - 3)) {
      too_long = real;
      longest = num - 3;
      return nullptr;
    }
    std::memcpy(str, line.data(), line.size());
    str[line.size()] = '\0';
    real_line.push_back(real);
    size_t p = line.find_first_not_of(" \t");
    if (p != std::string::npos && line[p] == '[') {
      if (line.find(']', p) != std::string::npos)
        marker_next = true;
      else if (!bad_header)
        bad_header = static_cast<int>(real_line.size());
    }
    return str;
  }
};

struct ConfigParser {
  std::string file;
  std::string error;  // first error found
  std::map<int, ModuleConfig> modules;
  std::map<std::pair<int, int>, std::map<std::string, std::string>> sources;
  std::vector<FaultRule> faults;
  std::map<std::string, size_t> fault_index;
  std::string state;
  bool state_only = false;  // parsing the state file: only [source] sections

  std::string pending;     // message of the first entry refused
  int pending_line = 0;     // its line as the parser counts
  const Feed *feed = nullptr;
  bool out_of_memory = false;

  static int handler(void *user, const char *section, const char *name, const char *value) noexcept {
    auto *self = static_cast<ConfigParser *>(user);
    if (!name) return 1;  // a section header alone
    try {
      return self->take(section, name, value ? value : "");
    } catch (...) {  // the parser is C: nothing may be thrown through it
      self->out_of_memory = true;
      return 0;
    }
  }

  int take(const char *section, const char *name, const char *value) {
    std::string msg = entry(section, name, value);
    if (!msg.empty()) {
      if (pending.empty()) {
        pending = msg;
        // The parser hands over an entry as soon as it has read its line.
        pending_line = feed ? static_cast<int>(feed->real_line.size()) : 0;
      }
      return 0;
    }
    return 1;
  }

  std::string entry(const std::string &section, const std::string &key, const std::string &val) {
    std::istringstream ss(section);
    std::string kind, rest;
    ss >> kind;
    std::getline(ss, rest);
    size_t b = rest.find_first_not_of(" \t");
    rest = b == std::string::npos ? "" : rest.substr(b);
    const char *v = val.c_str();
    if (state_only && kind != "source") return "unknown section [" + section + "]";
    const bool marker = key == kSectionMarker;
    if (kind == "rack" && rest.empty()) {
      if (marker) return "";
      if (key == "state") {
        state = val;
        return "";
      }
      return "unknown key '" + key + "' in [rack]";
    }
    if (kind == "module") {
      long long la;
      if (!parse_long(rest.c_str(), &la) || la < k::LA_MIN || la > k::LA_MAX)
        return "bad logical address in [" + section + "] (1..255)";
      ModuleConfig &m = modules[static_cast<int>(la)];
      m.la = static_cast<int>(la);
      long long n;
      if (marker) return "";
      if (key == "model") {
        if (!parse_long(v, &n) || n < k::MODEL_CODE_NOT_BOOTED || n > k::MODEL_CODE_DA7722)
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
        // 0 stops the shaft; otherwise the speeds a tach input can follow.
        double d;
        if (!parse_double(v, &d) || !(d == 0 || (d >= k::RPM_HIGH_MIN && d <= k::RPM_HIGH_MAX)))
          return "rpm must be 0 or 5..200000";
        m.rpm = d;
      } else {
        return "unknown key '" + key + "' in [" + section + "]";
      }
      return "";
    }
    if (kind == "source") {
      int la = 0, ch = 0;
      char extra = 0;
      if (std::sscanf(rest.c_str(), "%d.%d%c", &la, &ch, &extra) != 2 || la < 1 || la > 255 ||
          ch < 1 || ch > kMaxSources)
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
    // ini_parse_stream returns the parser's line of the first error (a
    // refused entry or a syntax error), -2 when out of memory.
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f) {
      error = "cannot open " + path;
      return false;
    }
    Feed fd;
    fd.f = f;
    feed = &fd;
    int rc = ini_parse_stream(&Feed::read, &fd, &ConfigParser::handler, this);
    feed = nullptr;
    std::fclose(f);
    if (rc == -2 || out_of_memory || fd.out_of_memory) {
      error = "out of memory reading " + path;
      return false;
    }
    // Reading stops at a line too long or a read error, so an error the
    // parser found lies before it.
    if (rc > 0) {
      const char *why = rc == pending_line ? pending.c_str()
                        : rc == fd.bad_header ? "section header without ']'"
                                              : "syntax error";
      int line = static_cast<size_t>(rc) <= fd.real_line.size() ? fd.real_line[static_cast<size_t>(rc) - 1] : rc;
      std::ostringstream os;
      os << path << " line " << line << ": " << why;
      error = os.str();
      return false;
    }
    if (fd.read_error) {
      error = "cannot read " + path;
      return false;
    }
    if (fd.too_long) {
      std::ostringstream os;
      os << path << " line " << fd.too_long << ": longer than " << fd.longest << " characters";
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

Rack &rack() {
  static Rack r;
  return r;
}

void Rack::unload() {
  modules_.clear();
  faults_.clear();
  state_path_.clear();
  loaded_ = false;
}

qda_status_t Rack::load() {
  unload();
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
    modules_[la] = std::move(m);
  }
  auto apply_board = [&](const ConfigParser &src, bool from_state) -> bool {
    for (const auto &[key, entries] : src.sources) {
      Module *m = module_at(key.first);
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
    modules_.clear();
    return fail(kErrConfig, "%s", g_config_error.c_str());
  }
  faults_ = p.faults;
  const char *st = std::getenv("QDA7720_SIM_STATE");
  state_path_ = (st && *st) ? st : p.state;
  if (!state_path_.empty()) {
    std::ifstream probe(state_path_);
    if (probe.good()) {
      ConfigParser sp;
      sp.state_only = true;
      if (!sp.parse_file(state_path_)) {
        g_config_error = "state file " + sp.error;
        modules_.clear();
        return fail(kErrConfig, "%s", g_config_error.c_str());
      }
      apply_board(sp, true);
    }
  }
  for (auto &[la, m] : modules_) reset_module(*m);
  loaded_ = true;
  return kOk;
}

Module *Rack::module_at(int la) {
  auto it = modules_.find(la);
  return it == modules_.end() ? nullptr : it->second.get();
}

std::vector<int> Rack::addresses() const {
  std::vector<int> out;
  for (const auto &kv : modules_) out.push_back(kv.first);
  return out;
}

qda_status_t Rack::save_state() {
  if (state_path_.empty()) return kOk;
  std::ostringstream os;
  os << "; qda7720 simulator state: programmed source ROMs\n";
  for (const auto &[la, m] : modules_) {
    for (size_t k = 0; k < m->boards.size(); ++k) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "[source %d.%zu]\nrom_id = 0x%08x\nrom_date = 0x%08x\n\n", la,
                    k + 1, m->boards[k].rom_id, m->boards[k].rom_date);
      os << buf;
    }
  }
  std::string tmp = state_path_ + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    if (!out) return fail(kErrStateFile, "cannot write %s", tmp.c_str());
    out << os.str();
    if (!out.flush()) return fail(kErrStateFile, "cannot write %s", tmp.c_str());
  }
  if (std::rename(tmp.c_str(), state_path_.c_str()) != 0)
    return fail(kErrStateFile, "cannot replace %s", state_path_.c_str());
  return kOk;
}

}  // namespace sim
