/*
 * Test helpers for the romprog tests: they run romprog_main inside the test process with
 * temporary-file streams and capture what it prints. They also make per-process scratch files that
 * are removed when the program ends, build big-endian image bytes, and set or read the VXIPNPPATH
 * root, from the environment or, on Windows, the registry. Every run goes through
 * run_with_streams, which resets the option parser's globals first, so several runs can follow one
 * another in one process.
 */
#include "support.h"

#include "get_option.h"
#include "fake_driver.h"
#include "romprog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <unistd.h>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// Flushes first so buffered writes reach the file, then reads from the start to the end; the
// stream must be open for reading too, as tmpfile streams are.
std::string read_all(FILE *f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  return text;
}

}  // namespace

namespace {

/* Runs romprog_main with the given streams and the parser state of a fresh
 * process; returns its status. */
int run_with_streams(const std::vector<std::string> &args, const std::string &input, FILE *out, FILE *err) {
  // argv[0] is "romprog" and the list ends with a null pointer as main expects; the pointers point
  // into storage, which must outlive the call.
  std::vector<std::string> storage = {"romprog"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char *> argv;
  for (auto &s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);

  FILE *in = std::tmpfile();
  if (in == nullptr) throw std::runtime_error("tmpfile failed");
  std::fwrite(input.data(), 1, input.size(), in);
  std::rewind(in);

  // Puts the parser back to its starting state, so a later run does not resume where the previous
  // one's parsing stopped.
  option_index = 0;
  option_argument = nullptr;
  const int status =
      romprog_main(static_cast<int>(storage.size()), argv.data(), romprog_streams{in, out, err});
  std::fclose(in);
  return status;
}

}  // namespace

// Out and err go to separate files so each is captured on its own; a failed tmpfile throws.
run_result run_romprog(const std::vector<std::string> &args, const std::string &input) {
  FILE *out = std::tmpfile();
  FILE *err = std::tmpfile();
  if (out == nullptr || err == nullptr) throw std::runtime_error("tmpfile failed");
  run_result r;
  r.status = run_with_streams(args, input, out, err);
  r.out = read_all(out);
  r.err = read_all(err);
  std::fclose(out);
  std::fclose(err);
  return r;
}

// The caller's stream is neither read nor closed here; only err is captured and r.out stays empty.
run_result run_romprog_with_output(FILE *out, const std::vector<std::string> &args,
                                   const std::string &input) {
  FILE *err = std::tmpfile();
  if (err == nullptr) throw std::runtime_error("tmpfile failed");
  run_result r;
  r.status = run_with_streams(args, input, out, err);
  r.err = read_all(err);
  std::fclose(err);
  return r;
}

// Out and err share one file through duplicated descriptors, so r.out holds both texts interleaved
// in the order they reached the file; r.err stays empty.
run_result run_romprog_one_log(const std::vector<std::string> &args, const std::string &input) {
  FILE *log = std::tmpfile();
  if (log == nullptr) throw std::runtime_error("tmpfile failed");
  FILE *out = fdopen(dup(fileno(log)), "w");
  FILE *err = fdopen(dup(fileno(log)), "w");
  if (out == nullptr || err == nullptr) throw std::runtime_error("fdopen failed");
  /* Buffered like a redirected stream, so that order is kept only by
     * flushing. */
  std::setvbuf(err, nullptr, _IOFBF, BUFSIZ);
  run_result r;
  r.status = run_with_streams(args, input, out, err);
  // Closing flushes both buffers before the shared file is read back.
  std::fclose(out);
  std::fclose(err);
  r.out = read_all(log);
  std::fclose(log);
  return r;
}

// Any existing file is truncated; the path is returned even if the write failed.
std::string write_file(const std::string &name, const std::string &bytes) {
  const std::string path = scratch_path(name);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

namespace {

// A function-local static, created on first use by scratch_path.
std::set<std::string> &scratch_paths() {
  static std::set<std::string> paths;
  return paths;
}

// Removes every scratch file and directory when the test program ends.
class scratch_cleanup : public testing::Environment {
 public:
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload keeps a missing or undeletable path from throwing, and remove_all
    // also removes directories.
    for (const auto &path : scratch_paths()) std::filesystem::remove_all(path, ignored);
  }
};

// Registered during static initialisation; Google Test owns and deletes the environment.
[[maybe_unused]] testing::Environment *const cleanup = testing::AddGlobalTestEnvironment(new scratch_cleanup);

}  // namespace

// Example: name "load_empty" in process 1234 gives TempDir() + "romprog_unit_1234_load_empty";
// asking twice gives the same path and one set entry.
std::string scratch_path(const std::string &name) {
  // CTest runs the cases as separate processes in parallel: each process
  // keeps to its own names.
  std::string path = testing::TempDir() + "romprog_unit_" + std::to_string(getpid()) + "_" + name;
  scratch_paths().insert(path);
  return path;
}

// Writes each word most significant byte first: 0x11223344 becomes bytes 11 22 33 44.
std::string image_bytes(const std::vector<uint32_t> &words) {
  std::string bytes;
  for (uint32_t w : words) {
    bytes += static_cast<char>(w >> 24);
    bytes += static_cast<char>(w >> 16);
    bytes += static_cast<char>(w >> 8);
    bytes += static_cast<char>(w);
  }
  return bytes;
}

std::string valid_image_file(const std::string &name, uint32_t id, uint32_t date) {
  return write_file(name, image_bytes({static_cast<uint32_t>(fake_image_magic), id, date, 0xcafef00d}));
}

#if defined(_WIN32)

namespace {
const char vxipnp_key[] = "SOFTWARE\\VXIPNP_Alliance\\VXIPNP\\CurrentVersion";
}

const char *const path_separator = "\\";
const char *const vxipnp_framework_dir = "winnt";

void set_vxipnp_root(const std::optional<std::string> &root, unsigned long view) {
  // Clearing removes the value from both registry views, whatever view was passed.
  if (!root) {
    for (REGSAM v : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
      HKEY key;
      if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, vxipnp_key, 0, KEY_SET_VALUE | v, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, "VXIPNPPATH");
        RegCloseKey(key);
      }
    }
    return;
  }
  HKEY key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, vxipnp_key, 0, nullptr, 0,
                      KEY_SET_VALUE | static_cast<REGSAM>(view), nullptr, &key, nullptr) != ERROR_SUCCESS)
    throw std::runtime_error("cannot create the VXIplug&play registry key");
  // The size counts the terminating null.
  const LONG rc = RegSetValueExA(key, "VXIPNPPATH", 0, REG_SZ, reinterpret_cast<const BYTE *>(root->c_str()),
                                 static_cast<DWORD>(root->size() + 1));
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) throw std::runtime_error("cannot write the VXIPNPPATH registry value");
}

std::optional<std::string> vxipnp_root(unsigned long view) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, vxipnp_key, 0, KEY_READ | static_cast<REGSAM>(view), &key) !=
      ERROR_SUCCESS)
    return std::nullopt;
  // The buffer is zeroed and at most 1023 bytes are read, so the value stays null-terminated; a
  // failed query, including a value too long for the buffer, gives nullopt.
  char value[1024] = {0};
  DWORD size = sizeof value - 1;
  const LONG rc =
      RegQueryValueExA(key, "VXIPNPPATH", nullptr, nullptr, reinterpret_cast<BYTE *>(value), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return std::nullopt;
  return std::string(value);
}

#else

const char *const path_separator = "/";
const char *const vxipnp_framework_dir = "linux";

// The view is ignored here; setenv overwrites an existing value.
void set_vxipnp_root(const std::optional<std::string> &root, unsigned long) {
  if (root)
    setenv("VXIPNPPATH", root->c_str(), 1);
  else
    unsetenv("VXIPNPPATH");
}

std::optional<std::string> vxipnp_root(unsigned long) {
  const char *v = std::getenv("VXIPNPPATH");
  // An empty variable gives an empty string, not nullopt.
  return v ? std::optional<std::string>(v) : std::nullopt;
}

#endif
