// The option parser on its own, then the command line as romprog acts on it.
#include "get_option.h"

#include "fake_driver.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct parsed {
  int option;
  const char *argument;  // null: none
};

struct parser_case {
  std::vector<std::string> args;  // after the program name
  const char *options;
  std::vector<parsed> results;  // every result up to and including -1
  int final_index;
};

void PrintTo(const parser_case &c, std::ostream *os) {
  *os << "romprog";
  for (const auto &a : c.args) *os << " '" << a << "'";
}

class GetOption : public testing::TestWithParam<parser_case> {};

TEST_P(GetOption, ReturnsOptionsArgumentsAndPosition) {
  const parser_case &c = GetParam();
  std::vector<std::string> storage = {"romprog"};
  storage.insert(storage.end(), c.args.begin(), c.args.end());
  std::vector<char *> argv;
  for (auto &s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);

  option_index = 0;
  option_argument = nullptr;
  for (size_t i = 0; i < c.results.size(); ++i) {
    SCOPED_TRACE("result " + std::to_string(i));
    const int got = get_option(static_cast<int>(storage.size()), argv.data(), c.options);
    EXPECT_EQ(got, c.results[i].option);
    if (c.results[i].argument == nullptr)
      EXPECT_EQ(option_argument, nullptr);
    else
      EXPECT_STREQ(option_argument, c.results[i].argument);
  }
  EXPECT_EQ(option_index, c.final_index);
}

const char *const romprog_options = "f:uL:P";

INSTANTIATE_TEST_SUITE_P(
    Forms, GetOption,
    testing::Values(parser_case{{}, romprog_options, {{-1, nullptr}}, 1},
                    // The first argument that is not an option ends the options and is
                    // handed back; nothing after it is looked at.
                    parser_case{{"12"}, romprog_options, {{-1, "12"}}, 1},
                    parser_case{{"-P", "x", "-L", "9"}, romprog_options, {{'P', nullptr}, {-1, "x"}}, 2},
                    // A required argument missing at the end drops the option silently.
                    parser_case{{"-L"}, romprog_options, {{-1, nullptr}}, 2},
                    parser_case{{"-P", "-f"}, romprog_options, {{'P', nullptr}, {-1, nullptr}}, 3},
                    // The next word is the argument whatever it begins with.
                    parser_case{{"-f", "-P"}, romprog_options, {{'f', "-P"}, {-1, nullptr}}, 3},
                    parser_case{{"/P"}, romprog_options, {{'P', nullptr}, {-1, nullptr}}, 2},
                    parser_case{{"-Pz"}, romprog_options, {{'P', nullptr}, {-1, nullptr}}, 2},
                    // Every way of writing the argument.
                    parser_case{{"-L8"}, romprog_options, {{'L', "8"}, {-1, nullptr}}, 2},
                    parser_case{{"-L", "8"}, romprog_options, {{'L', "8"}, {-1, nullptr}}, 3},
                    parser_case{{"-L=8"}, romprog_options, {{'L', "8"}, {-1, nullptr}}, 2},
                    parser_case{{"-L:8"}, romprog_options, {{'L', "8"}, {-1, nullptr}}, 2},
                    parser_case{{"-L", "=8"}, romprog_options, {{'L', "8"}, {-1, nullptr}}, 3},
                    parser_case{{"/L", ":8"}, romprog_options, {{'L', "8"}, {-1, nullptr}}, 3},
                    // Only one leading ':' or '=' is skipped.
                    parser_case{{"-L::8"}, romprog_options, {{'L', ":8"}, {-1, nullptr}}, 2},
                    parser_case{{"-L=:8"}, romprog_options, {{'L', ":8"}, {-1, nullptr}}, 2},
                    parser_case{{"-f="}, romprog_options, {{'f', ""}, {-1, nullptr}}, 2},
                    parser_case{{"-fmy.bin", "-L", "9", "-P"},
                                romprog_options,
                                {{'f', "my.bin"}, {'L', "9"}, {'P', nullptr}, {-1, nullptr}},
                                5},
                    // Characters the option string does not list come back as themselves.
                    parser_case{{"-u"}, romprog_options, {{'u', nullptr}}, 1},
                    parser_case{{"-x"}, romprog_options, {{'x', nullptr}}, 1},
                    parser_case{{"--"}, romprog_options, {{'-', nullptr}}, 1},
                    parser_case{{"-:"}, romprog_options, {{':', nullptr}}, 1},
                    parser_case{{"/data/rom.bin"}, romprog_options, {{'d', nullptr}}, 1},
                    parser_case{{"-\xe9"}, romprog_options, {{0xe9, nullptr}}, 1},
                    // A lone "-" or "/" names no option.
                    parser_case{{"-"}, romprog_options, {{0, nullptr}}, 1},
                    parser_case{{"/"}, romprog_options, {{0, nullptr}}, 1},
                    // ';' marks an argument that may only be attached.
                    parser_case{{"-a5", "-a", "5"}, "a;b", {{'a', "5"}, {'a', nullptr}, {-1, "5"}}, 3},
                    parser_case{{"-a=5"}, "a;b", {{'a', "5"}, {-1, nullptr}}, 2}));

TEST(GetOptionState, EmptyArgumentVectorEndsAtOnce) {
  char *argv[] = {nullptr};
  option_index = 0;
  option_argument = nullptr;
  EXPECT_EQ(get_option(0, argv, romprog_options), -1);
  EXPECT_EQ(option_argument, nullptr);
}

// ---------------------------------------------------------------------------
// The command line as romprog acts on it. The default image is found through
// VXIPNPPATH in a scratch tree; the fake driver shows which logical address
// was opened and in which mode.

enum class mode { none, check, program };

struct command_case {
  std::vector<std::string> args;
  const char *resource;  // the module opened; null: the driver is never called
  mode run_mode;
  int status;
  std::string err;  // "{default}" stands for the default image path
};

void PrintTo(const command_case &c, std::ostream *os) {
  *os << "romprog";
  for (const auto &a : c.args) *os << " '" << a << "'";
}

std::string usage(const std::string &file, int address) {
  return "usage: romprog [options]\n"
         "options:\n"
         "    -f source rom file (default = " +
         file +
         ")\n"
         "    -L logical address (default = " +
         std::to_string(address) +
         ")\n"
         "    -P program source flash rom (default = check only)\n";
}

class CommandLine : public testing::TestWithParam<command_case> {
 protected:
  static void SetUpTestSuite() {
    root = scratch_path("vxipnp");
    const std::string dir = default_dir();
    std::filesystem::create_directories(dir);
    const std::string image = valid_image_file("default_image", 0x7720b200, 0x20240601);
    ASSERT_EQ(std::rename(image.c_str(), default_file().c_str()), 0);
  }
  void SetUp() override {
    set_vxipnp_root(root);
    fake.reset();
  }
  void TearDown() override { set_vxipnp_root(std::nullopt); }
  static std::string default_dir() {
    const std::string sep = path_separator;
    return root + sep + vxipnp_framework_dir + sep + "qda7720" + sep + "lib";
  }
  static std::string default_file() { return default_dir() + path_separator + "srcrom.bin"; }
  static std::string root;
};
std::string CommandLine::root;

TEST_P(CommandLine, SettingsModeAndExitStatus) {
  const command_case &c = GetParam();
  const run_result r = run_romprog(c.args, "n\nn\n");

  std::string err = c.err;
  const std::string placeholder = "{default}";
  if (const auto at = err.find(placeholder); at != std::string::npos)
    err.replace(at, placeholder.size(), default_file());
  EXPECT_EQ(r.err, err);
  EXPECT_EQ(r.status, c.status);

  if (c.resource == nullptr) {
    EXPECT_TRUE(fake.calls.empty()) << fake.calls.front();
    EXPECT_EQ(r.out, "");
  } else {
    ASSERT_FALSE(fake.calls.empty());
    EXPECT_EQ(fake.calls.front(), std::string("init ") + c.resource + " 1 1");
  }
  const bool checked = r.out.rfind("Checking only, not programming.\n", 0) == 0;
  const bool prompted =
      r.out.find("Program source board rom with new firmware now? (y/n)") != std::string::npos;
  EXPECT_EQ(checked, c.run_mode == mode::check) << r.out;
  EXPECT_EQ(prompted, c.run_mode == mode::program) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    testing::Values(
        command_case{{}, "VXI0::8::INSTR", mode::check, 0, ""},
        command_case{{"12"}, "VXI0::8::INSTR", mode::check, 0, ""},
        command_case{{"-P", "x", "-L", "9"}, "VXI0::8::INSTR", mode::program, 0, ""},
        command_case{{"-L"}, "VXI0::8::INSTR", mode::check, 0, ""},
        command_case{{"-P"}, "VXI0::8::INSTR", mode::program, 0, ""},
        command_case{{"/P"}, "VXI0::8::INSTR", mode::program, 0, ""},
        command_case{{"-Pz"}, "VXI0::8::INSTR", mode::program, 0, ""},
        // The image file is the text -P, which does not exist: check only,
        // and the run ends at the image.
        command_case{{"-f", "-P"}, "VXI0::8::INSTR", mode::check, -1, ""},
        command_case{{"-L9"}, "VXI0::9::INSTR", mode::check, 0, ""},
        command_case{{"-L", "9"}, "VXI0::9::INSTR", mode::check, 0, ""},
        command_case{{"-L=9"}, "VXI0::9::INSTR", mode::check, 0, ""},
        command_case{{"-L:9"}, "VXI0::9::INSTR", mode::check, 0, ""},
        command_case{{"-L", "=9"}, "VXI0::9::INSTR", mode::check, 0, ""},
        command_case{{"-L", "8", "-L", "9"}, "VXI0::9::INSTR", mode::check, 0, ""},
        command_case{{"-L", "12abc"}, "VXI0::12::INSTR", mode::check, 0, ""},
        command_case{{"-L", " 7.5"}, "VXI0::8::INSTR", mode::check, 0, ""},
        command_case{{"-L", "7.4"}, "VXI0::7::INSTR", mode::check, 0, ""},
        command_case{{"-L", "-2.7"}, "VXI0::-2::INSTR", mode::check, 0, ""},
        // 8.4999999 is 8.5 in single precision.
        command_case{{"-L", "8.4999999"}, "VXI0::9::INSTR", mode::check, 0, ""},
        command_case{{"-L", "abc"}, nullptr, mode::none, 2, "logical address abc not converted\n"},
        command_case{{"-L="}, nullptr, mode::none, 2, "logical address  not converted\n"},
        // Numbers that cannot be a 32-bit address are refused rather than
        // converted into an arbitrary one.
        command_case{{"-L", "nan"}, nullptr, mode::none, 2, "logical address nan not converted\n"},
        command_case{{"-L", "inf"}, nullptr, mode::none, 2, "logical address inf not converted\n"},
        command_case{{"-L", "3e9"}, nullptr, mode::none, 2, "logical address 3e9 not converted\n"},
        command_case{{"-u"}, nullptr, mode::none, 2, usage("{default}", 8)},
        command_case{{"-x"}, nullptr, mode::none, 2, usage("{default}", 8)},
        command_case{{"-"}, nullptr, mode::none, 2, usage("{default}", 8)},
        command_case{{"/"}, nullptr, mode::none, 2, usage("{default}", 8)},
        command_case{{"--"}, nullptr, mode::none, 2, usage("{default}", 8)},
        command_case{{"/data/rom.bin"}, nullptr, mode::none, 2, usage("{default}", 8)},
        // The usage shows the settings made so far.
        command_case{{"-L", "9", "-x"}, nullptr, mode::none, 2, usage("{default}", 9)},
        command_case{{"-f", "my.bin", "-x"}, nullptr, mode::none, 2, usage("my.bin", 8)},
        command_case{{"-f", "a", "-fb", "-P", "-u", "-L9"}, nullptr, mode::none, 2, usage("b", 8)}));

}  // namespace
