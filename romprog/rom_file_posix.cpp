/* Default image location where there is no registry: the VXIplug&play root
 * comes from the environment variable VXIPNPPATH. */
#include "rom_file.h"

#include <cstdlib>

std::string get_default_rom_file() {
  std::optional<std::string> root;
  /* An empty value counts as unset, as for other path variables: it names
     * no directory. */
  const char *value = std::getenv("VXIPNPPATH");
  if (value != nullptr && value[0] != '\0') root = value;
  return build_rom_file_path(root, rom_path_platform::posix);
}
