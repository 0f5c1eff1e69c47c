/* Holding off the signals that would end the process while a source ROM is
 * being programmed: an interrupted programming cycle leaves the flash half
 * written. A signal that arrives meanwhile, in whichever thread of the
 * process, is only noted; when the driver call has returned, romprog reports
 * the channel (its result, read-back and report line) and then ends with
 * 128 + the signal's number, offering no further channel.
 *
 * Held: SIGINT, SIGHUP, SIGTERM, SIGQUIT and SIGPIPE; a signal the caller has
 * set to be ignored stays ignored. SIGKILL (and SIGSTOP) cannot be caught,
 * blocked or ignored by any process: kill -9 during programming still ends
 * romprog at once and may leave the ROM half written.
 *
 * Windows: Ctrl-C is noted as SIGINT (2, status 130) and Ctrl-Break as
 * SIGBREAK (21, status 149). A console close, logoff or shutdown is noted as
 * SIGTERM (15, status 143); the system ends the process a few seconds after
 * such an event whatever it does, so the handler only keeps the process alive
 * for that grace period, in which the call normally returns and romprog
 * reports the channel and ends by itself.
 */
#ifndef ROMPROG_INTERRUPT_HOLD_H
#define ROMPROG_INTERRUPT_HOLD_H

#if !defined(_WIN32)
#include <csignal>
#endif

class interrupt_hold {
 public:
  interrupt_hold();
  /* Releases the hold: the signals get back the actions they had before.
     * Returns the number of the first held signal that arrived meanwhile, or
     * 0. Only the first call releases; later calls return 0. */
  int release();
  ~interrupt_hold();

  interrupt_hold(const interrupt_hold &) = delete;
  interrupt_hold &operator=(const interrupt_hold &) = delete;

  /* The signals held off, in the order of their actions below. */
  static constexpr int signal_count =
#if defined(_WIN32)
      0;
#else
      5;
#endif

 private:
  bool held_ = false;
#if !defined(_WIN32)
  struct sigaction previous_[signal_count];
  bool diverted_[signal_count] = {};
#endif
};

/* The signals an interrupt_hold holds off (POSIX; empty on Windows). */
const int *held_signal_list();

#endif
