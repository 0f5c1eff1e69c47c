/* Default image location where there is no registry: the VXIplug&play root
 * comes from the environment variable VXIPNPPATH. Without it, the image the
 * install put beside the program: <prefix>/share/qda7720/srcrom.bin for
 * <prefix>/bin/romprog. */
#include <unistd.h>

#include <cstdlib>

#include "rom_file.h"

namespace {

/* The running program's own file, or "" where the system does not tell. */
std::string executable_path() {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", &path[0], path.size());
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return std::string();
  path.resize(static_cast<size_t>(n));
  return path;
}

}  // namespace

std::string get_default_rom_file() {
  /* An empty value counts as unset, as for other path variables: it names
     * no directory. */
  const char *value = std::getenv("VXIPNPPATH");
  if (value != nullptr && value[0] != '\0')
    return build_rom_file_path(std::string(value), rom_path_platform::posix);
  const std::string program = executable_path();
  if (program.empty()) return build_rom_file_path(std::nullopt, rom_path_platform::posix);
  return installed_rom_file_path(program);
}
