/* Holding off the interrupt and hang-up signals while a source ROM is being
 * programmed: an interrupted programming cycle corrupts the ROM. A signal that
 * arrives meanwhile takes effect when the hold is released.
 */
#ifndef ROMPROG_INTERRUPT_HOLD_H
#define ROMPROG_INTERRUPT_HOLD_H

#include <cstdio>

#if defined(_WIN32)
#else
#include <csignal>
#endif

class interrupt_hold {
public:
    /* Holds off SIGINT and SIGHUP (Ctrl-C and Ctrl-Break on Windows). */
    interrupt_hold();
    /* Releases the hold. When a held-off signal is waiting, the streams are
     * flushed first, so everything printed so far is kept when the signal
     * then ends the process. */
    void release(FILE *out, FILE *err);
    ~interrupt_hold();

    interrupt_hold(const interrupt_hold &) = delete;
    interrupt_hold &operator=(const interrupt_hold &) = delete;

private:
    bool held_ = false;
#if !defined(_WIN32)
    sigset_t previous_;
#endif
};

#endif
