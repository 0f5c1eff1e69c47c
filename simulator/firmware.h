// Source firmware images.
//
// An image is a sequence of 32-bit words, stored most significant byte first
// in a file; the driver is handed them as native words. Layout:
//
//   word 0  magic      0x51535243 ("QSRC")
//   word 1  firmware id (what the board reports as its ROM id)
//   word 2  firmware date, BCD 0xYYYYMMDD (the board's ROM date)
//   word 3  payload length n, in words (0 .. kMaxPayloadWords)
//   word 4  checksum: the bitwise complement of the 32-bit sum of words 0..3
//           and of every payload word
//   word 5 .. 5+n-1  payload
//
// An image is valid when it has at least the 5 header words, the magic word,
// exactly 5 + n words in all, and its checksum.
#ifndef QDA_SIM_FIRMWARE_H
#define QDA_SIM_FIRMWARE_H

#include <cstdint>
#include <string>
#include <vector>

namespace fw {

constexpr uint32_t kMagic = 0x51535243u;
constexpr int kHeaderWords = 5;
constexpr uint32_t kMaxPayloadWords = 1u << 18;  // a 1 MiB flash ROM

enum class Check { Ok, TooShort, BadMagic, BadLength, BadChecksum };

uint32_t checksum(const uint32_t *words, size_t count);  // over all but word 4
Check check(const uint32_t *words, long count, uint32_t *id, uint32_t *date);
const char *check_text(Check c);

// A valid image with a deterministic payload of n words.
std::vector<uint32_t> build(uint32_t id, uint32_t date, uint32_t n);

enum class Corrupt { None, Magic, Checksum, Length, Truncate };
// Spoils a valid image the given way (Truncate drops the last word, or the
// checksum word when there is no payload).
void corrupt(std::vector<uint32_t> &image, Corrupt how);

// Writes the words most significant byte first.
bool write_file(const std::string &path, const std::vector<uint32_t> &words);

}  // namespace fw

#endif
