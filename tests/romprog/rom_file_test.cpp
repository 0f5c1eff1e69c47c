// Where the default firmware image is looked for.
#include "rom_file.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct path_case {
    std::optional<std::string> root;
    rom_path_platform platform;
    std::string path;
};

void PrintTo(const path_case &c, std::ostream *os)
{
    *os << (c.root ? "'" + *c.root + "'" : std::string("no root")) << " -> " << c.path;
}

class DefaultRomPath : public testing::TestWithParam<path_case> {};

TEST_P(DefaultRomPath, IsBuiltFromRootAndPlatform)
{
    EXPECT_EQ(build_rom_file_path(GetParam().root, GetParam().platform), GetParam().path);
}

const std::string long_root(300, 'r');

INSTANTIATE_TEST_SUITE_P(
    Windows, DefaultRomPath,
    testing::Values(
        path_case{"C:\\VXIPNP", rom_path_platform::windows_nt,
                  "C:\\VXIPNP\\winnt\\qda7720\\lib\\srcrom.bin"},
        path_case{"C:\\VXIPNP", rom_path_platform::windows_9x,
                  "C:\\VXIPNP\\win95\\qda7720\\lib\\srcrom.bin"},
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
        path_case{"/opt/vxipnp/", rom_path_platform::posix,
                  "/opt/vxipnp//linux/qda7720/lib/srcrom.bin"},
        path_case{std::nullopt, rom_path_platform::posix, "/qda7720/lib/srcrom.bin"},
        path_case{long_root, rom_path_platform::posix, long_root + "/linux/qda7720/lib/srcrom.bin"}));

// This system's default comes from the environment.
class DefaultRomFile : public testing::Test {
protected:
    void SetUp() override
    {
        if (const char *v = std::getenv("VXIPNPPATH"))
            saved_ = v;
    }
    void TearDown() override
    {
        if (saved_)
            setenv("VXIPNPPATH", saved_->c_str(), 1);
        else
            unsetenv("VXIPNPPATH");
    }
    std::optional<std::string> saved_;
};

TEST_F(DefaultRomFile, UsesVxipnppath)
{
    setenv("VXIPNPPATH", "/srv/vxipnp", 1);
    EXPECT_EQ(get_default_rom_file(), "/srv/vxipnp/linux/qda7720/lib/srcrom.bin");
}

TEST_F(DefaultRomFile, FallsBackWithoutVxipnppath)
{
    unsetenv("VXIPNPPATH");
    EXPECT_EQ(get_default_rom_file(), "/qda7720/lib/srcrom.bin");
}

TEST_F(DefaultRomFile, TreatsAnEmptyVxipnppathAsUnset)
{
    setenv("VXIPNPPATH", "", 1);
    EXPECT_EQ(get_default_rom_file(), "/qda7720/lib/srcrom.bin");
}

} // namespace
