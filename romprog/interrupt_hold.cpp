#include "interrupt_hold.h"

#if defined(_WIN32)

#include <windows.h>

namespace {
volatile LONG interrupt_seen = 0;

BOOL WINAPI note_interrupt(DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        InterlockedExchange(&interrupt_seen, 1);
        return TRUE;
    }
    return FALSE;
}
} // namespace

interrupt_hold::interrupt_hold()
{
    InterlockedExchange(&interrupt_seen, 0);
    held_ = SetConsoleCtrlHandler(note_interrupt, TRUE) != 0;
}

void interrupt_hold::release(FILE *out, FILE *err)
{
    if (!held_)
        return;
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

interrupt_hold::interrupt_hold()
{
    sigset_t hold;
    sigemptyset(&hold);
    sigaddset(&hold, SIGINT);
    sigaddset(&hold, SIGHUP);
    held_ = sigprocmask(SIG_BLOCK, &hold, &previous_) == 0;
}

void interrupt_hold::release(FILE *out, FILE *err)
{
    if (!held_)
        return;
    held_ = false;
    sigset_t pending;
    if (sigpending(&pending) == 0 &&
        ((sigismember(&pending, SIGINT) == 1 && sigismember(&previous_, SIGINT) == 0) ||
         (sigismember(&pending, SIGHUP) == 1 && sigismember(&previous_, SIGHUP) == 0))) {
        std::fflush(out);
        std::fflush(err);
    }
    /* A waiting signal is delivered here, with whatever action is set for
     * it: by default it ends the process. */
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

#endif

interrupt_hold::~interrupt_hold()
{
    release(stdout, stderr);
}
