// The check-and-program workflow against the scripted driver.
#include "romprog.h"

#include "fake_driver.h"
#include "get_option.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <future>
#include <pthread.h>
#include <thread>
#endif

namespace {

const uint32_t image_id = 0x7720b200;
const uint32_t image_date = 0x20240601;

const std::string banner =
    "************************************************************\n"
    "*       WARNING!!!   WARNING!!!   WARNING!!!               *\n"
    "*                                                          *\n"
    "* The source rom will be CORRUPTED if you have two modules *\n"
    "* at the same logical address while reprogramming them.    *\n"
    "*                                                          *\n"
    "* If this happens then you will have to use an QD-NX       *\n"
    "* system to fix the CORRUPTED rom or send the unit back    *\n"
    "* to QD, probably at your expense, since you didn't listen *\n"
    "* to us.                                                   *\n"
    "*                                                          *\n"
    "************************************************************\n\n";

std::string hex(uint32_t v) {
  char t[16];
  std::snprintf(t, sizeof t, "%x", v);
  return t;
}

std::string board_lines(int channel, const fake_board &b, int address = 8) {
  return "Source channel " + std::to_string(channel) + " at vxi address " + std::to_string(address) + "\n" +
         "Source board hardware id: " + hex(static_cast<uint32_t>(b.hardware_id)) +
         ", date: " + b.hardware_date + "\n" +
         "Source board rom    id: " + hex(static_cast<uint32_t>(b.rom_id)) +
         ", date: " + hex(static_cast<uint32_t>(b.rom_date)) + "\n";
}

const std::string image_id_line = "New source firmware id: 7720b200, date: 20240601\n";

std::string prompt(int channel, const fake_board &b) {
  return "\n" + board_lines(channel, b) + image_id_line +
         "\nSource board rom programming must not be interrupted.\n\n" + banner +
         "Program source board rom with new firmware now? (y/n)";
}

size_t count(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class Workflow : public testing::Test {
 protected:
  void SetUp() override {
    fake.reset();
    boards_ = fake.boards;  // as they were before anything was programmed
    image_ = valid_image_file("workflow", image_id, image_date);
  }
  run_result run(std::vector<std::string> args, const std::string &input = "") {
    args.insert(args.begin(), {"-f", image_});
    return run_romprog(args, input);
  }
  std::string image_lines() const { return "\nNew source firmware file = \n    " + image_ + "\n"; }
  std::vector<fake_board> boards_;
  std::string image_;
};

const std::vector<std::string> setup_calls = {
    "init VXI0::8::INSTR 1 1", "getHWConfig 4660 1 [8]",     "createChannelGroup 4660 2 [4097 4098]",
    "setActive 4660 -3 420",   "setSrcBufferInit 4660 -3 3",
};

std::vector<std::string> with_setup(std::vector<std::string> rest) {
  std::vector<std::string> all = setup_calls;
  all.insert(all.end(), rest.begin(), rest.end());
  return all;
}

TEST_F(Workflow, CheckOnlyReportsEveryBoardAndTheImage) {
  const run_result r = run({});
  EXPECT_EQ(r.out,
            "Checking only, not programming.\n"
            "To program do \"romprog -P\"\n"
            "\n"
            "Source channel 1 at vxi address 8\n"
            "Source board hardware id: 5a01, date: 03/15/1999\n"
            "Source board rom    id: 7720a101, date: 19990315\n"
            "\n"
            "Source channel 2 at vxi address 8\n"
            "Source board hardware id: 5a02, date: 01/01/2000\n"
            "Source board rom    id: 7720a102, date: 20000101\n"
            "\n"
            "Checked all source channels in module 8\n"
            "\n"
            "New source firmware file = \n"
            "    " +
                image_ +
                "\n"
                "New source firmware id: 7720b200, date: 20240601\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(fake.calls, with_setup({"srcGetRev 4660 4097", "srcGetRev 4660 4098", "srcGetFwrev 4660 4"}));
}

TEST_F(Workflow, ProgramsTheChannelAnsweredYesAndSkipsTheOther) {
  const run_result r = run({"-P"}, "y\nn\n");
  EXPECT_EQ(r.out, image_lines() +
                       // The whole first prompt block, written out once.
                       "\n"
                       "Source channel 1 at vxi address 8\n"
                       "Source board hardware id: 5a01, date: 03/15/1999\n"
                       "Source board rom    id: 7720a101, date: 19990315\n"
                       "New source firmware id: 7720b200, date: 20240601\n"
                       "\n"
                       "Source board rom programming must not be interrupted.\n"
                       "\n" +
                       banner + "Program source board rom with new firmware now? (y/n)" +
                       "\n"
                       "\nSource channel 1 rom updated at vxi address 8\n" +
                       prompt(2, boards_[1]) + "\n" + "Skipping this channel\n" +
                       "\nChecked all source channels in module 8\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(fake.calls,
            with_setup({"srcGetFwrev 4660 4", "srcGetRev 4660 4097", "srcProgRomImage 4660 4097 4",
                        "srcGetRev 4660 4097", "srcGetRev 4660 4098"}));
  ASSERT_EQ(fake.programmed.size(), 1u);
  EXPECT_EQ(fake.programmed[0], fake.fwrev_words);
}

// How answers are read: the first character decides, in pieces of at most
// nine characters, and anything else asks again.
struct answer_case {
  const char *name;
  std::string input;
  std::vector<int> programmed;  // channel numbers
  size_t prompts;
  int status;
  std::string err;
};

void PrintTo(const answer_case &c, std::ostream *os) { *os << c.name; }

class Answers : public Workflow, public testing::WithParamInterface<answer_case> {};

TEST_P(Answers, DecideWhichChannelsAreProgrammed) {
  const answer_case &c = GetParam();
  const run_result r = run({"-P"}, c.input);
  std::vector<std::string> expected_prog;
  for (int ch : c.programmed)
    expected_prog.push_back("srcProgRomImage 4660 " + std::to_string(4096 + ch) + " 4");
  EXPECT_EQ(fake.calls_of("srcProgRomImage"), expected_prog);
  EXPECT_EQ(count(r.out, "Program source board rom with new firmware now? (y/n)"), c.prompts);
  EXPECT_EQ(count(r.out, banner), c.prompts);
  EXPECT_EQ(count(r.out, "rom updated at vxi address"), c.programmed.size());
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.out.size() >= 41 &&
                r.out.compare(r.out.size() - 41, 41, "\nChecked all source channels in module 8\n") == 0,
            c.status == 0)
      << r.out;
}

const char *const end_of_input_1 =
    "end of input: no answer for source channel 1, remaining channels not offered\n";
const char *const end_of_input_2 =
    "end of input: no answer for source channel 2, remaining channels not offered\n";

INSTANTIATE_TEST_SUITE_P(Lines, Answers,
                         testing::Values(answer_case{"both_yes", "y\ny\n", {1, 2}, 2, 0, ""},
                                         answer_case{"both_no", "n\nn\n", {}, 2, 0, ""},
                                         answer_case{"words", "yes\nno\n", {1}, 2, 0, ""},
                                         // Upper case and an empty line ask again.
                                         answer_case{"upper_case_and_empty", "Y\n\ny\nn\n", {1}, 4, 0, ""},
                                         answer_case{"other_character", "xyz\nn\ny\n", {2}, 3, 0, ""},
                                         // Nine n's answer channel 1; the rest of the line, yes,
                                         // answers channel 2 without another line being typed.
                                         answer_case{"long_line", "nnnnnnnnnyes\n", {2}, 2, 0, ""},
                                         answer_case{"no_line_end", "n\ny", {2}, 2, 0, ""},
                                         // End of input skips the channel and ends the run.
                                         answer_case{"no_input", "", {}, 1, 2, end_of_input_1},
                                         answer_case{"end_after_refused", "Y\n", {}, 2, 2, end_of_input_1},
                                         answer_case{"end_at_second", "n\n", {}, 2, 2, end_of_input_2},
                                         answer_case{"end_after_program", "y", {1}, 2, 2, end_of_input_2}));

TEST_F(Workflow, EndOfInputSkipsTheChannelAndOffersNoOther) {
  const run_result r = run({"-P"});
  EXPECT_EQ(r.out, image_lines() + prompt(1, boards_[0]) + "\n" + "Skipping this channel\n");
  EXPECT_EQ(r.err, end_of_input_1);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(fake.calls, with_setup({"srcGetFwrev 4660 4", "srcGetRev 4660 4097"}));
}

TEST_F(Workflow, RepeatedPromptShowsTheFirstReading) {
  const run_result r = run({"-P"}, "Y\nn\nn\n");
  EXPECT_EQ(r.out, image_lines() + prompt(1, boards_[0]) + prompt(1, boards_[0]) + "\n" +
                       "Skipping this channel\n" + prompt(2, boards_[1]) + "\n" + "Skipping this channel\n" +
                       "\nChecked all source channels in module 8\n");
  EXPECT_EQ(fake.calls_of("srcGetRev"),
            (std::vector<std::string>{"srcGetRev 4660 4097", "srcGetRev 4660 4098"}));
}

// Any failure before the programming loop programs nothing.
struct failure_case {
  const char *name;
  std::function<void(fake_driver &)> script;
  enum { valid, missing, invalid } image;
  std::string out;  // "{image}" stands for the image lines, "{path}" for the file name
  std::string err;
  int status;
};

void PrintTo(const failure_case &c, std::ostream *os) { *os << c.name; }

class EarlierFailure : public Workflow, public testing::WithParamInterface<failure_case> {};

TEST_P(EarlierFailure, ProgramsNothing) {
  const failure_case &c = GetParam();
  c.script(fake);
  std::string path = image_;
  if (c.image == failure_case::missing) {
    path = scratch_path("missing_image");
    unlink(path.c_str());
  } else if (c.image == failure_case::invalid) {
    path = write_file("invalid_image", image_bytes({1, 2, 3, 4}));
  }
  const run_result r = run_romprog({"-P", "-f", path}, "y\ny\n");

  std::string out = c.out;
  for (const auto &[key, value] :
       {std::pair<std::string, std::string>{"{image}", "\nNew source firmware file = \n    " + path + "\n"},
        std::pair<std::string, std::string>{"{path}", path}})
    if (const auto at = out.find(key); at != std::string::npos) out.replace(at, key.size(), value);
  EXPECT_EQ(r.out, out);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.status, c.status);
  EXPECT_TRUE(fake.calls_of("srcProgRomImage").empty());
}

const qda_status_t fault = -1074003950;

INSTANTIATE_TEST_SUITE_P(
    Steps, EarlierFailure,
    testing::Values(
        failure_case{"init",
                     [](fake_driver &f) {
                       f.init = {1, fault};
                     },
                     failure_case::valid, "ERROR: qda7720_init returns -1074003950, fake error -1074003950\n",
                     "", -1},
        failure_case{"getHWConfig",
                     [](fake_driver &f) {
                       f.hw_config = {1, fault};
                     },
                     failure_case::valid,
                     "ERROR: qda7720_getHWConfig returns -1074003950,fake error -1074003950\n", "", -1},
        failure_case{"createChannelGroup",
                     [](fake_driver &f) {
                       f.create_group = {1, fault};
                     },
                     failure_case::valid,
                     "ERROR: qda7720_createChannelGroup returns -1074003950,fake error "
                     "-1074003950\n",
                     "", -1},
        failure_case{"setActive",
                     [](fake_driver &f) {
                       f.set_active = {1, fault};
                     },
                     failure_case::valid,
                     "ERROR: qda7720_setActive returns -1074003950,fake error -1074003950\n", "", -1},
        failure_case{"setSrcBufferInit",
                     [](fake_driver &f) {
                       f.buffer_init = {1, fault};
                     },
                     failure_case::valid,
                     "ERROR: qda7720_setSrcbufferInit returns -1074003950,fake error -1074003950\n", "", -1},
        failure_case{"srcGetRev",
                     [](fake_driver &f) {
                       f.get_rev = {1, fault};
                     },
                     failure_case::valid,
                     "{image}ERROR: qda7720_srcGetRev returns -1074003950, fake error -1074003950\n", "", -1},
        // A warning from the module is not a success either.
        failure_case{"setActive_warning",
                     [](fake_driver &f) {
                       f.set_active = {1, 5};
                     },
                     failure_case::valid, "ERROR: qda7720_setActive returns 5,fake error 5\n", "", -1},
        failure_case{"srcGetFwrev",
                     [](fake_driver &f) {
                       f.get_fwrev = {1, -5};
                     },
                     failure_case::valid, "{image}",
                     "Firmware file id: 0, date: 0\nError: da7720_src_get_fwrev returned -5\n", -5},
        failure_case{"invalid_image", [](fake_driver &) {}, failure_case::invalid, "{image}",
                     "Firmware file id: bad, date: dead\n"
                     "Error: da7720_src_get_fwrev returned -1074001918\n",
                     fake_invalid_image},
        failure_case{"missing_image", [](fake_driver &) {}, failure_case::missing,
                     "failed opening file {path}Error: ka7720_open_file(file_name, &file_des, "
                     "&file_size) returned -1\n",
                     "", -1}));

// Unlike every other call's, a warning from the image check is no failure:
// the run goes on as after 0.
TEST_F(Workflow, WarningFromTheImageCheckIsNoFailure) {
  fake.get_fwrev = {1, 5};
  const run_result check = run({});
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.err, "");
  EXPECT_NE(check.out.find(image_lines() + "New source firmware id: "), std::string::npos) << check.out;
}

TEST_F(Workflow, InitFailureAsksForTheTextWithTheSessionInitLeft) {
  fake.init = {1, fault};
  run({});
  EXPECT_EQ(fake.calls,
            (std::vector<std::string>{"init VXI0::8::INSTR 1 1", "error_message 77 -1074003950"}));
}

TEST_F(Workflow, CheckOnlyWithMissingImageReportsTheBoardsFirst) {
  const std::string path = scratch_path("missing_image");
  unlink(path.c_str());
  const run_result r = run_romprog({"-f", path});
  EXPECT_EQ(r.out,
            "Checking only, not programming.\n"
            "To program do \"romprog -P\"\n\n" +
                board_lines(1, boards_[0]) + "\n" + board_lines(2, boards_[1]) + "\n" +
                "Checked all source channels in module 8\n"
                "failed opening file " +
                path + "Error: ka7720_open_file(file_name, &file_des, &file_size) returned -1\n");
  EXPECT_EQ(r.status, -1);
}

TEST_F(Workflow, CheckReportStopsAtAFailingBoard) {
  fake.get_rev = {2, fault};
  const run_result r = run({});
  EXPECT_EQ(r.out,
            "Checking only, not programming.\n"
            "To program do \"romprog -P\"\n\n" +
                board_lines(1, boards_[0]) + "\n" +
                "ERROR: qda7720_srcGetRev returns -1074003950,fake error -1074003950\n");
  EXPECT_EQ(r.status, -1);
  EXPECT_TRUE(fake.calls_of("srcGetFwrev").empty());
}

// A module without source channels, or a group the driver did not make,
// falls back to check only: the image is still reported.
struct fallback_case {
  const char *name;
  qda_int32_t sources;
  qda_int32_t group_id;
  std::string message;
  std::vector<std::string> calls;
};

void PrintTo(const fallback_case &c, std::ostream *os) { *os << c.name; }

class Fallback : public Workflow, public testing::WithParamInterface<fallback_case> {};

TEST_P(Fallback, ReportsTheImageWithoutPrompting) {
  fake.sources = GetParam().sources;
  fake.group_id = GetParam().group_id;
  const run_result r = run({"-P"}, "y\ny\n");
  EXPECT_EQ(r.out, GetParam().message + image_lines() + image_id_line);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(fake.calls, GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Fallback,
    testing::Values(
        fallback_case{"no_sources",
                      0,
                      -3,
                      "no source channels found at vxi address 8\n",
                      {"init VXI0::8::INSTR 1 1", "getHWConfig 4660 1 [8]", "srcGetFwrev 4660 4"}},
        fallback_case{"negative_sources",
                      -1,
                      -3,
                      "no source channels found at vxi address 8\n",
                      {"init VXI0::8::INSTR 1 1", "getHWConfig 4660 1 [8]", "srcGetFwrev 4660 4"}},
        fallback_case{"group_zero",
                      2,
                      0,
                      "qda7720_createChannelGroup failed, error: 0\n",
                      {"init VXI0::8::INSTR 1 1", "getHWConfig 4660 1 [8]",
                       "createChannelGroup 4660 2 [4097 4098]", "srcGetFwrev 4660 4"}},
        fallback_case{"group_positive",
                      1,
                      5,
                      "qda7720_createChannelGroup failed, error: 5\n",
                      {"init VXI0::8::INSTR 1 1", "getHWConfig 4660 1 [8]",
                       "createChannelGroup 4660 1 [4097]", "srcGetFwrev 4660 4"}}));

TEST_F(Workflow, UsesOnlyTheFirstFiveSourceChannels) {
  fake.sources = 7;
  const run_result r = run({"-P"}, "n\nn\nn\nn\nn\nn\nn\n");
  EXPECT_EQ(fake.calls_of("createChannelGroup"),
            std::vector<std::string>{"createChannelGroup 4660 5 [4097 4098 4099 4100 4101]"});
  EXPECT_EQ(count(r.out, "Program source board rom with new firmware now? (y/n)"), 5u);
  EXPECT_NE(r.out.find("Source channel 5 at vxi address 8\n"), std::string::npos);
  EXPECT_EQ(r.out.find("Source channel 6"), std::string::npos);
  EXPECT_EQ(r.status, 0);
}

TEST_F(Workflow, ProgrammingFailureKeepsEarlierChannels) {
  fake.prog_rom = {2, fault};
  const run_result r = run({"-P"}, "y\ny\n");
  EXPECT_EQ(r.out, image_lines() + prompt(1, boards_[0]) + "\n" +
                       "\nSource channel 1 rom updated at vxi address 8\n" + prompt(2, boards_[1]) + "\n" +
                       "ERROR: qda7720_srcProgRomimage returns -1074003950,fake error -1074003950\n");
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(fake.boards[0].rom_id, static_cast<qda_int32_t>(image_id));
  EXPECT_EQ(fake.boards[1].rom_id, boards_[1].rom_id);
}

TEST_F(Workflow, RomThatKeepsItsOldFirmwareIsNotReportedUpdated) {
  fake.prog_silently_fails = true;
  const run_result r = run({"-P"}, "y\ny\n");
  EXPECT_EQ(r.out, image_lines() + prompt(1, boards_[0]) + "\n" +
                       "ERROR: source channel 1 rom verify failed, rom id: 7720a101, date: 19990315\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, -1);
  // Channel 2 is not offered.
  EXPECT_EQ(fake.calls_of("srcGetRev"),
            (std::vector<std::string>{"srcGetRev 4660 4097", "srcGetRev 4660 4097"}));
}

TEST_F(Workflow, FailedReadBackEndsTheRun) {
  fake.get_rev = {2, fault};  // the read-back after programming channel 1
  const run_result r = run({"-P"}, "y\ny\n");
  EXPECT_EQ(r.out, image_lines() + prompt(1, boards_[0]) + "\n" +
                       "ERROR: qda7720_srcGetRev returns -1074003950, fake error -1074003950\n");
  EXPECT_EQ(r.status, -1);
}

TEST_F(Workflow, PositiveImageIdStatusGoesOn) {
  fake.fwrev_status = 1;
  const run_result r = run({"-P"}, "y\nn\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(fake.calls_of("srcProgRomImage").size(), 1u);
}

TEST_F(Workflow, HardwareDateLongerThanSixteenBytesIsShownWhole) {
  fake.boards[0].hardware_date = std::string(200, 'd');
  const run_result r = run({});
  EXPECT_NE(r.out.find("Source board hardware id: 5a01, date: " + std::string(200, 'd') + "\n"),
            std::string::npos);
  EXPECT_EQ(r.status, 0);
}

TEST_F(Workflow, LogicalAddressReachesEveryMessage) {
  const run_result r = run({"-L", "12", "-P"}, "y\nn\n");
  EXPECT_EQ(fake.calls[0], "init VXI0::12::INSTR 1 1");
  EXPECT_EQ(fake.calls[1], "getHWConfig 4660 1 [12]");
  EXPECT_EQ(count(r.out, "at vxi address 12\n"), 3u);
  EXPECT_EQ(count(r.out, "at vxi address 8"), 0u);
  EXPECT_NE(r.out.find("\nChecked all source channels in module 12\n"), std::string::npos);
}

#if !defined(_WIN32)

// Programming is not interrupted: the signals that would end the process are
// held off while the driver programs. One that arrived meanwhile ends the run
// after the channel is reported (result, read-back, report line), with
// 128 + its number, and no later channel is offered.
class HeldSignal : public Workflow, public testing::WithParamInterface<int> {
 protected:
  std::string expected_out() const {
    return image_lines() + prompt(1, boards_[0]) + "\n" + "\nSource channel 1 rom updated at vxi address 8\n";
  }
  std::string expected_err() const {
    return "signal " + std::to_string(GetParam()) +
           " arrived while source channel 1 was programmed, remaining channels not offered\n";
  }
};

TEST_P(HeldSignal, TakesEffectAfterTheChannelIsReported) {
  const int sig = GetParam();
  fake.during_prog = [sig](qda_int32_t) { raise(sig); };
  const run_result r = run({"-P"}, "y\ny\n");
  EXPECT_EQ(r.out, expected_out());
  EXPECT_EQ(r.err, expected_err());
  EXPECT_EQ(r.status, 128 + sig);
  EXPECT_EQ(fake.calls_of("srcProgRomImage").size(), 1u);
  // The read-back was made.
  EXPECT_EQ(fake.calls_of("srcGetRev").size(), 2u);
}

// A driver may run threads of its own, started before any hold: a signal
// delivered to one of them while the ROM is programmed is held off too.
TEST_P(HeldSignal, SentToAnEarlierThreadIsHeldOffToo) {
  const int sig = GetParam();
  std::promise<void> programming;
  std::promise<void> signalled;
  std::thread driver_thread([&] {
    programming.get_future().wait();
    pthread_kill(pthread_self(), sig);
    signalled.set_value();
  });
  fake.during_prog = [&](qda_int32_t) {
    programming.set_value();
    signalled.get_future().wait();
  };
  const run_result r = run({"-P"}, "y\ny\n");
  driver_thread.join();
  EXPECT_EQ(r.out, expected_out());
  EXPECT_EQ(r.err, expected_err());
  EXPECT_EQ(r.status, 128 + sig);
}

// The channel's result is reported whatever it is, a failed read-back
// included; then the signal ends the run.
TEST_P(HeldSignal, FailedChannelIsReportedFirst) {
  const int sig = GetParam();
  fake.prog_silently_fails = true;  // the read-back fails
  fake.during_prog = [sig](qda_int32_t) { raise(sig); };
  const run_result r = run({"-P"}, "y\ny\n");
  EXPECT_EQ(r.out, image_lines() + prompt(1, boards_[0]) + "\n" +
                       "ERROR: source channel 1 rom verify failed, rom id: 7720a101, date: 19990315\n");
  EXPECT_EQ(r.err, expected_err());
  EXPECT_EQ(r.status, 128 + sig);
}

INSTANTIATE_TEST_SUITE_P(Signals, HeldSignal, testing::Values(SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGPIPE),
                         [](const testing::TestParamInfo<int> &info) {
                           switch (info.param) {
                             case SIGINT: return std::string("SIGINT");
                             case SIGHUP: return std::string("SIGHUP");
                             case SIGTERM: return std::string("SIGTERM");
                             case SIGQUIT: return std::string("SIGQUIT");
                             default: return std::string("SIGPIPE");
                           }
                         });

bool diverted(int sig) {
  struct sigaction action;
  sigaction(sig, nullptr, &action);
  return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

bool all_diverted() {
  for (int sig : {SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGPIPE})
    if (!diverted(sig)) return false;
  return true;
}

TEST_F(Workflow, SignalsAreHeldOnlyWhileProgramming) {
  std::vector<bool> held;
  fake.during_prog = [&held](qda_int32_t) { held.push_back(all_diverted()); };
  fake.prog_rom = {2, fault};  // the hold is released after a failing call too
  run({"-P"}, "y\ny\n");
  EXPECT_EQ(held, std::vector<bool>{true});
  for (int sig : {SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGPIPE}) EXPECT_FALSE(diverted(sig)) << sig;
}

// A signal the caller ignores (nohup) stays ignored and does not end the run.
TEST_F(Workflow, IgnoredSignalStaysIgnored) {
  struct sigaction ignore = {}, previous;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &ignore, &previous);
  fake.during_prog = [](qda_int32_t) { raise(SIGHUP); };
  const run_result r = run({"-P"}, "y\nn\n");
  sigaction(SIGHUP, &previous, nullptr);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("\nChecked all source channels in module 8\n"), std::string::npos);
}

#else

// Windows: Ctrl-C reaches a console program as a console control event,
// handled on a thread of its own. One that arrives while the ROM is
// programmed ends the run after the channel is reported, with 128 + SIGINT.
class HeldConsoleEvent : public Workflow {
 protected:
  void SetUp() override {
    Workflow::SetUp();
    if (GetConsoleWindow() == nullptr)
      GTEST_SKIP() << "no console: the event cannot be sent (run in a terminal)";
    // Last in the chain: an event that arrives after the hold is
    // released fails the test instead of ending the test program.
    SetConsoleCtrlHandler(swallow, TRUE);
  }
  void TearDown() override { SetConsoleCtrlHandler(swallow, FALSE); }
  static BOOL WINAPI swallow(DWORD) { return TRUE; }
};

TEST_F(HeldConsoleEvent, CtrlCTakesEffectAfterTheChannelIsReported) {
  fake.during_prog = [](qda_int32_t) {
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    Sleep(300);  // the handler runs on a thread of its own
  };
  const run_result r = run({"-P"}, "y\ny\n");
  EXPECT_EQ(r.out, image_lines() + prompt(1, boards_[0]) + "\n" +
                       "\nSource channel 1 rom updated at vxi address 8\n");
  EXPECT_EQ(r.err,
            "signal 2 arrived while source channel 1 was programmed, remaining channels "
            "not offered\n");
  EXPECT_EQ(r.status, 128 + 2);
  EXPECT_EQ(fake.calls_of("srcProgRomImage").size(), 1u);
}

#endif

// ---------------------------------------------------------------------------
// The read-back: a board must show the new id and the new date both.

struct read_back_case {
  const char *name;
  std::function<void(fake_board &)> after_programming;
  const char *verify_line;
};

void PrintTo(const read_back_case &c, std::ostream *os) { *os << c.name; }

class ReadBack : public Workflow, public testing::WithParamInterface<read_back_case> {};

TEST_P(ReadBack, BoardNotShowingTheWholeNewFirmwareIsNotReportedUpdated) {
  fake.during_prog = [this](qda_int32_t channel) {
    GetParam().after_programming(fake.boards[static_cast<size_t>(channel - 4097)]);
  };
  const run_result r = run({"-P"}, "y\ny\n");
  EXPECT_EQ(r.out, image_lines() + prompt(1, boards_[0]) + "\n" + GetParam().verify_line);
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(fake.calls_of("srcProgRomImage").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, ReadBack,
    testing::Values(
        read_back_case{"stale_date_only", [](fake_board &b) { b.rom_date = 0x19990315; },
                       "ERROR: source channel 1 rom verify failed, rom id: 7720b200, date: 19990315\n"},
        read_back_case{"another_id_only", [](fake_board &b) { b.rom_id = 0x7720a101; },
                       "ERROR: source channel 1 rom verify failed, rom id: 7720a101, date: 20240601\n"},
        read_back_case{"neither",
                       [](fake_board &b) {
                         b.rom_id = 0x7720a101;
                         b.rom_date = 0x19990315;
                       },
                       "ERROR: source channel 1 rom verify failed, rom id: 7720a101, date: 19990315\n"}),
    [](const testing::TestParamInfo<read_back_case> &info) { return info.param.name; });

#if !defined(_WIN32)  // no device that refuses every write
// ---------------------------------------------------------------------------
// Standard output that cannot be written: nothing is programmed whose prompt
// was not shown, and a lost report is no success.

class LostOutput : public Workflow {
 protected:
  void SetUp() override {
    Workflow::SetUp();
    full_ = std::fopen("/dev/full", "w");
    ASSERT_NE(full_, nullptr);
  }
  void TearDown() override { std::fclose(full_); }
  FILE *full_ = nullptr;
};

TEST_F(LostOutput, PromptThatCannotBeShownProgramsNothing) {
  const run_result r = run_romprog_with_output(full_, {"-f", image_, "-P"}, "y\ny\n");
  EXPECT_EQ(r.err,
            "standard output failed (No space left on device): source channel 1 not "
            "programmed, remaining channels not offered\n");
  EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(fake.calls_of("srcProgRomImage").empty());
}

TEST_F(LostOutput, CheckReportThatCannotBeWrittenIsNoSuccess) {
  const run_result r = run_romprog_with_output(full_, {"-f", image_});
  EXPECT_EQ(r.err, "standard output failed (No space left on device): the report is incomplete\n");
  EXPECT_EQ(r.status, 3);
}

TEST_F(LostOutput, FailureKeepsItsOwnStatus) {
  fake.init = {1, fault};
  const run_result r = run_romprog_with_output(full_, {"-f", image_});
  EXPECT_EQ(r.err, "standard output failed (No space left on device): the report is incomplete\n");
  EXPECT_EQ(r.status, -1);
}
#endif

#if defined(__GLIBC__)
// Output that fails while the operator types the answer: the prompt was
// shown, but the result could not be, so the channel is not started.
namespace failing_output {
bool failing = false;
ssize_t write_out(void *, const char *, size_t size) {
  if (failing) {
    errno = EPIPE;
    return -1;
  }
  return static_cast<ssize_t>(size);
}
ssize_t read_answer(void *, char *buf, size_t size) {
  // The answer arrives, and the output's reader is gone.
  failing = true;
  if (size < 2) return 0;
  std::memcpy(buf, "y\n", 2);
  return 2;
}
}  // namespace failing_output

TEST_F(Workflow, OutputLostWhileTheAnswerIsTypedProgramsNothing) {
  failing_output::failing = false;
  cookie_io_functions_t out_io = {nullptr, failing_output::write_out, nullptr, nullptr};
  cookie_io_functions_t in_io = {failing_output::read_answer, nullptr, nullptr, nullptr};
  FILE *out = fopencookie(nullptr, "w", out_io);
  FILE *in = fopencookie(nullptr, "r", in_io);
  FILE *err = std::tmpfile();
  ASSERT_TRUE(out != nullptr && in != nullptr && err != nullptr);
  std::string file = image_;
  std::vector<char *> argv = {const_cast<char *>("romprog"), const_cast<char *>("-f"), file.data(),
                              const_cast<char *>("-P"), nullptr};
  option_index = 0;
  option_argument = nullptr;
  const int status = romprog_main(4, argv.data(), romprog_streams{in, out, err});
  std::rewind(err);
  char text[256] = {0};
  std::fread(text, 1, sizeof text - 1, err);
  std::fclose(in);
  std::fclose(out);
  std::fclose(err);
  EXPECT_EQ(status, 3);
  EXPECT_STREQ(text,
               "standard output failed (Broken pipe): source channel 1 not programmed, "
               "remaining channels not offered\n");
  EXPECT_TRUE(fake.calls_of("srcProgRomImage").empty());
}
#endif

// ---------------------------------------------------------------------------
// One log of both streams keeps the order of the steps.

TEST_F(Workflow, ImageIdFailureFollowsTheReportInOneLog) {
  const std::string bad = write_file("one_log_bad", image_bytes({1, 2, 3, 4}));
  const run_result r = run_romprog_one_log({"-f", bad});
  EXPECT_EQ(r.status, fake_invalid_image);
  const size_t report = r.out.find("Checked all source channels in module 8\n");
  const size_t file = r.out.find("\nNew source firmware file = \n    " + bad + "\n");
  const size_t id = r.out.find(
      "Firmware file id: bad, date: dead\n"
      "Error: da7720_src_get_fwrev returned -1074001918\n");
  ASSERT_NE(report, std::string::npos);
  ASSERT_NE(file, std::string::npos);
  ASSERT_NE(id, std::string::npos);
  EXPECT_LT(report, file);
  EXPECT_LT(file, id);
}

TEST_F(Workflow, EndOfInputFollowsThePromptInOneLog) {
  const run_result r = run_romprog_one_log({"-f", image_, "-P"}, "n\n");
  EXPECT_EQ(r.out, image_lines() + prompt(1, boards_[0]) + "\nSkipping this channel\n" +
                       prompt(2, boards_[1]) + "\nSkipping this channel\n" + end_of_input_2);
  EXPECT_EQ(r.status, 2);
}

// ---------------------------------------------------------------------------

struct exit_case {
  int status;
  int reported;
};

class ProcessExitStatus : public testing::TestWithParam<exit_case> {};

TEST_P(ProcessExitStatus, NeverReportsAFailureAsSuccess) {
  EXPECT_EQ(process_exit_status(GetParam().status), GetParam().reported);
}

INSTANTIATE_TEST_SUITE_P(Statuses, ProcessExitStatus,
                         testing::Values(exit_case{0, 0}, exit_case{2, 2}, exit_case{-1, -1},
                                         exit_case{-5, -5}, exit_case{fake_invalid_image, fake_invalid_image},
#if defined(_WIN32)
                                         // The whole 32-bit code is the exit code.
                                         exit_case{-256, -256}, exit_case{-1073807360, -1073807360},
                                         exit_case{512, 512}));
#else
                                         // Only the low byte reaches the parent.
                                         exit_case{-256, -1}, exit_case{-1073807360, -1},
                                         exit_case{512, -1}));
#endif

}  // namespace
