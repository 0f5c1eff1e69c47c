// Reading a firmware image: byte order, opening, and what reaches the driver.
#include "image.h"

#include "fake_driver.h"
#include "support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// swap_bytes

struct swap_case {
  std::string bytes;
  int unit;
  std::string converted;
};

class SwapBytes : public testing::TestWithParam<swap_case> {};

TEST_P(SwapBytes, ConvertsWholeGroupsOnly) {
  std::string buffer = GetParam().bytes;
  EXPECT_EQ(swap_bytes(buffer.data(), static_cast<unsigned>(buffer.size()), GetParam().unit), 0);
  EXPECT_EQ(buffer, GetParam().converted);
}

INSTANTIATE_TEST_SUITE_P(Units, SwapBytes,
                         testing::Values(swap_case{"abcdefgh", 4, "dcbahgfe"},
                                         // Bytes after the last whole group stay in order.
                                         swap_case{"abcdefghij", 4, "dcbahgfeij"}, swap_case{"abc", 4, "abc"},
                                         swap_case{"abcdefg", 2, "badcfeg"},
                                         swap_case{"abcdefgh", 3, "abcdefgh"},
                                         swap_case{"abcdefgh", 0, "abcdefgh"}, swap_case{"", 4, ""}));

// A swapped buffer seen as host words holds each file word's value.
TEST(SwapBytesWords, FileWordsBecomeHostWords) {
  std::string bytes = image_bytes({0x11223344, 0xa0b0c0d0});
  swap_bytes(bytes.data(), 8, 4);
  uint32_t words[2];
  std::memcpy(words, bytes.data(), 8);
  EXPECT_EQ(words[0], 0x11223344u);
  EXPECT_EQ(words[1], 0xa0b0c0d0u);
}

// ---------------------------------------------------------------------------
// ka7720_open_file

class OpenFile : public testing::Test {
 protected:
  void SetUp() override { out_ = std::tmpfile(); }
  void TearDown() override {
    if (fd_ >= 0) close(fd_);
    std::fclose(out_);
  }
  std::string printed() {
    std::fflush(out_);
    std::rewind(out_);
    std::string text;
    int ch;
    while ((ch = std::fgetc(out_)) != EOF) text += static_cast<char>(ch);
    return text;
  }
  FILE *out_ = nullptr;
  int fd_ = -1;
  int32_t size_ = -5;
};

TEST_F(OpenFile, MeasuresAndRewinds) {
  const std::string path = write_file("open_ok", "0123456789");
  ASSERT_EQ(ka7720_open_file(path.c_str(), &fd_, &size_, out_), 0);
  EXPECT_EQ(size_, 10);
  char first[4];
  ASSERT_EQ(read(fd_, first, 4), 4);
  EXPECT_EQ(std::string(first, 4), "0123");
  EXPECT_EQ(printed(), "");
}

TEST_F(OpenFile, MissingFilePrintsItsNameWithoutLineEnd) {
  const std::string path = scratch_path("no_such_file");
  unlink(path.c_str());
  EXPECT_EQ(ka7720_open_file(path.c_str(), &fd_, &size_, out_), -1);
  EXPECT_EQ(printed(), "failed opening file " + path);
}

TEST_F(OpenFile, EmptyFileFailsSilently) {
  const std::string path = write_file("open_empty", "");
  EXPECT_EQ(ka7720_open_file(path.c_str(), &fd_, &size_, out_), -1);
  EXPECT_EQ(printed(), "");
}

// A path that names no regular file is refused like one that cannot be
// opened, at once: a FIFO without a writer would otherwise block the open
// (the alarm ends a test that hangs), a directory or a device would be read
// as a file.
struct not_regular_case {
  const char *name;
  std::function<std::string()> make;  // returns the path
};

void PrintTo(const not_regular_case &c, std::ostream *os) { *os << c.name; }

class OpenNotRegular : public OpenFile, public testing::WithParamInterface<not_regular_case> {};

TEST_P(OpenNotRegular, IsRefusedAsNotOpenedWithoutWaiting) {
  const std::string path = GetParam().make();
#if !defined(_WIN32)
  alarm(10);  // a blocking open ends the test instead of hanging it
#endif
  const int rc = ka7720_open_file(path.c_str(), &fd_, &size_, out_);
#if !defined(_WIN32)
  alarm(0);
#endif
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(printed(), "failed opening file " + path);
}

INSTANTIATE_TEST_SUITE_P(Paths, OpenNotRegular,
                         testing::Values(
#if !defined(_WIN32)
                             not_regular_case{"fifo",
                                              [] {
                                                const std::string path = scratch_path("image_fifo");
                                                unlink(path.c_str());
                                                mkfifo(path.c_str(), 0600);
                                                return path;
                                              }},
                             not_regular_case{"character_device", [] { return std::string("/dev/zero"); }},
#else
        not_regular_case{"console_device", [] { return std::string("NUL"); }},
#endif
                             not_regular_case{"directory",
                                              [] {
                                                const std::string path = scratch_path("image_dir");
                                                std::filesystem::create_directory(path);
                                                return path;
                                              }}),
                         [](const testing::TestParamInfo<not_regular_case> &info) {
                           return info.param.name;
                         });

// ---------------------------------------------------------------------------
// Loading through the driver's id query. The fake reads back every word it
// is handed, so a buffer shorter than the word count is caught by the
// sanitizer run of these tests (test.sh), not by the comparisons alone.

struct load_case {
  const char *name;
  std::string bytes;
  int32_t word_count;
  std::vector<qda_int32_t> words;  // what srcGetFwrev received
};

void PrintTo(const load_case &c, std::ostream *os) { *os << c.name; }

class LoadImage : public testing::TestWithParam<load_case> {
 protected:
  void SetUp() override { fake.reset(); }
};

const qda_int32_t magic = fake_image_magic;

TEST_P(LoadImage, HandsWholeHostOrderWordsToTheDriver) {
  const load_case &c = GetParam();
  const std::string path = write_file(std::string("load_") + c.name, c.bytes);
  FILE *out = std::tmpfile();
  FILE *err = std::tmpfile();
  firmware_image image;
  const auto rc = load_firmware_image(fake.session, path.c_str(), image, out, err);
  std::fclose(out);
  std::fclose(err);

  EXPECT_FALSE(rc.has_value());
  EXPECT_EQ(image.file_size, static_cast<int32_t>(c.bytes.size()));
  EXPECT_EQ(image.word_count, c.word_count);
  EXPECT_EQ(fake.calls, std::vector<std::string>{"srcGetFwrev 4660 " + std::to_string(c.word_count)});
  EXPECT_EQ(fake.fwrev_words, c.words);
  EXPECT_EQ(image.id, c.words[1]);
  EXPECT_EQ(image.date, c.words[2]);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, LoadImage,
    testing::Values(load_case{"whole_words",
                              image_bytes({0x51445257, 0x7720b200, 0x20240601, 0xcafef00d}),
                              4,
                              {magic, 0x7720b200, 0x20240601, static_cast<qda_int32_t>(0xcafef00d)}},
                    // 10 bytes: three words, the first two converted; the last two bytes
                    // stay in file order and the missing two are 0.
                    load_case{"ten_bytes",
                              image_bytes({0x51445257, 0x7720b200}) + "\x12\x34",
                              3,
                              {magic, 0x7720b200, 0x00003412}},
                    load_case{"thirteen_bytes",
                              image_bytes({0x51445257, 0x7720b200, 0x20240601}) + "\xab",
                              4,
                              {magic, 0x7720b200, 0x20240601, 0x000000ab}}));

// Failures: each ends the run with its message and exit status.
struct load_failure_case {
  const char *name;
  std::string bytes;  // null-named file below when missing
  bool missing;
  std::string out;  // "{path}" stands for the file name
  std::string err;
  int status;
  bool driver_asked;
};

void PrintTo(const load_failure_case &c, std::ostream *os) { *os << c.name; }

class LoadImageFailure : public testing::TestWithParam<load_failure_case> {
 protected:
  void SetUp() override { fake.reset(); }
};

TEST_P(LoadImageFailure, ReportsAndEnds) {
  const load_failure_case &c = GetParam();
  std::string path = scratch_path(std::string("load_") + c.name);
  if (c.missing)
    unlink(path.c_str());
  else
    path = write_file(std::string("load_") + c.name, c.bytes);

  FILE *out = std::tmpfile();
  FILE *err = std::tmpfile();
  firmware_image image;
  const auto rc = load_firmware_image(fake.session, path.c_str(), image, out, err);
  auto text_of = [](FILE *f) {
    std::fflush(f);
    std::rewind(f);
    std::string t;
    int ch;
    while ((ch = std::fgetc(f)) != EOF) t += static_cast<char>(ch);
    std::fclose(f);
    return t;
  };
  std::string expected_out = c.out;
  if (const auto at = expected_out.find("{path}"); at != std::string::npos) expected_out.replace(at, 6, path);

  EXPECT_EQ(text_of(out), expected_out);
  EXPECT_EQ(text_of(err), c.err);
  ASSERT_TRUE(rc.has_value());
  EXPECT_EQ(*rc, c.status);
  EXPECT_EQ(!fake.calls_of("srcGetFwrev").empty(), c.driver_asked);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadImageFailure,
    testing::Values(
        load_failure_case{"missing", "", true,
                          "failed opening file {path}Error: ka7720_open_file(file_name, &file_des, "
                          "&file_size) returned -1\n",
                          "", -1, false},
        load_failure_case{"empty", "", false,
                          "Error: ka7720_open_file(file_name, &file_des, &file_size) returned -1\n", "", -1,
                          false},
        // The fake refuses an image without its magic word; the id and date
        // shown are what the call left.
        load_failure_case{"invalid", image_bytes({1, 2, 3, 4}), false,
                          "\nNew source firmware file = \n    {path}\n",
                          "Firmware file id: bad, date: dead\n"
                          "Error: da7720_src_get_fwrev returned -1074001918\n",
                          fake_invalid_image, true}));

TEST(LoadImageStatus, PositiveIdQueryStatusCountsAsSuccess) {
  fake.reset();
  fake.fwrev_status = 3;
  const std::string path = valid_image_file("warning", 0x1234, 0x5678);
  FILE *out = std::tmpfile();
  FILE *err = std::tmpfile();
  firmware_image image;
  EXPECT_FALSE(load_firmware_image(fake.session, path.c_str(), image, out, err).has_value());
  EXPECT_EQ(image.id, 0x1234);
  EXPECT_EQ(image.date, 0x5678);
  std::fclose(out);
  std::fclose(err);
}

}  // namespace
