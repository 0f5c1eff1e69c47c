#include "romprog.h"

#if !defined(_WIN32)
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

/* A standard stream the caller closed (romprog >&-) must not be taken over
 * by the next file opened: the image or a driver file would receive the
 * report, or answer the prompts. Each closed one is reserved with /dev/null
 * opened read-only, so that writes to it fail as they did and reads end at
 * once. */
static void reserve_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    const int reserved = open("/dev/null", O_RDONLY);
    if (reserved >= 0 && reserved != fd) {
      dup2(reserved, fd);
      close(reserved);
    }
  }
}
#endif

int main(int argc, char **argv) {
#if !defined(_WIN32)
  reserve_standard_descriptors();
  /* A reader that went away is a write error romprog reports and acts on
     * (nothing more is programmed), not a silent end of the process. */
  std::signal(SIGPIPE, SIG_IGN);
#endif
  return process_exit_status(romprog_main(argc, argv, romprog_streams{stdin, stdout, stderr}));
}
