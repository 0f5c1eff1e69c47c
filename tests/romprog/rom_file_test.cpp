// Where the default firmware image is looked for.
#include "rom_file.h"

#include "support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

struct path_case {
  std::optional<std::string> root;
  rom_path_platform platform;
  std::string path;
};

void PrintTo(const path_case &c, std::ostream *os) {
  *os << (c.root ? "'" + *c.root + "'" : std::string("no root")) << " -> " << c.path;
}

class DefaultRomPath : public testing::TestWithParam<path_case> {};

TEST_P(DefaultRomPath, IsBuiltFromRootAndPlatform) {
  EXPECT_EQ(build_rom_file_path(GetParam().root, GetParam().platform), GetParam().path);
}

const std::string long_root(300, 'r');

INSTANTIATE_TEST_SUITE_P(
    Windows, DefaultRomPath,
    testing::Values(
        path_case{"C:\\VXIPNP", rom_path_platform::windows_nt, "C:\\VXIPNP\\winnt\\qda7720\\lib\\srcrom.bin"},
        path_case{"C:\\VXIPNP", rom_path_platform::windows_9x, "C:\\VXIPNP\\win95\\qda7720\\lib\\srcrom.bin"},
        // The root is not normalised.
        path_case{"C:\\VXIPNP\\", rom_path_platform::windows_nt,
                  "C:\\VXIPNP\\\\winnt\\qda7720\\lib\\srcrom.bin"},
        path_case{"", rom_path_platform::windows_nt, "\\winnt\\qda7720\\lib\\srcrom.bin"},
        // No root: no platform folder either.
        path_case{std::nullopt, rom_path_platform::windows_nt, "C:\\qda7720\\lib\\srcrom.bin"},
        path_case{std::nullopt, rom_path_platform::windows_9x, "C:\\qda7720\\lib\\srcrom.bin"},
        // A root of the longest readable value still gives the whole path,
        // beyond what a 256-byte buffer holds.
        path_case{std::string(254, 'w'), rom_path_platform::windows_nt,
                  std::string(254, 'w') + "\\winnt\\qda7720\\lib\\srcrom.bin"}));

INSTANTIATE_TEST_SUITE_P(
    Posix, DefaultRomPath,
    testing::Values(
        path_case{"/opt/vxipnp", rom_path_platform::posix, "/opt/vxipnp/linux/qda7720/lib/srcrom.bin"},
        path_case{"/opt/vxipnp/", rom_path_platform::posix, "/opt/vxipnp//linux/qda7720/lib/srcrom.bin"},
        path_case{std::nullopt, rom_path_platform::posix, "/qda7720/lib/srcrom.bin"},
        path_case{long_root, rom_path_platform::posix, long_root + "/linux/qda7720/lib/srcrom.bin"}));

// Without VXIPNPPATH: the image installed beside the program, found from the
// program's path by its text alone.
class InstalledRomPath : public testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(InstalledRomPath, IsTheShareFolderBesideTheProgramsFolder) {
  EXPECT_EQ(installed_rom_file_path(GetParam().first), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, InstalledRomPath,
    testing::Values(std::make_pair("/usr/local/bin/romprog", "/usr/local/share/qda7720/srcrom.bin"),
                    std::make_pair("/opt/qda 7720/bin/romprog", "/opt/qda 7720/share/qda7720/srcrom.bin"),
                    std::make_pair("/bin/romprog", "/share/qda7720/srcrom.bin"),
                    std::make_pair("romprog", "/share/qda7720/srcrom.bin")));

// This system's default: the root comes from the environment, or on Windows
// from the registry.
class DefaultRomFile : public testing::Test {
 protected:
  void SetUp() override { saved_ = vxipnp_root(); }
  void TearDown() override {
    set_vxipnp_root(std::nullopt);
    if (saved_) set_vxipnp_root(saved_);
  }
  std::optional<std::string> saved_;
};

#if !defined(_WIN32)

TEST_F(DefaultRomFile, UsesVxipnppath) {
  set_vxipnp_root("/srv/vxipnp");
  EXPECT_EQ(get_default_rom_file(), "/srv/vxipnp/linux/qda7720/lib/srcrom.bin");
}

// The running program's own install: <prefix>/bin/<program> gives
// <prefix>/share/qda7720/srcrom.bin.
std::string installed_beside_this_program() {
  char program[4096] = {0};
  const ssize_t n = readlink("/proc/self/exe", program, sizeof program - 1);
  EXPECT_GT(n, 0);
  std::string prefix(program);
  prefix = prefix.substr(0, prefix.find_last_of('/'));
  prefix = prefix.substr(0, prefix.find_last_of('/'));
  return prefix + "/share/qda7720/srcrom.bin";
}

TEST_F(DefaultRomFile, IsTheInstalledImageWithoutVxipnppath) {
  set_vxipnp_root(std::nullopt);
  const std::string path = get_default_rom_file();
  EXPECT_EQ(path, installed_beside_this_program());
  EXPECT_EQ(path.front(), '/');
}

TEST_F(DefaultRomFile, TreatsAnEmptyVxipnppathAsUnset) {
  set_vxipnp_root("");
  EXPECT_EQ(get_default_rom_file(), installed_beside_this_program());
}

#else

// The registry cases, with the value in the program's own registry view (a
// 32-bit program on a 64-bit system sees the 32-bit one). The platform
// folder is winnt: the test runs on an NT-family system.
struct registry_case {
  const char *name;
  std::optional<std::string> value;
  std::string path;
};

void PrintTo(const registry_case &c, std::ostream *os) { *os << c.name; }

class DefaultRomFileFromRegistry : public DefaultRomFile,
                                   public testing::WithParamInterface<registry_case> {};

TEST_P(DefaultRomFileFromRegistry, IsBuiltFromTheValue) {
  set_vxipnp_root(std::nullopt);
  if (GetParam().value) set_vxipnp_root(GetParam().value);
  EXPECT_EQ(get_default_rom_file(), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DefaultRomFileFromRegistry,
    testing::Values(registry_case{"present", "C:\\VXIPNP", "C:\\VXIPNP\\winnt\\qda7720\\lib\\srcrom.bin"},
                    registry_case{"trailing_backslash", "C:\\VXIPNP\\",
                                  "C:\\VXIPNP\\\\winnt\\qda7720\\lib\\srcrom.bin"},
                    registry_case{"missing", std::nullopt, "C:\\qda7720\\lib\\srcrom.bin"},
                    registry_case{"chars_254", std::string(254, 'v'),
                                  std::string(254, 'v') + "\\winnt\\qda7720\\lib\\srcrom.bin"},
                    // 255 characters and the terminator do not fit the 255 bytes read.
                    registry_case{"chars_255", std::string(255, 'v'), "C:\\qda7720\\lib\\srcrom.bin"}),
    [](const testing::TestParamInfo<registry_case> &info) { return std::string(info.param.name); });

#if defined(_WIN64)
// The 64-bit program looks in the 32-bit view, where the framework's 32-bit
// installers write, first, and then in the 64-bit view.
TEST_F(DefaultRomFile, SixtyFourBitProgramPrefersTheThirtyTwoBitView) {
  set_vxipnp_root(std::nullopt);
  set_vxipnp_root("C:\\VXI32", KEY_WOW64_32KEY);
  EXPECT_EQ(get_default_rom_file(), "C:\\VXI32\\winnt\\qda7720\\lib\\srcrom.bin");
  set_vxipnp_root("C:\\VXI64", KEY_WOW64_64KEY);
  EXPECT_EQ(get_default_rom_file(), "C:\\VXI32\\winnt\\qda7720\\lib\\srcrom.bin");
}

TEST_F(DefaultRomFile, SixtyFourBitProgramFallsBackToTheSixtyFourBitView) {
  set_vxipnp_root(std::nullopt);
  set_vxipnp_root("C:\\VXI64", KEY_WOW64_64KEY);
  EXPECT_EQ(get_default_rom_file(), "C:\\VXI64\\winnt\\qda7720\\lib\\srcrom.bin");
  // A value of the 32-bit view too long to read does not hide it.
  set_vxipnp_root(std::string(255, 'v'), KEY_WOW64_32KEY);
  EXPECT_EQ(get_default_rom_file(), "C:\\VXI64\\winnt\\qda7720\\lib\\srcrom.bin");
}
#else
// The 32-bit program reads only the view the system gives it.
TEST_F(DefaultRomFile, ThirtyTwoBitProgramReadsOnlyItsOwnView) {
  BOOL wow64 = FALSE;
  IsWow64Process(GetCurrentProcess(), &wow64);
  if (!wow64) GTEST_SKIP() << "a 32-bit system has one registry view";
  set_vxipnp_root(std::nullopt);
  set_vxipnp_root("C:\\VXI64", KEY_WOW64_64KEY);
  EXPECT_EQ(get_default_rom_file(), "C:\\qda7720\\lib\\srcrom.bin");
}
#endif

#endif

}  // namespace
