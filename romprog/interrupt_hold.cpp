#include "interrupt_hold.h"

#if defined(_WIN32)

#include <csignal>
#include <windows.h>

namespace {
/* The event noted while programming, as a signal number; 0 for none. */
volatile LONG noted_signal = 0;
/* How long a close, logoff or shutdown event keeps the process alive: the
 * system ends it soon after anyway. */
const DWORD close_grace_ms = 4500;

#ifndef SIGBREAK
#define SIGBREAK 21
#endif

void note(LONG sig) { InterlockedCompareExchange(&noted_signal, sig, 0); }

BOOL WINAPI note_interrupt(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: note(SIGINT); return TRUE;
    case CTRL_BREAK_EVENT: note(SIGBREAK); return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      /* The process ends when this handler returns. Waiting lets the
         * programming call finish and the main thread report the channel and
         * exit, which ends this thread with the process. */
      note(SIGTERM);
      Sleep(close_grace_ms);
      return FALSE;
    default: return FALSE;
  }
}
}  // namespace

interrupt_hold::interrupt_hold() {
  InterlockedExchange(&noted_signal, 0);
  held_ = SetConsoleCtrlHandler(note_interrupt, TRUE) != 0;
}

int interrupt_hold::release() {
  if (!held_) return 0;
  held_ = false;
  SetConsoleCtrlHandler(note_interrupt, FALSE);
  return static_cast<int>(InterlockedExchange(&noted_signal, 0));
}

const int *held_signal_list() { return nullptr; }

#else

namespace {
/* A handler is process-wide, unlike a signal mask, so a signal delivered to
 * any thread of the process (a driver may run its own) is held off as well. */
const int held_signals[interrupt_hold::signal_count] = {SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGPIPE};
volatile std::sig_atomic_t noted_signal = 0;

extern "C" void note_signal(int sig) {
  if (noted_signal == 0) noted_signal = sig;
}
}  // namespace

interrupt_hold::interrupt_hold() {
  noted_signal = 0;
  struct sigaction note = {};
  note.sa_handler = note_signal;
  sigemptyset(&note.sa_mask);
  /* While one held signal is noted, the others wait. */
  for (int sig : held_signals) sigaddset(&note.sa_mask, sig);
  note.sa_flags = SA_RESTART;
  for (int i = 0; i < signal_count; ++i) {
    if (sigaction(held_signals[i], nullptr, &previous_[i]) != 0) continue;
    /* A signal the caller ignores (nohup) stays ignored. */
    if (!(previous_[i].sa_flags & SA_SIGINFO) && previous_[i].sa_handler == SIG_IGN) continue;
    diverted_[i] = sigaction(held_signals[i], &note, nullptr) == 0;
  }
  held_ = true;
}

int interrupt_hold::release() {
  if (!held_) return 0;
  held_ = false;
  for (int i = 0; i < signal_count; ++i)
    if (diverted_[i]) sigaction(held_signals[i], &previous_[i], nullptr);
  const int sig = noted_signal;
  noted_signal = 0;
  return sig;
}

const int *held_signal_list() { return held_signals; }

#endif

interrupt_hold::~interrupt_hold() { release(); }
