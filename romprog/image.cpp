#include "image.h"

#include "output.h"

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#if defined(_WIN32)
#include <io.h>
#define romprog_open _open
#define romprog_lseek _lseek
#define romprog_read _read
#define romprog_close _close
#define romprog_fstat _fstat
typedef struct _stat romprog_stat_t;
#define ROMPROG_IS_REGULAR(mode) (((mode)&_S_IFMT) == _S_IFREG)
#else
#include <unistd.h>
#define romprog_open open
#define romprog_lseek lseek
#define romprog_read read
#define romprog_close close
#define romprog_fstat fstat
typedef struct stat romprog_stat_t;
#define ROMPROG_IS_REGULAR(mode) S_ISREG(mode)
#endif

#ifndef O_BINARY
#define O_BINARY 0
#endif
/* Opening a FIFO without a writer, or some devices, waits for the other side
 * unless the open is non-blocking; a regular file does not care. */
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif

namespace {

/* Opens the file for reading without waiting and keeps it only when it is a
 * regular file: a FIFO, a device or a directory is no image and could block
 * the reads or never end. Returns the descriptor, or -1. */
int open_regular_file(const char *file_name) {
  const int fd = romprog_open(file_name, O_RDONLY | O_BINARY | O_NONBLOCK);
  if (fd < 0) return -1;
  romprog_stat_t st;
  if (romprog_fstat(fd, &st) != 0 || !ROMPROG_IS_REGULAR(st.st_mode)) {
    romprog_close(fd);
    return -1;
  }
#if !defined(_WIN32)
  /* Back to ordinary reads; a regular file never blocks them anyway. */
  const int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
#endif
  return fd;
}

}  // namespace

int ka7720_open_file(const char *file_name, int *file_des, int32_t *file_size, FILE *out) {
  *file_des = open_regular_file(file_name);
  if (*file_des < 0) {
    std::fprintf(out, "failed opening file %s", file_name);
    return -1;
  }

  const auto end = romprog_lseek(*file_des, 0, SEEK_END);
  /* The size is a signed 32-bit count and the word count rounds it up by 3:
     * a longer file cannot be described, so it is refused like one that
     * cannot be measured. */
  if (end <= 0 || end > INT32_MAX - 3 || romprog_lseek(*file_des, 0, SEEK_SET) != 0) {
    romprog_close(*file_des);
    *file_des = -1;
    return -1;
  }
  *file_size = static_cast<int32_t>(end);
  return 0;
}

int swap_bytes(void *buffer, unsigned length, int unit) {
  unsigned char *b = static_cast<unsigned char *>(buffer);
  if (unit == 4) {
    for (unsigned i = 0; i + 4 <= length; i += 4) {
      unsigned char t = b[i];
      b[i] = b[i + 3];
      b[i + 3] = t;
      t = b[i + 1];
      b[i + 1] = b[i + 2];
      b[i + 2] = t;
    }
  } else if (unit == 2) {
    for (unsigned i = 0; i + 2 <= length; i += 2) {
      const unsigned char t = b[i];
      b[i] = b[i + 1];
      b[i + 1] = t;
    }
  }
  return 0;
}

firmware_image::~firmware_image() {
  if (file_des >= 0) romprog_close(file_des);
}

std::optional<int> load_firmware_image(qda_session_t session, const char *file_name, firmware_image &image,
                                       FILE *out, FILE *err) {
  const int rc = ka7720_open_file(file_name, &image.file_des, &image.file_size, out);
  if (rc != 0) {
    std::fprintf(out, "Error: %s returned %d\n", "ka7720_open_file(file_name, &file_des, &file_size)", rc);
    return rc;
  }

  image.word_count = (image.file_size + 3) / 4;
  std::fprintf(out, "\nNew source firmware file = \n    %s\n", file_name);

  /* Whole words, zero-filled: the driver is handed word_count words, and a
     * file whose length is not a multiple of 4 fills the last one only in
     * part. */
  image.words.reset(
      static_cast<qda_int32_t *>(std::calloc(static_cast<size_t>(image.word_count), sizeof(qda_int32_t))));
  if (!image.words) {
    print_error(out, err, "malloc failure\n");
    return 2;
  }

  unsigned char *bytes = reinterpret_cast<unsigned char *>(image.words.get());
  int32_t got = 0;
  while (got < image.file_size) {
    const auto n = romprog_read(image.file_des, bytes + got, static_cast<unsigned>(image.file_size - got));
    if (n <= 0) break;
    got += static_cast<int32_t>(n);
  }
  if (got < image.file_size) {
    print_error(out, err, "file read failure\n");
    return 2;
  }

  /* Words are stored most significant byte first; the hosts are
     * little-endian. Bytes of a partly filled last word stay in file order. */
  swap_bytes(bytes, static_cast<unsigned>(image.file_size), 4);

  const qda_status_t status =
      qda7720_srcGetFwrev(session, image.words.get(), &image.id, &image.date, image.word_count);
  if (status < 0) {
    print_error(out, err,
                "Firmware file id: %x, date: %x\n"
                "Error: da7720_src_get_fwrev returned %d\n",
                static_cast<unsigned>(image.id), static_cast<unsigned>(image.date), status);
    return status;
  }
  return std::nullopt;
}
