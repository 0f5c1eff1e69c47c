#include "get_option.h"

#include <cstring>

int option_index = 0;
char *option_argument = nullptr;

int get_option(int argc, char *const argv[], const char *options) {
  option_argument = nullptr;

  ++option_index;
  /* ">=" rather than "==": a process started with an empty argument vector
     * has argc 0, and the first call must not step past its end. */
  if (option_index >= argc) return -1;

  char *arg = argv[option_index];
  if (arg[0] != '-' && arg[0] != '/') {
    /* The first argument that is not an option ends the options. */
    option_argument = arg;
    return -1;
  }

  const char c = arg[1];
  /* A lone "-" or "/" names no option. strchr would find the option
     * string's own terminator for it, and the marker test below would then
     * read past the end of the string. */
  if (c == '\0') return 0;

  const char *listed = std::strchr(options, c);
  if (listed == nullptr) return static_cast<unsigned char>(c);

  const char marker = listed[1];
  if (marker != ':' && marker != ';') return static_cast<unsigned char>(c); /* further characters ignored */

  if (arg[2] != '\0') {
    option_argument = arg + 2;
  } else if (marker == ';') {
    return static_cast<unsigned char>(c); /* optional argument absent */
  } else {
    ++option_index;
    if (option_index >= argc) return -1; /* required argument missing: the options end */
    option_argument = argv[option_index];
  }

  if (option_argument[0] == ':' || option_argument[0] == '=') ++option_argument;
  return static_cast<unsigned char>(c);
}
