#include "main/shutdown_signal.h"

#include <csignal>
#include <initializer_list>

namespace carvex {
namespace {

volatile std::sig_atomic_t g_signal = 0;

extern "C" void OnShutdownSignal(int sig) {
  if (g_signal != 0) {
    // Asked twice: the default action, now.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  g_signal = sig;
}

}  // namespace

void InstallShutdownSignals() {
  struct sigaction action {};
  action.sa_handler = OnShutdownSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM}) {
    // A signal the starting shell ignores (SIGINT for `carvex &` in a script) stays ignored.
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
}

int ShutdownSignal() { return g_signal; }

}  // namespace carvex
