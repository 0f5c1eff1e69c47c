// mksrcrom: writes a source firmware image.
//
//   mksrcrom [--corrupt=magic|checksum|length|truncate] OUTPUT ID DATE WORDS
//
// ID and DATE are 32-bit numbers (0x... for hexadecimal; DATE is BCD
// 0xYYYYMMDD by convention), WORDS the payload length in words. The image
// is written most significant byte first. --corrupt spoils the image in the
// named way, for tests of the refusal paths.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "firmware.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: mksrcrom [--corrupt=magic|checksum|length|truncate] OUTPUT ID DATE WORDS\n"
               "  ID, DATE  32-bit numbers (0x... hexadecimal), DATE as 0xYYYYMMDD\n"
               "  WORDS     payload length in 32-bit words (0..%u)\n",
               fw::kMaxPayloadWords);
  return 2;
}

bool parse(const char *text, unsigned long long max, unsigned long long *out) {
  errno = 0;
  char *end = nullptr;
  unsigned long long v = std::strtoull(text, &end, 0);
  if (errno || end == text || *end || text[0] == '-' || v > max) return false;
  *out = v;
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  fw::Corrupt how = fw::Corrupt::None;
  int i = 1;
  if (i < argc && std::strncmp(argv[i], "--corrupt=", 10) == 0) {
    std::string what = argv[i] + 10;
    if (what == "magic")
      how = fw::Corrupt::Magic;
    else if (what == "checksum")
      how = fw::Corrupt::Checksum;
    else if (what == "length")
      how = fw::Corrupt::Length;
    else if (what == "truncate")
      how = fw::Corrupt::Truncate;
    else
      return usage();
    ++i;
  }
  if (argc - i != 4) return usage();
  unsigned long long id, date, words;
  if (!parse(argv[i + 1], 0xFFFFFFFFull, &id) || !parse(argv[i + 2], 0xFFFFFFFFull, &date) ||
      !parse(argv[i + 3], fw::kMaxPayloadWords, &words))
    return usage();
  std::vector<uint32_t> image =
      fw::build(static_cast<uint32_t>(id), static_cast<uint32_t>(date), static_cast<uint32_t>(words));
  fw::corrupt(image, how);
  if (!fw::write_file(argv[i], image)) {
    std::fprintf(stderr, "mksrcrom: cannot write %s: %s\n", argv[i], std::strerror(errno));
    return 1;
  }
  return 0;
}
