/* Source firmware image loading.
 *
 * An image file is a flat sequence of 32-bit words, each stored most
 * significant byte first. romprog knows nothing of its structure: it reads the
 * words into host order and lets the driver tell the image's id and date.
 */
#ifndef ROMPROG_IMAGE_H
#define ROMPROG_IMAGE_H

#include "qda7720.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

/* Opens `file_name` for reading as raw bytes and measures it. Returns 0 with
 * the file open and positioned at its start, or -1: the file cannot be opened
 * or is not a regular file (a FIFO, a device or a directory is refused at
 * once, without waiting for a writer) ("failed opening file <name>" on `out`,
 * without a line end, so the next message continues the line), is empty,
 * cannot be measured or rewound, or is too long for a 32-bit size (no message
 * for these). */
int ka7720_open_file(const char *file_name, int *file_des, int32_t *file_size, FILE *out = stdout);

/* Converts `buffer` in place: unit 4 reverses each whole group of 4 bytes,
 * unit 2 exchanges each whole pair; bytes after the last whole group, and any
 * other unit, are left unchanged. Returns 0. */
int swap_bytes(void *buffer, unsigned length, int unit);

struct free_deleter {
  void operator()(void *p) const { std::free(p); }
};

/* A loaded image: what the programming loop hands to the driver. */
struct firmware_image {
  int file_des = -1;
  int32_t file_size = 0;
  /* Words in the file, the last one counted even when the file fills it
     * only in part. */
  int32_t word_count = 0;
  /* word_count whole words: the bytes a short file does not fill are 0, so
     * the driver never reads outside the buffer. */
  std::unique_ptr<qda_int32_t[], free_deleter> words;
  qda_int32_t id = 0;
  qda_int32_t date = 0;

  firmware_image() = default;
  firmware_image(const firmware_image &) = delete;
  firmware_image &operator=(const firmware_image &) = delete;
  ~firmware_image();
};

/* Reads the image file into `image`, converts its words to host order and
 * asks the driver for the image's id and date. Returns nothing when the image
 * is ready; otherwise the failure has been reported on `out` or `err` and the
 * result is the exit status that ends the run. */
std::optional<int> load_firmware_image(qda_session_t session, const char *file_name, firmware_image &image,
                                       FILE *out, FILE *err);

#endif
