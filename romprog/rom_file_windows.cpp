/* Default image location on Windows: the VXIplug&play root is the registry
 * value VXIPNPPATH, and the framework folder depends on the system family.
 *
 * The 32-bit program reads the key in the registry view the system gives it.
 * The 64-bit program looks where the 32-bit VXIplug&play framework and driver
 * installers write, the 32-bit view, first, and then in the 64-bit view: the
 * first view whose value can be read gives the root. */
#include "rom_file.h"

#include <windows.h>

namespace {

/* The root text in one registry view (view: 0, KEY_WOW64_32KEY or
 * KEY_WOW64_64KEY), or nothing when the key or the value cannot be read. The
 * value is read into 255 bytes; a longer one fails and counts as missing. */
std::optional<std::string> read_vxipnp_root_in(REGSAM view) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\VXIPNP_Alliance\\VXIPNP\\CurrentVersion", 0,
                    KEY_READ | view, &key) != ERROR_SUCCESS)
    return std::nullopt;

  char root[255] = {0};
  DWORD type = REG_SZ;
  DWORD size = sizeof root;
  const LONG rc = RegQueryValueExA(key, "VXIPNPPATH", nullptr, &type, reinterpret_cast<LPBYTE>(root), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return std::nullopt;
  /* A value stored without its terminator can fill all 255 bytes: with
     * its terminator it would need 256, more than the buffer holds, so it
     * counts as missing rather than being cut. */
  if (size >= sizeof root && root[sizeof root - 1] != '\0') return std::nullopt;
  root[size < sizeof root ? size : sizeof root - 1] = '\0';
  return std::string(root);
}

std::optional<std::string> read_vxipnp_root() {
#if defined(_WIN64)
  if (std::optional<std::string> root = read_vxipnp_root_in(KEY_WOW64_32KEY)) return root;
  return read_vxipnp_root_in(KEY_WOW64_64KEY);
#else
  return read_vxipnp_root_in(0);
#endif
}

bool is_nt_family() {
  OSVERSIONINFOA info;
  ZeroMemory(&info, sizeof info);
  info.dwOSVersionInfoSize = sizeof info; /* 148 bytes */
#if defined(_MSC_VER)
#pragma warning(suppress : 4996) /* deprecated, but the platform id is all we ask */
#endif
  GetVersionExA(&info);
  return info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

}  // namespace

std::string get_default_rom_file() {
  const std::optional<std::string> root = read_vxipnp_root();
  /* The system family only matters when the root is known. */
  if (!root) return build_rom_file_path(root, rom_path_platform::windows_nt);
  return build_rom_file_path(root,
                             is_nt_family() ? rom_path_platform::windows_nt : rom_path_platform::windows_9x);
}
