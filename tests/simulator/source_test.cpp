// Source boards: revisions, firmware image validation, ROM programming and
// its persistence in the state file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "firmware.h"
#include "sim_test_support.h"

using namespace simtest;

namespace {

// Revision fields of one source channel as srcGetRev returns them; hw_date holds the date text
// copied out of the driver's buffer.
struct Rev {
  int32_t rom_id = 0, rom_date = 0, hw_id = 0;
  std::string hw_date;
};

// Reads one channel's revision and records a test failure unless the call returns want; callers
// that expect a refusal rely only on that status check.
Rev rev(qda_session_t h, int32_t channel, qda_status_t want = 0) {
  Rev r;
  // Zeroed so hw_date is an empty text if the call writes nothing.
  char date[QDA_TEXT_MAX] = {0};
  EXPECT_EQ(want, qda7720_srcGetRev(h, channel, &r.rom_id, &r.rom_date, &r.hw_id, date));
  r.hw_date = date;
  return r;
}

// Builds and optionally damages an image as unsigned words through fw, then converts each word to
// the int32_t form the driver's image calls take.
std::vector<int32_t> image(uint32_t id, uint32_t date, uint32_t n, fw::Corrupt how = fw::Corrupt::None) {
  std::vector<uint32_t> w = fw::build(id, date, n);
  fw::corrupt(w, how);
  return std::vector<int32_t>(w.begin(), w.end());
}

}  // namespace

// The configuration overrides only board 8.2, which channel 4098 reads back; channel 4097 keeps
// its defaults.
TEST(Sources, BoardsReportTheirRevisions) {
  RackConfig rack("[source 8.2]\nrom_id = 0x7720a0ff\nhw_date = 01/02/2003\n");
  Session s;
  Rev a = rev(s.h, 4097), b = rev(s.h, 4098);
  EXPECT_EQ(static_cast<int32_t>(0x7720a101), a.rom_id);
  EXPECT_EQ(0x19990315, a.rom_date);
  EXPECT_EQ(0x5a01, a.hw_id);
  EXPECT_EQ("03/15/1999", a.hw_date);
  EXPECT_EQ(static_cast<int32_t>(0x7720a0ff), b.rom_id);
  EXPECT_EQ("01/02/2003", b.hw_date);
  // Channel 1 is refused as the wrong type and 4099 as an unknown id.
  rev(s.h, 1, kWrongType);
  rev(s.h, 4099, kUnknownId);
  int32_t x;
  // A null date buffer is refused even when every integer output is valid.
  EXPECT_EQ(kNullPointer, qda7720_srcGetRev(s.h, 4097, &x, &x, &x, nullptr));
}

TEST(Sources, ImagesAreCheckedBeforeTheirIdIsTrusted) {
  RackConfig rack("");
  Session s;
  // reports_id marks the cases where id and date come back from words 1 and 2 even on failure. A
  // bad magic, a count shorter than the header, an empty count and a negative count all leave the
  // -1 sentinels.
  struct Case {
    const char *what;
    std::vector<int32_t> words;
    int32_t count;  // -1: the image's own length
    qda_status_t want;
    bool reports_id;
  } cases[] = {
      {"valid", image(0x11, 0x20240101, 16), -1, 0, true},
      {"valid, no payload", image(0x12, 0x20240102, 0), -1, 0, true},
      {"bad magic", image(0x13, 0x20240103, 16, fw::Corrupt::Magic), -1, kImageMagic, false},
      {"bad checksum", image(0x14, 0x20240104, 16, fw::Corrupt::Checksum), -1, kImageChecksum, true},
      {"bad length", image(0x15, 0x20240105, 16, fw::Corrupt::Length), -1, kImageLength, true},
      {"truncated", image(0x16, 0x20240106, 16, fw::Corrupt::Truncate), -1, kImageLength, true},
      {"count short of the image", image(0x17, 0x20240107, 16), 12, kImageLength, true},
      {"shorter than the header", image(0x18, 0x20240108, 16), 4, kImageTooShort, false},
      {"empty", image(0x19, 0x20240109, 16), 0, kImageTooShort, false},
      {"negative count", image(0x1a, 0x2024010a, 16), -5, kNegativeCount, false},
  };
  for (Case &c : cases) {
    // A count of -1 stands for the image's full word count.
    int32_t count = c.count == -1 ? static_cast<int32_t>(c.words.size()) : c.count;
    // The -1 sentinels show whether srcGetFwrev wrote anything.
    int32_t id = -1, date = -1;
    EXPECT_EQ(c.want, qda7720_srcGetFwrev(s.h, c.words.data(), &id, &date, count)) << c.what;
    EXPECT_EQ(c.reports_id ? static_cast<int32_t>(c.words[1]) : -1, id) << c.what;
    EXPECT_EQ(c.reports_id ? static_cast<int32_t>(c.words[2]) : -1, date) << c.what;
    // Compared with the revision read just before, because the valid cases program the ROM in
    // turn; a refused image must leave the previous id in place.
    Rev before = rev(s.h, 4097);
    EXPECT_EQ(c.want, qda7720_srcProgRomImage(s.h, 4097, c.words.data(), count)) << c.what;
    Rev after = rev(s.h, 4097);
    if (c.want == 0) {
      EXPECT_EQ(c.words[1], after.rom_id) << c.what;
      EXPECT_EQ(c.words[2], after.rom_date) << c.what;
    } else {
      EXPECT_EQ(before.rom_id, after.rom_id) << c.what << ": a refused image programs nothing";
    }
  }
  EXPECT_EQ("Firmware image checksum mismatch", message(kImageChecksum));
  std::vector<int32_t> ok = image(1, 2, 3);
  // A valid image on a non-source channel is refused by type before its contents matter.
  EXPECT_EQ(kWrongType, qda7720_srcProgRomImage(s.h, 1, ok.data(), 8));
}

// Programs channel 4098 under one state path. Fresh racks then show the ROM survives when the path
// comes from the environment variable or from the [rack] state key, but not when neither gives
// one.
TEST(Sources, ProgrammedRomsPersistInTheStateFile) {
  std::string state = temp_path("rom.state");
  // Removes any file left from an earlier run so the first rack starts from defaults.
  std::remove(state.c_str());
  std::vector<int32_t> img = image(0x7720a1ee, 0x20250102, 64);
  {
    RackConfig rack("", state);
    Session s;
    // The inner scope closes the session and unsets the variables before the next rack reads the
    // file.
    ASSERT_EQ(0, qda7720_srcProgRomImage(s.h, 4098, img.data(), static_cast<int32_t>(img.size())));
  }
  {
    RackConfig rack("", state);  // a fresh rack reads the state file
    Session s;
    EXPECT_EQ(static_cast<int32_t>(0x7720a1ee), rev(s.h, 4098).rom_id);
    EXPECT_EQ(0x20250102, rev(s.h, 4098).rom_date);
    // Only the programmed board changes; 4097 keeps its default id.
    EXPECT_EQ(static_cast<int32_t>(0x7720a101), rev(s.h, 4097).rom_id);
  }
  {
    RackConfig rack("[rack]\nstate = " + state + "\n");  // named by the configuration
    Session s;
    EXPECT_EQ(static_cast<int32_t>(0x7720a1ee), rev(s.h, 4098).rom_id);
  }
  {
    RackConfig rack("");  // without a state file the boards start from their defaults
    Session s;
    EXPECT_EQ(static_cast<int32_t>(0x7720a101), rev(s.h, 4098).rom_id);
  }
  std::remove(state.c_str());
}

TEST(Sources, AStateFileOfAnotherRackSetsTheBoardsThisRackHas) {
  // Boards the rack no longer has (module 7 is gone) are skipped; those it
  // has, named after them, still take their programmed ROMs.
  std::string state = temp_path("older.state");
  {
    // Written directly, without a session, in the same section syntax the rack configuration uses.
    std::FILE *f = std::fopen(state.c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fputs(
        "[source 7.1]\nrom_id = 0x11111111\nrom_date = 0x20200101\n\n"
        "[source 8.2]\nrom_id = 0x7720a1bb\nrom_date = 0x20250505\n",
        f);
    std::fclose(f);
  }
  {
    RackConfig rack("", state);
    Session s;
    // Init must succeed despite the section for module 7.
    ASSERT_EQ(0, s.status) << message(s.status);
    EXPECT_EQ(static_cast<int32_t>(0x7720a1bb), rev(s.h, 4098).rom_id);
    EXPECT_EQ(0x20250505, rev(s.h, 4098).rom_date);
    EXPECT_EQ(static_cast<int32_t>(0x7720a101), rev(s.h, 4097).rom_id);
  }
  // A state file holds programmed ROMs only: anything else is refused.
  {
    std::FILE *f = std::fopen(state.c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fputs("[module 8]\ninputs = 4\n", f);
    std::fclose(f);
  }
  {
    RackConfig rack("", state);
    qda_session_t h = 9;
    // Init itself fails with kConfig, and the status text then names the refused section.
    EXPECT_EQ(kConfig, qda7720_init("VXI0::8::INSTR", 1, 1, &h));
    EXPECT_NE(std::string::npos, message(kConfig).find("unknown section [module 8]")) << message(kConfig);
  }
  std::remove(state.c_str());
}

TEST(Sources, HardwareConfigurationRecordsCarryTheSourceCount) {
  RackConfig rack("[module 8]\nsources = 7\n[module 9]\nsources = 0\ninputs = 8\n");
  Session s;
  int32_t las[] = {8, 9};
  // Two records plus one guard word, all preset to -5, so a write past the second record shows up.
  std::vector<int32_t> rec(2 * QDA_HWCONFIG_WORDS + 1, -5);
  ASSERT_EQ(0, qda7720_getHWConfig(s.h, 2, las, rec.data()));
  EXPECT_EQ(7, rec[QDA_HWCONFIG_SOURCE_COUNT]);
  EXPECT_EQ(0, rec[QDA_HWCONFIG_WORDS + QDA_HWCONFIG_SOURCE_COUNT]);
  EXPECT_EQ(8, rec[0]);
  EXPECT_EQ(513, rec[1]);
  EXPECT_EQ(8, rec[QDA_HWCONFIG_WORDS + 3]);
  EXPECT_EQ(4097, rec[18]);
  EXPECT_EQ(0, rec[QDA_HWCONFIG_WORDS + 18]) << "module 9 is not in the session";
  EXPECT_EQ(-5, rec.back());
  // Sums the first QDA_HWCONFIG_WORDS - 1 words with unsigned wraparound, and the test expects
  // that sum in word 26.
  uint32_t sum = 0;
  for (int k = 0; k < QDA_HWCONFIG_WORDS - 1; ++k) sum += static_cast<uint32_t>(rec[static_cast<size_t>(k)]);
  EXPECT_EQ(static_cast<int32_t>(sum), rec[26]);
  int32_t missing[] = {10};
  // Module 10 is not in the configuration and yields err(21).
  EXPECT_EQ(err(21), qda7720_getHWConfig(s.h, 1, missing, rec.data()));
  EXPECT_EQ(kNegativeCount, qda7720_getHWConfig(s.h, -1, las, rec.data()));
}

TEST(Sources, ArbitraryBuffersPlayThroughTheLoopback) {
  RackConfig rack("");
  Session s;
  std::vector<int32_t> words(64);
  // Even indices hold -0x40000000 and odd ones 0x40000000, given as -0.5 and +0.5, so the
  // loopback's first sample should read -0.5.
  for (size_t i = 0; i < words.size(); ++i) words[i] = i % 2 ? 0x40000000 : -0x40000000;  // +-0.5
  ASSERT_EQ(0, qda7720_setSourceMode(s.h, 4097, 511));
  ASSERT_EQ(0, qda7720_setActive(s.h, 4097, 420));
  int32_t under = 0;
  // Checked before any write, while the buffer is still empty.
  ASSERT_EQ(0, qda7720_checkSrcUnderrun(s.h, 4097, &under));
  EXPECT_EQ(1, under) << "an empty buffer underruns";
  ASSERT_EQ(0, qda7720_writeSrcBufferData(s.h, 4097, words.data(), 64, 1));
  int32_t st1, st2, st3, st4;
  ASSERT_EQ(0, qda7720_getSrcArbStates(s.h, 4097, &st1, &st2, &st3, &st4));
  // st2 counts the 64 loaded words and st3 gives 1024, the buffer size that the 2000-word write
  // below exceeds.
  EXPECT_EQ(64, st2);
  EXPECT_EQ(1024, st3);
  ASSERT_EQ(0, qda7720_setRange(s.h, 1, 0.0));
  // Sample for sample (the words alternate at half the sample rate, which
  // the anti-alias filters would remove).
  ASSERT_EQ(0, qda7720_setAntiAliasAnalog(s.h, 1, 0));
  ASSERT_EQ(0, qda7720_setAntiAliasDigital(s.h, 1, 0));
  ASSERT_EQ(0, qda7720_initMeasure(s.h, 1));
  std::vector<double> d(1024);
  int32_t n;
  ASSERT_EQ(0, qda7720_readFloat64Data(s.h, 1, 0, d.data(), 1024, &n, 1));
  EXPECT_NEAR(-0.5, d[0], 1e-3);
  EXPECT_NEAR(0.5, d[1], 1e-3);
  EXPECT_EQ(kOutOfRange, qda7720_writeSrcBufferData(s.h, 4097, words.data(), 2000, 1));
  // srcRxfr reads the board's identification back into the caller's words.
  int32_t ident[4] = {7, 7, 7, 7};
  // Count 3 with mode 13: word 0 gets the ROM id and word 2 the hardware id, while word 3 keeps
  // its 7.
  ASSERT_EQ(0, qda7720_srcRxfr(s.h, 4097, 3, ident, 13));
  EXPECT_EQ(static_cast<int32_t>(0x7720a101), ident[0]);
  EXPECT_EQ(0x5a01, ident[2]);
  EXPECT_EQ(7, ident[3]);
}

// Source 4098 is first filled to 1000 of its 1024 words, so a group write is accepted only when
// every member has room.
TEST(Sources, WordsForAGroupGoToEverySourceOrToNone) {
  RackConfig rack("");
  Session s;
  int32_t g = make_group(s.h, {4097, 4098});
  std::vector<int32_t> words(1000, 0x100);
  ASSERT_EQ(0, qda7720_writeSrcBufferData(s.h, 4098, words.data(), 1000, 1));  // 24 words of room left
  auto loaded = [&](int32_t channel) {
    int32_t st1 = 0, n = -1, st3 = 0, st4 = 0;
    EXPECT_EQ(0, qda7720_getSrcArbStates(s.h, channel, &st1, &n, &st3, &st4));
    return n;
  };
  // Trace: 100 words fit 4097's empty buffer but not the 24 left in 4098, so neither loads. Then
  // 24 fill 4098 to 1024 and give 4097 24. Then 1 more overflows 4098, and both stay as they were.
  struct Case {
    int32_t count;
    qda_status_t want;
    int32_t loaded_4097, loaded_4098;
  } cases[] = {
      {100, kOutOfRange, 0, 1000},  // fits source 1, not source 2: neither takes it
      {24, 0, 24, 1024},
      {1, kOutOfRange, 24, 1024},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.want, qda7720_srcRxfr(s.h, g, c.count, words.data(), 1)) << c.count;
    EXPECT_EQ(c.loaded_4097, loaded(4097)) << c.count;
    EXPECT_EQ(c.loaded_4098, loaded(4098)) << c.count;
  }
  // The detail comes from the last case and names the member that lacked room.
  EXPECT_EQ("srcRxfr: 1 words do not fit the 1024-word buffer of channel 4098 (1024 loaded)", details(s.h));
}

TEST(Sources, AStateFileThatCannotBeReplacedLeavesNoTemporaryFile) {
  // A directory where the state file should be: the new state is written
  // beside it but cannot take its place.
  std::string state = temp_path("replace.state");
  RackConfig rack("", state);
  Session s;
  // Created only after init, so only the later save meets the directory.
  ASSERT_EQ(0, mkdir(state.c_str(), 0700));
  std::vector<int32_t> img = image(0x7720a1cc, 0x20250404, 16);
  EXPECT_EQ(kStateFile, qda7720_srcProgRomImage(s.h, 4097, img.data(), static_cast<int32_t>(img.size())));
  EXPECT_NE(std::string::npos, details(s.h).find("cannot replace")) << details(s.h);
  // The save writes state + ".tmp" first, and after the failure that file must be gone.
  std::FILE *tmp = std::fopen((state + ".tmp").c_str(), "r");
  EXPECT_EQ(nullptr, tmp) << "a failed save leaves " << state << ".tmp behind";
  if (tmp) std::fclose(tmp);
  // Both removals run even when a check failed, so a later run starts clean.
  std::remove((state + ".tmp").c_str());
  rmdir(state.c_str());
}

TEST(Sources, AStateFileThatCannotBeWrittenLeavesTheRomAsItWas) {
  // The path lies inside a directory that does not exist, so the save cannot create its file.
  RackConfig rack("", temp_path("no-such-directory") + "/rom.state");
  Session s;
  std::vector<int32_t> img = image(0x7720a1dd, 0x20250303, 16);
  EXPECT_EQ(kStateFile, qda7720_srcProgRomImage(s.h, 4097, img.data(), static_cast<int32_t>(img.size())));
  Rev after = rev(s.h, 4097);
  // The ROM keeps its defaults: a failed save fails the whole programming call.
  EXPECT_EQ(static_cast<int32_t>(0x7720a101), after.rom_id) << "the board still reports its old firmware";
  EXPECT_EQ(0x19990315, after.rom_date);
  EXPECT_NE(std::string::npos, details(s.h).find("cannot write")) << details(s.h);
}
