/* Holding off the interrupt and hang-up signals while a source ROM is being
 * programmed: an interrupted programming cycle corrupts the ROM. A signal that
 * arrives meanwhile, in whichever thread of the process, is only noted; it
 * takes effect when the hold is released and ends the run there.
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
    /* Releases the hold. When a signal arrived meanwhile, the streams are
     * flushed, so everything printed so far is kept, and the signal then
     * takes effect with the action it had before the hold: by default it
     * ends the process, and if a handler of its own lets the process go on,
     * the run ends all the same. */
    void release(FILE *out, FILE *err);
    ~interrupt_hold();

    interrupt_hold(const interrupt_hold &) = delete;
    interrupt_hold &operator=(const interrupt_hold &) = delete;

private:
    bool held_ = false;
#if !defined(_WIN32)
    struct sigaction previous_[2];
    bool diverted_[2] = {false, false};
#endif
};

#endif
