#pragma once

// Holding off the signals that would end the command while a file is half
// written: not only Ctrl-C and kill's SIGTERM, but any signal whose default
// action ends the process (SIGUSR1, SIGALRM, the SIGXCPU of "ulimit -t",
// SIGPIPE, ...). Those a fault of the process itself raises are left alone:
// the kernel ends it for them blocked or not.

#include <csignal>

namespace dravo::tool {

// Holds the signals for its lifetime. A signal already waiting when the
// hold starts takes its action first, before anything is changed.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t before_{};
};

// Holds the signals until the process exits, where those that came
// meanwhile are dropped: for the last step of a run, once it has changed a
// file, after which the run must not end as failed or interrupted. A signal
// already waiting takes its action first.
void hold_signals_to_exit();

}  // namespace dravo::tool
