// libFuzzer harness of romprog's image loader and answer reader: each input
// is a module (how many source boards, which driver calls fail), a mode, the
// answers typed and the image file's bytes. romprog runs against the scripted driver of its unit
// tests, which reads every word it is handed.
//
// After every run:
//   - the words the driver was given for the image are the file's words in
//     host order, (size + 3) / 4 of them, the bytes a short last word lacks
//     being 0 and its bytes in file order;
//   - every programmed image is those same words;
//   - no more channels were programmed than answers beginning with 'y' were
//     read, and none in check mode;
//   - the exit status is one romprog documents.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "fake_driver.h"
#include "get_option.h"
#include "romprog.h"

namespace {

std::string g_image_path;

[[noreturn]] void finding(const char *what) {
  std::fprintf(stderr, "FINDING: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

/* The words romprog must hand to the driver for these file bytes. */
std::vector<qda_int32_t> expected_words(const std::string &bytes) {
  std::vector<qda_int32_t> words((bytes.size() + 3) / 4, 0);
  unsigned char *w = reinterpret_cast<unsigned char *>(words.data());
  for (size_t i = 0; i < bytes.size(); ++i) w[i] = static_cast<unsigned char>(bytes[i]);
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    const uint32_t v = (uint32_t{static_cast<unsigned char>(bytes[i])} << 24) |
                       (uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 16) |
                       (uint32_t{static_cast<unsigned char>(bytes[i + 2])} << 8) |
                       uint32_t{static_cast<unsigned char>(bytes[i + 3])};
    words[i / 4] = static_cast<qda_int32_t>(v);
  }
  return words;
}

/* How many answers beginning with 'y' romprog can have read: it reads pieces
 * of at most 9 characters up to a line end. */
int y_answers(const std::string &input) {
  int n = 0;
  size_t at = 0;
  while (at < input.size()) {
    if (input[at] == 'y') ++n;
    size_t end = at;
    while (end < input.size() && end - at < 9)
      if (input[end++] == '\n') break;
    at = end;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  g_image_path = "/tmp/romprog_fuzz_image_" + std::to_string(getpid()) + ".bin";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzedDataProvider in(data, size);
  fake.reset();
  fake.sources = in.ConsumeIntegralInRange<qda_int32_t>(-1, 7);
  /* Sometimes a driver that fails along the way: a programming call, a
     * board reading, a board that keeps its old ROM, a warning status for
     * the image id. */
  const qda_status_t fault = -1074003950;
  if (in.ConsumeIntegralInRange<int>(0, 3) == 0)
    fake.prog_rom = {in.ConsumeIntegralInRange<int>(1, 3), fault};
  if (in.ConsumeIntegralInRange<int>(0, 3) == 0) fake.get_rev = {in.ConsumeIntegralInRange<int>(1, 6), fault};
  fake.prog_silently_fails = in.ConsumeIntegralInRange<int>(0, 7) == 0;
  fake.fwrev_status = in.ConsumeIntegralInRange<int>(0, 7) == 0 ? 1 : 0;
  const bool program = in.ConsumeBool();
  const bool valid_header = in.ConsumeBool();
  const std::string answers = in.ConsumeRandomLengthString(200);
  std::string bytes = in.ConsumeRemainingBytesAsString();
  if (valid_header) {
    /* Most images the fake accepts begin with its magic word. */
    const char magic[4] = {static_cast<char>(fake_image_magic >> 24),
                           static_cast<char>(fake_image_magic >> 16),
                           static_cast<char>(fake_image_magic >> 8), static_cast<char>(fake_image_magic)};
    bytes.insert(0, magic, 4);
  }

  FILE *image = std::fopen(g_image_path.c_str(), "wb");
  if (image == nullptr) finding("cannot write the image file");
  std::fwrite(bytes.data(), 1, bytes.size(), image);
  std::fclose(image);

  FILE *answer_stream = fmemopen(const_cast<char *>(answers.data()), answers.size(), "r");
  if (answers.empty()) answer_stream = std::fopen("/dev/null", "r");
  FILE *out = std::fopen("/dev/null", "w");
  FILE *err = std::fopen("/dev/null", "w");
  if (answer_stream == nullptr || out == nullptr || err == nullptr) finding("cannot open the streams");

  std::vector<std::string> storage = {"romprog", "-f", g_image_path};
  if (program) storage.push_back("-P");
  std::vector<char *> argv;
  for (std::string &s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  option_index = 0;
  option_argument = nullptr;
  const int status =
      romprog_main(static_cast<int>(storage.size()), argv.data(), romprog_streams{answer_stream, out, err});
  std::fclose(answer_stream);
  std::fclose(out);
  std::fclose(err);

  if (!bytes.empty() && !fake.calls_of("srcGetFwrev").empty() && fake.fwrev_words != expected_words(bytes))
    finding("the driver was not given the file's words in host order");
  for (const auto &words : fake.programmed)
    if (words != fake.fwrev_words) finding("a channel was programmed with other words than the image's");
  const int programmed = static_cast<int>(fake.programmed.size());
  if (!program && programmed != 0) finding("check mode programmed a channel");
  if (programmed > y_answers(answers)) finding("more channels programmed than answered y");
  if (status != 0 && status != 2 && status != -1 && status != fake_invalid_image)
    finding("an exit status romprog does not document");

  /* The scripted driver's record is emptied, so that the leak check after
     * each input sees nothing left over from it. */
  fake.reset();
  std::vector<fake_board>().swap(fake.boards);
  return 0;
}
