#include "held_signals.hpp"

#include <initializer_list>

namespace dravo::tool {

namespace {

sigset_t ending_signals() {
  sigset_t held;
  sigfillset(&held);
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) {
    sigdelset(&held, fault);
  }
  return held;
}

bool any_waiting(const sigset_t& among) {
  sigset_t waiting;
  if (sigpending(&waiting) != 0) return false;
  for (int number = 1; number < NSIG; ++number) {
    if (sigismember(&waiting, number) == 1 && sigismember(&among, number) == 1) return true;
  }
  return false;
}

// Blocks the ending signals and returns the mask before. One that was
// already waiting is let through first, so that a run told to end before
// the file was touched ends with the file as it was.
sigset_t hold() {
  const sigset_t held = ending_signals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &held, &before);
  if (any_waiting(held)) {
    sigprocmask(SIG_SETMASK, &before, nullptr);
    sigprocmask(SIG_BLOCK, &held, nullptr);
  }
  return before;
}

}  // namespace

HeldSignals::HeldSignals() : before_(hold()) {}

HeldSignals::~HeldSignals() {
  sigprocmask(SIG_SETMASK, &before_, nullptr);
}

void hold_signals_to_exit() {
  hold();
}

}  // namespace dravo::tool
