// Source firmware image format: validation, building and spoiling.
#include "firmware.h"

#include <cstdio>

namespace fw {

// The sum wraps at 32 bits and skips index 4, so the stored checksum never counts toward itself:
// words 1, 2, 3, 4 plus any fifth word sum to 10, giving 0xFFFFFFF5.
uint32_t checksum(const uint32_t *words, size_t count) {
  uint32_t sum = 0;
  for (size_t i = 0; i < count; ++i)
    if (i != 4) sum += words[i];
  return ~sum;
}

Check check(const uint32_t *words, long count, uint32_t *id, uint32_t *date) {
  if (!words || count < kHeaderWords) return Check::TooShort;
  if (words[0] != kMagic) return Check::BadMagic;
  // The id and date are written as soon as the magic word matches, so the caller gets them even
  // when the length or checksum test then fails.
  if (id) *id = words[1];
  if (date) *date = words[2];
  uint32_t n = words[3];
  // A payload length over the limit is refused before the sum, and the image must hold exactly 5 +
  // n words: one more or one less is BadLength.
  if (n > kMaxPayloadWords || static_cast<long>(n) + kHeaderWords != count) return Check::BadLength;
  if (checksum(words, static_cast<size_t>(count)) != words[4]) return Check::BadChecksum;
  return Check::Ok;
}

const char *check_text(Check c) {
  switch (c) {
    case Check::Ok: return "valid";
    case Check::TooShort: return "shorter than the 5-word header";
    case Check::BadMagic: return "bad magic word";
    case Check::BadLength: return "length does not match the header";
    case Check::BadChecksum: return "checksum mismatch";
  }
  return "?";
}

std::vector<uint32_t> build(uint32_t id, uint32_t date, uint32_t n) {
  std::vector<uint32_t> w = {kMagic, id, date, n, 0};
  // Xorshift steps seeded from the id, so the same id and n always give the same payload.
  uint32_t x = id ^ 0x2545F491u;
  for (uint32_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    w.push_back(x);
  }
  w[4] = checksum(w.data(), w.size());
  return w;
}

void corrupt(std::vector<uint32_t> &image, Corrupt how) {
  switch (how) {
    case Corrupt::None: break;
    case Corrupt::Magic: image[0] ^= 0xFF000000u; break;
    case Corrupt::Checksum: image[4] += 1; break;
    // The checksum is redone after the length is raised, so the length is the image's only fault.
    case Corrupt::Length:
      image[3] += 1;
      image[4] = checksum(image.data(), image.size());
      break;
    case Corrupt::Truncate: image.pop_back(); break;
  }
}

bool write_file(const std::string &path, const std::vector<uint32_t> &words) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  for (uint32_t w : words) {
    unsigned char b[4] = {static_cast<unsigned char>(w >> 24), static_cast<unsigned char>(w >> 16),
                          static_cast<unsigned char>(w >> 8), static_cast<unsigned char>(w)};
    // A short write closes the file and returns false, leaving whatever was already written.
    if (std::fwrite(b, 1, 4, f) != 4) {
      std::fclose(f);
      return false;
    }
  }
  return std::fclose(f) == 0;
}

}  // namespace fw
