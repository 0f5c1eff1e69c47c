#include "interrupt_hold.h"

#if defined(_WIN32)

#include <windows.h>

namespace {
volatile LONG interrupt_seen = 0;
/* Signalled when the hold is released; created once, never closed, since a
 * console handler thread may still be waiting on it. */
HANDLE programming_done = nullptr;

BOOL WINAPI note_interrupt(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        InterlockedExchange(&interrupt_seen, 1);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        /* The process ends when this handler returns: let the programming
         * call finish first, within the few seconds the system allows. */
        if (programming_done != nullptr)
            WaitForSingleObject(programming_done, 4500);
        return FALSE;
    default:
        return FALSE;
    }
}
} // namespace

interrupt_hold::interrupt_hold()
{
    InterlockedExchange(&interrupt_seen, 0);
    if (programming_done == nullptr)
        programming_done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (programming_done != nullptr)
        ResetEvent(programming_done);
    held_ = SetConsoleCtrlHandler(note_interrupt, TRUE) != 0;
}

void interrupt_hold::release(FILE *out, FILE *err)
{
    if (!held_)
        return;
    if (programming_done != nullptr)
        SetEvent(programming_done);
    SetConsoleCtrlHandler(note_interrupt, FALSE);
    held_ = false;
    if (InterlockedCompareExchange(&interrupt_seen, 0, 0) != 0) {
        std::fflush(out);
        std::fflush(err);
        /* What the default handler does with a Ctrl-C. */
        ExitProcess(STATUS_CONTROL_C_EXIT);
    }
}

#else

#include <cstdlib>

namespace {
/* The signals held off, and the one that arrived while they were. A handler
 * is process-wide, unlike a signal mask, so a signal delivered to any thread
 * of the process (a driver may run its own) is held off as well. */
const int held_signals[2] = {SIGINT, SIGHUP};
volatile std::sig_atomic_t held_signal = 0;

extern "C" void note_signal(int sig)
{
    held_signal = sig;
}
} // namespace

interrupt_hold::interrupt_hold()
{
    held_signal = 0;
    struct sigaction note = {};
    note.sa_handler = note_signal;
    sigemptyset(&note.sa_mask);
    note.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i) {
        if (sigaction(held_signals[i], nullptr, &previous_[i]) != 0)
            continue;
        /* A signal the caller ignores (nohup) stays ignored. */
        if (!(previous_[i].sa_flags & SA_SIGINFO) && previous_[i].sa_handler == SIG_IGN)
            continue;
        diverted_[i] = sigaction(held_signals[i], &note, nullptr) == 0;
    }
    held_ = true;
}

void interrupt_hold::release(FILE *out, FILE *err)
{
    if (!held_)
        return;
    held_ = false;
    for (int i = 0; i < 2; ++i)
        if (diverted_[i])
            sigaction(held_signals[i], &previous_[i], nullptr);
    const int sig = held_signal;
    if (sig == 0)
        return;
    std::fflush(out);
    std::fflush(err);
    raise(sig);
    /* Still here: a handler of the caller's took the signal. The channel is
     * complete; the run ends without offering another. */
    std::_Exit(128 + sig);
}

#endif

interrupt_hold::~interrupt_hold()
{
    release(stdout, stderr);
}
