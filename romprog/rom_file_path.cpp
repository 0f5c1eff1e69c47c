/*
 * Builds the default image paths from text alone: either from the tree root and the platform's
 * rules, or two folders above the program file.
 */
#include "rom_file.h"

std::string build_rom_file_path(const std::optional<std::string> &root, rom_path_platform platform) {
  const bool windows = platform != rom_path_platform::posix;
  std::string path;
  if (root) {
    path = *root;
    switch (platform) {
      case rom_path_platform::windows_nt: path += "\\winnt"; break;
      case rom_path_platform::windows_9x: path += "\\win95"; break;
      case rom_path_platform::posix: path += "/linux"; break;
    }
  } else if (windows) {
    // Without a root, POSIX keeps an empty prefix, which gives /qda7720/lib/srcrom.bin.
    path = "C:";
  }
  path += windows ? "\\qda7720\\lib\\srcrom.bin" : "/qda7720/lib/srcrom.bin";
  return path;
}

std::string installed_rom_file_path(const std::string &program) {
  std::string prefix = program;
  // Cuts the last two path parts, so /usr/bin/romprog gives /usr, while a name without '/' is cut
  // to nothing.
  for (int level = 0; level < 2; ++level) {
    const size_t cut = prefix.find_last_of('/');
    prefix.erase(cut == std::string::npos ? 0 : cut);
  }
  return prefix + "/share/qda7720/srcrom.bin";
}
