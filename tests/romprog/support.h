/* Helpers shared by romprog's unit tests: running the main routine with
 * captured streams, and writing firmware image files. */
#ifndef ROMPROG_TEST_SUPPORT_H
#define ROMPROG_TEST_SUPPORT_H

#include "qda7720.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

struct run_result {
  std::string out;
  std::string err;
  int status;
};

/* Runs romprog_main with `args` after the program name "romprog", `input` as
 * standard input, and the parser state of a fresh process. */
run_result run_romprog(const std::vector<std::string> &args, const std::string &input = "");

/* As run_romprog, with `out` (the caller's, left open) as standard output;
 * `out` of the result stays empty. */
run_result run_romprog_with_output(FILE *out, const std::vector<std::string> &args,
                                   const std::string &input = "");

/* As run_romprog, with standard output and standard error two streams of
 * their own, each with its own buffer, over one file, as in `romprog >log
 * 2>&1`: `out` of the result is the log, `err` stays empty. */
run_result run_romprog_one_log(const std::vector<std::string> &args, const std::string &input = "");

/* A path in the test's scratch directory, unique to this process. */
std::string scratch_path(const std::string &name);

/* A file in the test's scratch directory, holding `bytes`. Returns its path. */
std::string write_file(const std::string &name, const std::string &bytes);

/* Bytes of 32-bit words stored most significant byte first. */
std::string image_bytes(const std::vector<uint32_t> &words);

/* A valid image for the fake driver with this id and date, and one more word
 * of payload. */
std::string valid_image_file(const std::string &name, uint32_t id, uint32_t date);

/* Sets where this system's romprog finds the VXIplug&play root: the
 * environment variable VXIPNPPATH, or on Windows the registry value
 * VXIPNPPATH (HKLM\SOFTWARE\VXIPNP_Alliance\VXIPNP\CurrentVersion) in
 * `view` (0: the program's own; KEY_WOW64_32KEY or KEY_WOW64_64KEY). No root
 * removes it (on Windows from both views). */
void set_vxipnp_root(const std::optional<std::string> &root, unsigned long view = 0);

/* The root as the test process reads it back (nothing when absent), so that
 * a test can keep and restore the value it found. */
std::optional<std::string> vxipnp_root(unsigned long view = 0);

/* The path separator and the framework folder under the root on this
 * system: "/" and "linux", or on Windows "\" and "winnt". */
extern const char *const path_separator;
extern const char *const vxipnp_framework_dir;

#endif
