/* Location of the default source firmware image.
 *
 * The image lies in the driver's own directory of the VXIplug&play tree:
 * <root><sep><framework><sep>qda7720<sep>lib<sep>srcrom.bin. Where the tree's
 * root is not known: on Windows a fixed fallback without the framework
 * folder; elsewhere the image installed beside the program, or the fixed
 * fallback where the program's own path cannot be read.
 */
#ifndef ROMPROG_ROM_FILE_H
#define ROMPROG_ROM_FILE_H

#include <optional>
#include <string>

/* Which rules build the path: the framework folder and separator of the
 * platform, and the fallback root. */
enum class rom_path_platform {
  windows_nt, /* "\\winnt", root fallback "C:" */
  windows_9x, /* "\\win95", root fallback "C:" */
  posix,      /* "/linux",  root fallback ""   */
};

/* Builds the default image path from the VXIplug&play root (absent when it
 * could not be found) without touching the system. The root is not
 * normalised: a root ending in a separator gives a doubled separator. */
std::string build_rom_file_path(const std::optional<std::string> &root, rom_path_platform platform);

/* The image an install puts beside the program: for the program file
 * <prefix>/bin/romprog, <prefix>/share/qda7720/srcrom.bin. Works on the
 * text alone (the folder of the program's folder); used on systems without
 * the registry when VXIPNPPATH is not set. */
std::string installed_rom_file_path(const std::string &program);

/* The default image path of this system (one implementation per platform).
 * Cannot fail: a missing root gives the fallback path. */
std::string get_default_rom_file();

#endif
